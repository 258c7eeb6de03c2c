// The Dictionary, Array and Entry suites over the documents' dictionaries. References follow the
// headers: what the host hands out is the caller's to release; converters and append take the entry
// reference they are given.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "DocumentSuiteTables.h"
#include "DocumentsState.h"
#include "LargeBuffers.h"

namespace aihost {

namespace {

using State = Documents::State;

template <class Handle, class Object>
Handle handleOf(State& state, const std::shared_ptr<Object>& object, ObjectKind kind) {
  // The handle is the registry's token cast to the suite's opaque type, so use and release must
  // name the same ObjectKind to find it again.
  return reinterpret_cast<Handle>(state.objects.handOut(object, kind));
}

// The name of a key Key made, or null after recording the misuse.
const std::string* keyName(State& state, AIDictKey key, const char* where) {
  // Only pointers that Key produced are accepted, so a stray pointer is refused before it is read
  // as a string.
  if (!key || !state.keys.count(key)) {
    state.host.recordProblem(std::string(where) + ": not a key the host made");
    return nullptr;
  }
  // A key is the address of its interned name string.
  return reinterpret_cast<const std::string*>(key);
}

// ---- Dictionary suite ----

int32_t releaseDictionary(AIDictionaryRef dictionary) {
  State* state = documentsFor(kAIDictionarySuite);
  if (!state || !dictionary) return 0;
  // Any negative result from release is returned as 0.
  return std::max(0, state->objects.release(dictionary, ObjectKind::Dictionary, "AI Dictionary Suite Release"));
}

AIDictKey key(const char* name) {
  State* state = documentsFor(kAIDictionarySuite);
  if (!state || !name) return nullptr;
  // Interning: inserting a name that is already stored yields the existing string, so equal names
  // always give the same key.
  const std::string* stored = &*state->keyNames.insert(name).first;
  state->keys.insert(stored);
  return reinterpret_cast<AIDictKey>(const_cast<std::string*>(stored));
}

AIBoolean isKnown(AIDictionaryRef dictionary, AIDictKey key) {
  const char* where = "AI Dictionary Suite IsKnown";
  State* state = documentsFor(kAIDictionarySuite);
  if (!state || !dictionary) return 0;
  auto* object = state->objects.use<DictionaryObject>(dictionary, ObjectKind::Dictionary, where);
  const std::string* name = keyName(*state, key, where);
  // A bad dictionary or key has already been recorded by use or keyName, and the answer is then
  // false.
  return object && name && object->entries.count(*name) ? 1 : 0;
}

AIErr getArrayEntry(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef* array) {
  return onDocuments(kAIDictionarySuite, [&](State& state) -> AIErr {
    const char* where = "AI Dictionary Suite GetArrayEntry";
    if (!array) return kSPBadParameterError;
    *array = nullptr;
    if (!dictionary) return kSPBadParameterError;
    auto* object = state.objects.use<DictionaryObject>(dictionary, ObjectKind::Dictionary, where);
    const std::string* name = keyName(state, key, where);
    if (!object || !name) return kSPBadParameterError;
    auto found = object->entries.find(*name);
    if (found == object->entries.end()) return kAINotFoundError;
    if (found->second->type != EntryType::Array) return kAIBadTypeError;
    *array = handleOf<AIArrayRef>(state, found->second->array, ObjectKind::Array);
    return kSPNoError;
  });
}

AIErr setArrayEntry(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef array) {
  return onDocuments(kAIDictionarySuite, [&](State& state) -> AIErr {
    const char* where = "AI Dictionary Suite SetArrayEntry";
    if (!dictionary || !array) return kSPBadParameterError;
    auto* object = state.objects.use<DictionaryObject>(dictionary, ObjectKind::Dictionary, where);
    const std::string* name = keyName(state, key, where);
    // share adds the dictionary as an owner, so the array outlives the caller's handle. Unlike
    // appendEntry, this call does not take the caller's reference.
    auto stored = state.objects.share<ArrayObject>(array, ObjectKind::Array, where);
    if (!object || !name || !stored) return kSPBadParameterError;
    // A fresh entry replaces whatever the name held before, whatever its type.
    auto entry = std::make_shared<EntryObject>();
    entry->type = EntryType::Array;
    entry->array = stored;
    object->entries[*name] = entry;
    return kSPNoError;
  });
}

// ---- Array suite ----

AIErr createArray(AIArrayRef* array) {
  return onDocuments(kAIArraySuite, [&](State& state) -> AIErr {
    if (!array) return kSPBadParameterError;
    *array = handleOf<AIArrayRef>(state, std::make_shared<ArrayObject>(), ObjectKind::Array);
    return kSPNoError;
  });
}

int32_t releaseArray(AIArrayRef array) {
  State* state = documentsFor(kAIArraySuite);
  if (!state || !array) return 0;
  return std::max(0, state->objects.release(array, ObjectKind::Array, "AI Array Suite Release"));
}

int32_t arraySize(AIArrayRef array) {
  State* state = documentsFor(kAIArraySuite);
  if (!state || !array) return 0;
  auto* object = state->objects.use<ArrayObject>(array, ObjectKind::Array, "AI Array Suite Size");
  return object ? static_cast<int32_t>(object->entries.size()) : 0;
}

AIErr deleteEntry(AIArrayRef array, int32_t index) {
  return onDocuments(kAIArraySuite, [&](State& state) -> AIErr {
    if (!array) return kSPBadParameterError;
    auto* object = state.objects.use<ArrayObject>(array, ObjectKind::Array, "AI Array Suite DeleteEntry");
    // Out-of-range indices, including negative ones, are refused. Erasing shifts every later entry
    // down by one index.
    if (!object || index < 0 || index >= static_cast<int32_t>(object->entries.size())) return kSPBadParameterError;
    object->entries.erase(object->entries.begin() + index);
    return kSPNoError;
  });
}

AIEntryRef getEntry(AIArrayRef array, int32_t index) {
  State* state = documentsFor(kAIArraySuite);
  if (!state || !array) return nullptr;
  auto* object = state->objects.use<ArrayObject>(array, ObjectKind::Array, "AI Array Suite Get");
  if (!object || index < 0 || index >= static_cast<int32_t>(object->entries.size())) return nullptr;
  // The entry object is shared with the array, so a handle from Get reads and changes the stored
  // entry itself.
  return handleOf<AIEntryRef>(*state, object->entries[index], ObjectKind::Entry);
}

AIErr appendEntry(AIArrayRef array, AIEntryRef entry) {
  return onDocuments(kAIArraySuite, [&](State& state) -> AIErr {
    const char* where = "AI Array Suite AppendEntry";
    if (!entry) return kSPBadParameterError;
    // The entry is shared before the caller's reference is released, so the object stays alive
    // through the release.
    auto appended = state.objects.share<EntryObject>(entry, ObjectKind::Entry, where);
    if (!appended) return kSPBadParameterError;
    // The caller's reference is the host's from here on, whatever happens next.
    state.objects.release(entry, ObjectKind::Entry, where);
    // The array is checked only after the entry's reference is taken, so a null or bad array still
    // uses up the caller's entry.
    auto* object = array ? state.objects.use<ArrayObject>(array, ObjectKind::Array, where) : nullptr;
    if (!object) return kSPBadParameterError;
    object->entries.push_back(appended);
    return kSPNoError;
  });
}

// ---- Entry suite ----

// The entry behind a converter's argument, whose reference the converter takes.
std::shared_ptr<EntryObject> takeEntry(State& state, AIEntryRef entry, const char* where) {
  if (!entry) return nullptr;
  // The reference is released only when share recognised it; a bad one has already been recorded
  // by share.
  auto object = state.objects.share<EntryObject>(entry, ObjectKind::Entry, where);
  if (object) state.objects.release(entry, ObjectKind::Entry, where);
  return object;
}

int32_t releaseEntry(AIEntryRef entry) {
  State* state = documentsFor(kAIEntrySuite);
  if (!state || !entry) return 0;
  return std::max(0, state->objects.release(entry, ObjectKind::Entry, "AI Entry Suite Release"));
}

AIEntryRef newEntry(const char* suiteName, EntryValue value) {
  State* state = documentsFor(suiteName);
  // The suite name picks the state, and the new entry is handed out as a fresh reference.
  return state ? handleOf<AIEntryRef>(*state, makeEntryObject(std::move(value)), ObjectKind::Entry) : nullptr;
}

AIErr toBoolean(AIEntryRef entry, AIBoolean* value) {
  return onDocuments(kAIEntrySuite, [&](State& state) -> AIErr {
    auto object = takeEntry(state, entry, "AI Entry Suite ToBoolean");
    // The reference is taken before value is checked, so a null out-pointer or a wrong type still
    // uses up the caller's entry.
    if (!object || !value) return kSPBadParameterError;
    if (object->type != EntryType::Boolean) return kAIBadTypeError;
    *value = object->boolean ? 1 : 0;
    return kSPNoError;
  });
}

AIEntryRef fromBoolean(AIBoolean value) { return newEntry(kAIEntrySuite, EntryValue::makeBoolean(value != 0)); }

AIErr toString(AIEntryRef entry, const char** value) {
  return onDocuments(kAIEntrySuite, [&](State& state) -> AIErr {
    auto object = takeEntry(state, entry, "AI Entry Suite ToString");
    if (!object || !value) return kSPBadParameterError;
    if (object->type != EntryType::String) return kAIBadTypeError;
    // The bytes are copied into one buffer on the state, and the returned pointer stays valid only
    // until the next ToString overwrites it.
    state.entryText = object->bytes;
    *value = state.entryText.c_str();
    return kSPNoError;
  });
}

AIEntryRef fromString(const char* value) {
  return value ? newEntry(kAIEntrySuite, EntryValue::makeString(value)) : nullptr;
}

AIErr toBinary(AIEntryRef entry, void* data, int32_t* size) {
  return onDocuments(kAIEntrySuite, [&](State& state) -> AIErr {
    auto object = takeEntry(state, entry, "AI Entry Suite ToBinary");
    // With null data the call only reports the size. A negative capacity is refused only when
    // bytes would be copied.
    if (!object || !size || (data && *size < 0)) return kSPBadParameterError;
    if (object->type != EntryType::Binary) return kAIBadTypeError;
    // A payload bigger than INT32_MAX cannot be reported through the int32 size, so it is refused.
    if (object->bytes.size() > static_cast<size_t>(INT32_MAX)) return kSPOutOfMemoryError;
    const int32_t stored = static_cast<int32_t>(object->bytes.size());
    if (!data) {
      *size = stored;
      return kSPNoError;
    }
    // Truncates without an error: with 10 bytes stored and *size 4, four bytes are copied and
    // *size becomes 4. Asking first with null data gives the full size.
    const int32_t copied = std::min(*size, stored);
    std::memcpy(data, object->bytes.data(), static_cast<size_t>(copied));
    *size = copied;
    return kSPNoError;
  });
}

AIEntryRef fromBinary(const void* data, int32_t size) {
  // Null data is accepted only with size 0, which gives an empty binary entry.
  if (size < 0 || (!data && size > 0)) return nullptr;
  std::string bytes;
  if (size > 0) {
    reserveLarge(bytes, static_cast<size_t>(size));
    bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
  }
  return newEntry(kAIEntrySuite, EntryValue::makeBinary(std::move(bytes)));
}

AIErr asUnicodeString(AIEntryRef entry, AIUnicodeStringRef value) {
  return onDocuments(kAIEntrySuite, [&](State& state) -> AIErr {
    const char* where = "AI Entry Suite AsUnicodeString";
    auto object = takeEntry(state, entry, where);
    // The target must be an existing UnicodeString object; its text is overwritten in place.
    auto* text = value ? state.objects.use<UnicodeStringObject>(value, ObjectKind::UnicodeString, where) : nullptr;
    if (!object || !text) return kSPBadParameterError;
    if (object->type != EntryType::UnicodeString) return kAIBadTypeError;
    text->utf8 = object->bytes;
    return kSPNoError;
  });
}

AIEntryRef fromUnicodeString(AIUnicodeStringRef value) {
  State* state = documentsFor(kAIEntrySuite);
  if (!state || !value) return nullptr;
  auto* text =
      state->objects.use<UnicodeStringObject>(value, ObjectKind::UnicodeString, "AI Entry Suite FromUnicodeString");
  // The text is copied into a new entry object, so later changes to the string object do not reach
  // the entry.
  return text ? handleOf<AIEntryRef>(*state, makeEntryObject(EntryValue::makeUnicodeString(text->utf8)),
                                     ObjectKind::Entry)
              : nullptr;
}

}  // namespace

const AIDictionarySuite* dictionarySuiteTable() {
  // Built once on first use. Value-initialisation leaves every member that is not assigned here
  // null.
  static const AIDictionarySuite suite = [] {
    AIDictionarySuite table{};
    table.Release = &releaseDictionary;
    table.Key = &key;
    table.IsKnown = &isKnown;
    table.GetArrayEntry = &getArrayEntry;
    table.SetArrayEntry = &setArrayEntry;
    return table;
  }();
  return &suite;
}

// Built once, like the dictionary table; members not assigned stay null.
const AIArraySuite* arraySuiteTable() {
  static const AIArraySuite suite = [] {
    AIArraySuite table{};
    table.CreateArray = &createArray;
    table.Release = &releaseArray;
    table.Size = &arraySize;
    table.DeleteEntry = &deleteEntry;
    table.Get = &getEntry;
    table.AppendEntry = &appendEntry;
    return table;
  }();
  return &suite;
}

// Built once; the converters in it take the entry reference they are given.
const AIEntrySuite* entrySuiteTable() {
  static const AIEntrySuite suite = [] {
    AIEntrySuite table{};
    table.Release = &releaseEntry;
    table.ToBoolean = &toBoolean;
    table.FromBoolean = &fromBoolean;
    table.ToString = &toString;
    table.FromString = &fromString;
    table.ToBinary = &toBinary;
    table.FromBinary = &fromBinary;
    table.AsUnicodeString = &asUnicodeString;
    table.FromUnicodeString = &fromUnicodeString;
    return table;
  }();
  return &suite;
}

}  // namespace aihost
