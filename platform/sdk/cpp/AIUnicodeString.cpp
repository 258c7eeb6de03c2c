/*
 * Wraps a host Unicode string in a class that owns it through gUnicodeStringSuite. Each
 * constructor makes a new host string, copies copy contents into their own string through the
 * suite, moves hand over or swap the handle, and the destructor disposes whatever handle is held.
 * Every suite call goes through suite() and check(), so a missing suite or a failed call surfaces
 * as ai::Error.
 */
#include "AIUnicodeString.hpp"

#include <utility>

namespace ai {

namespace {

// The pointer is read on each call, so using a string while gUnicodeStringSuite is null throws
// kSPSuiteNotFoundError instead of dereferencing null.
const AIUnicodeStringSuite& suite() {
  if (!gUnicodeStringSuite) throw Error(kSPSuiteNotFoundError);
  return *gUnicodeStringSuite;
}

void check(AIErr error) {
  if (error != kSPNoError) throw Error(error);
}

// A new host string holding utf8; nothing is left behind when that fails.
AIUnicodeStringRef newString(const char* utf8, int32_t length) {
  AIUnicodeStringRef ref = nullptr;
  check(suite().New(&ref));
  const AIErr error = suite().SetFromBytes(ref, utf8, length, kAIUTF8Encoding);
  if (error != kSPNoError) {
    // No UnicodeString owns ref yet, and a throwing constructor never runs its destructor, so the
    // half-made string is disposed here.
    suite().Dispose(ref);
    throw Error(error);
  }
  return ref;
}

}  // namespace

UnicodeString::UnicodeString() : ref_(newString("", 0)) {}

UnicodeString::UnicodeString(const std::string& utf8) : ref_(newString(utf8.data(), static_cast<int32_t>(utf8.size()))) {}

// A null pointer is treated as the empty string.
UnicodeString::UnicodeString(const char* utf8) : ref_(newString(utf8 ? utf8 : "", -1)) {}

// Starts from a fresh empty host string and copies other into it; if the copy fails, that string
// is disposed by hand for the same reason as in newString.
UnicodeString::UnicodeString(const UnicodeString& other) : ref_(newString("", 0)) {
  const AIErr error = suite().Copy(ref_, other.ref_);
  if (error != kSPNoError) {
    suite().Dispose(ref_);
    throw Error(error);
  }
}

UnicodeString& UnicodeString::operator=(const UnicodeString& other) {
  // Self-assignment is skipped; otherwise the contents are copied into the existing host string,
  // so ref_ keeps its handle.
  if (this != &other) check(suite().Copy(ref_, other.ref_));
  return *this;
}

UnicodeString::UnicodeString(UnicodeString&& other) noexcept : ref_(other.ref_) { other.ref_ = nullptr; }

UnicodeString& UnicodeString::operator=(UnicodeString&& other) noexcept {
  // The swap leaves this object's old host string in other, which disposes it when destroyed.
  std::swap(ref_, other.ref_);
  return *this;
}

UnicodeString::~UnicodeString() {
  // Skips the null handle of a moved-from object, and any handle left once the suite pointer is
  // null; the destructor never throws.
  if (ref_ && gUnicodeStringSuite) gUnicodeStringSuite->Dispose(ref_);
}

UnicodeString& UnicodeString::append(const UnicodeString& other) {
  check(suite().Append(ref_, other.ref_));
  return *this;
}

int UnicodeString::compare(const UnicodeString& other) const {
  int32_t result = 0;
  check(suite().Compare(ref_, other.ref_, &result));
  return result;
}

bool UnicodeString::empty() const {
  int32_t length = 0;
  check(suite().Length(ref_, &length));
  return length == 0;
}

std::string UnicodeString::as_UTF8() const {
  const char* bytes = nullptr;
  int32_t length = 0;
  check(suite().GetUTF8(ref_, &bytes, &length));
  // A null buffer or a length of zero or less gives an empty std::string.
  return bytes && length > 0 ? std::string(bytes, static_cast<size_t>(length)) : std::string();
}

}  // namespace ai
