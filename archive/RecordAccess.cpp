/*
 * Gives host references owners that release them, finds the record's array under its key in the
 * current document's dictionary, and reads typed entries from it. A RecordLookup holds both
 * references for its own lifetime, so the array is read or changed only while its lookup lives.
 * Each reader writes its output only after the host's conversion succeeded.
 */
#include "RecordAccess.h"

#include "AIUnicodeString.hpp"
#include "HostSuitePointers.h"

namespace tcove {

const char kRecordKeyName[] = "m31c_Typecove";

DictionaryReference::~DictionaryReference() {
  if (ref_) gDictionarySuite->Release(ref_);
}

// Releasing first lets one holder be filled again without leaking the earlier reference.
AIDictionaryRef* DictionaryReference::out() {
  if (ref_) gDictionarySuite->Release(ref_);
  ref_ = nullptr;
  return &ref_;
}

ArrayReference::~ArrayReference() { reset(); }

AIArrayRef* ArrayReference::out() {
  reset();
  return &ref_;
}

void ArrayReference::reset() {
  if (ref_) gArraySuite->Release(ref_);
  ref_ = nullptr;
}

FilePath::FilePath() { gFilePathSuite->New(&ref_); }

FilePath::~FilePath() {
  if (ref_) gFilePathSuite->Dispose(ref_);
}

RecordLookup::RecordLookup() {
  gDocumentSuite->GetDictionary(dictionary.out());
  key = gDictionarySuite->Key(kRecordKeyName);
  keyKnown = gDictionarySuite->IsKnown(dictionary.get(), key) != 0;
  if (keyKnown && gDictionarySuite->GetArrayEntry(dictionary.get(), key, array.out()) != kSPNoError) {
    // Another type under the key is no record; a host that still handed something out gets it back.
    array.reset();
  }
}

// An absent record and a non-array value under the key both count as zero entries, so callers can
// test the count alone.
int32_t RecordLookup::count() const { return found() ? gArraySuite->Size(array.get()) : 0; }

void removeAllEntries(AIArrayRef array) {
  // Deleting from the end keeps every remaining index valid: with 3 entries it deletes 2, then 1,
  // then 0.
  for (int32_t index = gArraySuite->Size(array) - 1; index >= 0; --index) gArraySuite->DeleteEntry(array, index);
}

bool readBoolean(AIArrayRef array, int32_t index, bool& value) {
  AIBoolean stored = 0;
  if (gEntrySuite->ToBoolean(gArraySuite->Get(array, index), &stored) != kSPNoError) return false;
  value = stored != 0;
  return true;
}

bool readText(AIArrayRef array, int32_t index, std::string& value) {
  const char* stored = nullptr;
  if (gEntrySuite->ToString(gArraySuite->Get(array, index), &stored) != kSPNoError) return false;
  // A successful conversion that hands back no string reads as empty text.
  value = stored ? stored : "";
  return true;
}

bool readUnicodeText(AIArrayRef array, int32_t index, std::string& utf8) {
  ai::UnicodeString text;
  if (gEntrySuite->AsUnicodeString(gArraySuite->Get(array, index), text.ref()) != kSPNoError) return false;
  utf8 = text.as_UTF8();
  return true;
}

bool readBinary(AIArrayRef array, int32_t index, std::vector<char>& bytes) {
  int32_t size = 0;
  // The first call, without a buffer, only asks for the size.
  if (gEntrySuite->ToBinary(gArraySuite->Get(array, index), nullptr, &size) != kSPNoError || size < 0) return false;
  std::vector<char> buffer(static_cast<size_t>(size));
  if (size > 0) {
    int32_t copied = size;
    if (gEntrySuite->ToBinary(gArraySuite->Get(array, index), buffer.data(), &copied) != kSPNoError || copied != size) {
      return false;
    }
  }
  // The swap puts the bytes in place only after both calls succeeded.
  bytes.swap(buffer);
  return true;
}

}  // namespace tcove
