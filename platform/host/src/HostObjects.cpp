#include "HostObjects.h"

#include <map>

#include "aihost/Host.h"

namespace aihost {

HostObjects::HostObjects(Host& host) : host_(host) {}

bool HostObjects::counted(ObjectKind kind) {
  return kind != ObjectKind::Art && kind != ObjectKind::FontKey && kind != ObjectKind::Document;
}

const char* HostObjects::kindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Dictionary: return "dictionary";
    case ObjectKind::Array: return "array";
    case ObjectKind::Entry: return "entry";
    case ObjectKind::UnicodeString: return "Unicode string";
    case ObjectKind::FilePath: return "file path";
    case ObjectKind::TextRange: return "text range";
    case ObjectKind::CharFeatures: return "character features";
    case ObjectKind::TextEngineFont: return "text-engine font";
    case ObjectKind::Art: return "art";
    case ObjectKind::FontKey: return "font key";
    case ObjectKind::Document: return "document";
  }
  return "object";
}

void HostObjects::remember(const std::shared_ptr<HostObject>& object, ObjectKind kind) {
  const auto registered = objects_.try_emplace(object.get(), Registered{kind, object});
  // Handed out again after the plug-in gave up every reference: a fresh start for leak reports.
  if (!registered.second && object->held == 0) object->leakReported = false;
}

HostObject* HostObjects::find(const void* handle, ObjectKind kind, const char* where) {
  auto found = objects_.find(handle);
  auto what = [where]() { return std::string(where) + ": "; };
  if (found == objects_.end()) {
    host_.recordProblem(what() + "unknown " + kindName(kind) + " reference");
    return nullptr;
  }
  if (found->second.kind != kind) {
    host_.recordProblem(what() + kindName(found->second.kind) + " reference passed as " + kindName(kind) + " reference");
    return nullptr;
  }
  HostObject* object = found->second.object.get();
  if (object->gone) {
    host_.recordProblem(what() + kindName(kind) + " of a closed document used");
    return nullptr;
  }
  if (counted(kind) && object->held <= 0) {
    host_.recordProblem(what() + kindName(kind) + " reference used after it was released");
    return nullptr;
  }
  return object;
}

int32_t HostObjects::release(const void* handle, ObjectKind kind, const char* where) {
  HostObject* object = find(handle, kind, where);
  if (!object) return -1;
  return --object->held;
}

void HostObjects::reportHeld() {
  std::map<ObjectKind, int32_t> held;
  std::vector<const void*> handedOut;
  handedOut.swap(handedOutSinceReport_);
  for (const void* handle : handedOut) {
    const auto registered = objects_.find(handle);
    if (registered == objects_.end()) continue;
    HostObject& object = *registered->second.object;
    const ObjectKind kind = registered->second.kind;
    const bool reported = kind == ObjectKind::Dictionary || kind == ObjectKind::Array || kind == ObjectKind::Entry ||
                          kind == ObjectKind::TextRange || kind == ObjectKind::CharFeatures ||
                          kind == ObjectKind::TextEngineFont;
    if (!reported || object.held <= 0 || object.leakReported) continue;
    object.leakReported = true;
    held[kind] += object.held;
  }
  for (const auto& kindCount : held) {
    host_.recordProblem(std::to_string(kindCount.second) + " " + kindName(kindCount.first) +
                        (kindCount.second == 1 ? " reference" : " references") +
                        " still held by the plug-in after the message ended");
  }
}

void HostObjects::clear() {
  objects_.clear();
  handedOutSinceReport_.clear();
}

}  // namespace aihost
