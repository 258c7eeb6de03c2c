// The objects the host hands to the plug-in by reference, and the registry that turns a reference back
// into its object. A reference that was released, disposed or never handed out is recorded as a host
// problem instead of being followed, so misuse cannot crash the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

 private:
  friend class HostObjects;
  // The record of the registry that handed the object out last (checked against the record's object).
  uint32_t record_ = UINT32_MAX;
};

// A reference is not the object's address but a number naming a record of the registry and the
// record's generation: a record is reused once its object is given back (released, or its document
// closed), with the next generation, so a reference kept past its release never names the object that
// comes next, and the registry holds only what the plug-in may still use.
class HostObjects {
 public:
  explicit HostObjects(Host& host);

  // Hands object out: one more reference for kinds the plug-in releases; returns the reference. An
  // object handed out again while it is still registered gets the same reference.
  template <class T>
  void* handOut(const std::shared_ptr<T>& object, ObjectKind kind) {
    return handOutObject(object, kind);
  }

  // The object behind a non-null handle of kind, or null after recording the misuse. where names the
  // suite function, e.g. "AI Array Suite Size".
  template <class T>
  T* use(const void* handle, ObjectKind kind, const char* where) {
    Record* record = find(handle, kind, where);
    return record ? static_cast<T*>(record->object.get()) : nullptr;
  }
  template <class T>
  std::shared_ptr<T> share(const void* handle, ObjectKind kind, const char* where) {
    Record* record = find(handle, kind, where);
    return record ? std::static_pointer_cast<T>(record->object) : nullptr;
  }

  // Gives back one reference; returns the references the plug-in still holds, -1 after recording the
  // misuse. The last one unregisters the object.
  int32_t release(const void* handle, ObjectKind kind, const char* where);

  // Unregisters an object of a closed document: its references are of a closed document from now on.
  void forget(const HostObject& object);

  // Records, once per object, the references of dictionaries, arrays, entries and text objects still
  // held. Only objects handed out since the last report can be held and not yet reported, so only
  // those are looked at: the cost follows what the plug-in did since, not all it was ever given.
  void reportHeld();
  void clear();

  // Objects registered now, and records made so far (registered or free): what the registry takes.
  size_t registered() const { return registered_; }
  size_t records() const { return records_.size(); }

  // The objects a record holds in turn before it is put aside for good.
  static constexpr uint32_t kGenerations = 1u << 24;

  static const char* kindName(ObjectKind kind);

 private:
  struct Record {
    std::shared_ptr<HostObject> object;  // null while free
    uint32_t generation = 0;
    int32_t held = 0;
    uint32_t nextFree = 0;
    ObjectKind kind = ObjectKind::Dictionary;
    bool leakReported = false;
    bool listed = false;  // in handedOutSinceReport_
  };

  static bool counted(ObjectKind kind);
  void* handOutObject(const std::shared_ptr<HostObject>& object, ObjectKind kind);
  void* handleOf(uint32_t index) const;
  uint32_t occupy(const std::shared_ptr<HostObject>& object, ObjectKind kind);
  void vacate(uint32_t index);
  Record* find(const void* handle, ObjectKind kind, const char* where);

  Host& host_;
  // Tells references of this registry from those of another host's in the process (of the last 2048 made).
  const uint32_t serial_;
  std::vector<Record> records_;
  uint32_t firstFree_;
  size_t registered_ = 0;
  // Records of counted objects handed out since the last report, each once.
  std::vector<uint32_t> handedOutSinceReport_;
};

}  // namespace aihost
