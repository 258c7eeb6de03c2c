/*
 * Maps the references handed to the plug-in back to host objects, packing a flag bit, the kind, a
 * per-registry serial, a record generation and a record index into one 64-bit value. handOutObject
 * reuses an object's current record or occupies one from the free list or the vector's end. find
 * decodes a reference and checks each field, recording a problem instead of returning a foreign or
 * stale object. release and forget vacate records, advancing their generation. reportHeld looks
 * only at records listed since the last report, and clear vacates all of them.
 */
#include "HostObjects.h"

#include <atomic>
#include <map>
#include <new>

#include "aihost/Host.h"

namespace aihost {

// Art, font keys and documents are never released one reference at a time; they leave through
// forget when their document closes.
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

namespace {

// A reference: a bit no user-space address has, the kind it was handed out as, the registry's serial,
// the record's generation and the record's index.
constexpr uint64_t kReferenceBit = uint64_t{1} << 63;
// Bits, high to low: 63 the flag, 59–62 kind, 48–58 serial, 24–47 generation, 0–23 index; e.g. an
// Array (1) in record 5, generation 2, registry serial 3 is 2^63 | 1<<59 | 3<<48 | 2<<24 | 5.
constexpr int kKindShift = 59;
constexpr int kSerialShift = 48;
constexpr uint32_t kSerialMask = (1u << 11) - 1;
constexpr int kGenerationShift = 24;
constexpr uint32_t kIndexMask = (1u << 24) - 1;
static_assert(HostObjects::kGenerations == 1u << (kSerialShift - kGenerationShift), "generations fill their bits");
constexpr uint32_t kNoRecord = UINT32_MAX;
static_assert(sizeof(void*) == sizeof(uint64_t), "references are 64-bit values");

std::atomic<uint32_t> gNextSerial{0};

}  // namespace

// The serial wraps after 2048 registries, so a registry shares its serial with the one made 2048
// before it.
HostObjects::HostObjects(Host& host) : host_(host), serial_(gNextSerial++ & kSerialMask), firstFree_(kNoRecord) {}

void* HostObjects::handOutObject(const std::shared_ptr<HostObject>& object, ObjectKind kind) {
  uint32_t index = object->record_;
  // record_ may name a record here that now holds another object, for example one reused, or an
  // index from another registry, so the object itself must match before the record is taken as its
  // own.
  if (index >= records_.size() || records_[index].object != object) index = occupy(object, kind);
  Record& record = records_[index];
  // The record's kind, not the one passed in, decides counting and goes into the reference.
  if (counted(record.kind)) {
    ++record.held;
    if (!record.listed) {
      record.listed = true;
      handedOutSinceReport_.push_back(index);
    }
  }
  return handleOf(index);
}

void* HostObjects::handleOf(uint32_t index) const {
  const Record& record = records_[index];
  const uint64_t value = kReferenceBit | uint64_t{static_cast<uint32_t>(record.kind)} << kKindShift |
                         uint64_t{serial_} << kSerialShift | uint64_t{record.generation} << kGenerationShift | index;
  return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

uint32_t HostObjects::occupy(const std::shared_ptr<HostObject>& object, ObjectKind kind) {
  uint32_t index = firstFree_;
  if (index != kNoRecord) {
    firstFree_ = records_[index].nextFree;
  } else {
    // As many references at once as the index can tell apart: far more than memory holds objects.
    if (records_.size() > kIndexMask) throw std::bad_alloc();
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& record = records_[index];
  record.object = object;
  record.kind = kind;
  record.held = 0;
  record.leakReported = false;
  object->record_ = index;
  ++registered_;
  return index;
}

// The record's references go stale for good: its next generation is for the next object, and a record
// that has used up its generations is not used again.
void HostObjects::vacate(uint32_t index) {
  Record& record = records_[index];
  // Moving the owner into a local keeps the object alive while its record_ is reset, even when the
  // record held its last owner.
  const std::shared_ptr<HostObject> object = std::move(record.object);
  object->record_ = kNoRecord;
  record.held = 0;
  // A record whose generation reaches kGenerations stays off the free list, so none of its old
  // generations can come round to name a new object.
  if (++record.generation < kGenerations) {
    record.nextFree = firstFree_;
    firstFree_ = index;
  }
  --registered_;
}

HostObjects::Record* HostObjects::find(const void* handle, ObjectKind kind, const char* where) {
  auto what = [where]() { return std::string(where) + ": "; };
  const uint64_t value = reinterpret_cast<uintptr_t>(handle);
  const uint32_t index = value & kIndexMask;
  const uint32_t generation = (value >> kGenerationShift) & (kGenerations - 1);
  const uint32_t handedOutAs = (value >> kKindShift) & 0xF;
  Record* record = index < records_.size() ? &records_[index] : nullptr;
  // Handed out by this registry: the record's present generation while it is registered, or an earlier one.
  const bool known = (value & kReferenceBit) && ((value >> kSerialShift) & kSerialMask) == serial_ &&
                     handedOutAs <= static_cast<uint32_t>(ObjectKind::Document) && record &&
                     (generation < record->generation || (generation == record->generation && record->object));
  if (!known) {
    host_.recordProblem(what() + "unknown " + kindName(kind) + " reference");
    return nullptr;
  }
  if (static_cast<ObjectKind>(handedOutAs) != kind) {
    host_.recordProblem(what() + kindName(static_cast<ObjectKind>(handedOutAs)) + " reference passed as " +
                        kindName(kind) + " reference");
    return nullptr;
  }
  // Here the generation can only be an earlier one, since known ruled out greater ones and a
  // current one without an object.
  if (generation != record->generation) {
    // Objects the plug-in releases leave with their last reference, the others with their document.
    host_.recordProblem(what() + kindName(kind) +
                        (counted(kind) ? " reference used after it was released" : " of a closed document used"));
    return nullptr;
  }
  return record;
}

int32_t HostObjects::release(const void* handle, ObjectKind kind, const char* where) {
  Record* record = find(handle, kind, where);
  if (!record) return -1;
  const int32_t held = --record->held;
  // The record's index is recovered from its place in the vector.
  if (held == 0) vacate(static_cast<uint32_t>(record - records_.data()));
  return held;
}

void HostObjects::forget(const HostObject& object) {
  const uint32_t index = object.record_;
  // Does nothing when the object is not registered here, e.g. already released or handed out only
  // by another registry.
  if (index < records_.size() && records_[index].object.get() == &object) vacate(index);
}

void HostObjects::reportHeld() {
  std::map<ObjectKind, int32_t> held;
  for (const uint32_t index : handedOutSinceReport_) {
    Record& record = records_[index];
    record.listed = false;
    const ObjectKind kind = record.kind;
    const bool reported = kind == ObjectKind::Dictionary || kind == ObjectKind::Array || kind == ObjectKind::Entry ||
                          kind == ObjectKind::TextRange || kind == ObjectKind::CharFeatures ||
                          kind == ObjectKind::TextEngineFont;
    // A record vacated since it was listed, a kind not reported, one with no references, or one
    // reported before adds nothing.
    if (!record.object || !reported || record.held <= 0 || record.leakReported) continue;
    record.leakReported = true;
    held[kind] += record.held;
  }
  for (const auto& kindCount : held) {
    host_.recordProblem(std::to_string(kindCount.second) + " " + kindName(kindCount.first) +
                        (kindCount.second == 1 ? " reference" : " references") +
                        " still held by the plug-in after the message ended");
  }
  handedOutSinceReport_.clear();
}

void HostObjects::clear() {
  for (uint32_t index = 0; index < records_.size(); ++index) {
    // Every registered record is vacated, counted or not, so each reference handed out before now
    // reads as released or of a closed document.
    if (records_[index].object) vacate(index);
    records_[index].listed = false;
  }
  handedOutSinceReport_.clear();
}

}  // namespace aihost
