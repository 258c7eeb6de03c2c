// The objects the host hands to the plug-in by reference, and the registry that turns a reference back
// into its object. A reference that was released, disposed or never handed out is recorded as a host
// problem instead of being followed, so misuse cannot crash the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace aihost {

class Host;

enum class ObjectKind {
  Dictionary,
  Array,
  Entry,
  UnicodeString,
  FilePath,
  TextRange,
  CharFeatures,
  TextEngineFont,
  Art,
  FontKey,
  Document,
};

struct HostObject {
  virtual ~HostObject() = default;
  // References the plug-in holds (kinds it releases or disposes); 0 means it may not use the object.
  int32_t held = 0;
  // Host-owned objects that no longer exist for the plug-in (art and documents of a closed document).
  bool gone = false;
  // A leak of this object was already recorded.
  bool leakReported = false;
};

class HostObjects {
 public:
  explicit HostObjects(Host& host);

  // Hands object out: one more reference for kinds the plug-in releases; returns the handle.
  template <class T>
  T* handOut(const std::shared_ptr<T>& object, ObjectKind kind) {
    remember(object, kind);
    if (counted(kind)) {
      ++object->held;
      handedOutSinceReport_.push_back(object.get());
    }
    return object.get();
  }

  // The object behind a non-null handle of kind, or null after recording the misuse. where names the
  // suite function, e.g. "AI Array Suite Size".
  template <class T>
  T* use(const void* handle, ObjectKind kind, const char* where) {
    return static_cast<T*>(find(handle, kind, where));
  }
  template <class T>
  std::shared_ptr<T> share(const void* handle, ObjectKind kind, const char* where) {
    return find(handle, kind, where) ? std::static_pointer_cast<T>(objects_.at(handle).object) : nullptr;
  }

  // Gives back one reference; returns the references the plug-in still holds, -1 after recording the
  // misuse.
  int32_t release(const void* handle, ObjectKind kind, const char* where);

  // Records, once per object, the references of dictionaries, arrays, entries and text objects still
  // held. Only objects handed out since the last report can be held and not yet reported, so only
  // those are looked at: the cost follows what the plug-in did since, not all it was ever given.
  void reportHeld();
  void clear();

  static const char* kindName(ObjectKind kind);

 private:
  struct Registered {
    ObjectKind kind;
    std::shared_ptr<HostObject> object;
  };

  static bool counted(ObjectKind kind);
  void remember(const std::shared_ptr<HostObject>& object, ObjectKind kind);
  HostObject* find(const void* handle, ObjectKind kind, const char* where);

  Host& host_;
  // Objects stay registered until clear(), so an address is never reused for another object while a
  // stale handle to it may still be around.
  std::unordered_map<const void*, Registered> objects_;
  // Counted objects handed out since the last report (with repeats).
  std::vector<const void*> handedOutSinceReport_;
};

}  // namespace aihost
