// C++ face of host Unicode strings and the host's error exception. A failed suite call throws ai::Error.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "AIUnicodeString.h"

// The plug-in's pointer to the host's Unicode string suite (acquired at startup).
extern const AIUnicodeStringSuite* gUnicodeStringSuite;

namespace ai {

class Error : public std::exception {
 public:
  explicit Error(int32_t error) : error_(error) {}
  int32_t error() const { return error_; }
  const char* what() const noexcept override { return "host error"; }

 private:
  int32_t error_;
};

class UnicodeString {
 public:
  UnicodeString();
  // From UTF-8 (the platform's 8-bit text).
  explicit UnicodeString(const std::string& utf8);
  explicit UnicodeString(const char* utf8);
  UnicodeString(const UnicodeString& other);
  UnicodeString& operator=(const UnicodeString& other);
  // Takes over other's host string, without a call to the host; other is then only fit to be
  // destroyed or assigned to with a move.
  UnicodeString(UnicodeString&& other) noexcept;
  UnicodeString& operator=(UnicodeString&& other) noexcept;
  ~UnicodeString();

  UnicodeString& append(const UnicodeString& other);
  // Negative, 0 or positive, as the host orders the two strings.
  int compare(const UnicodeString& other) const;
  bool empty() const;
  std::string as_UTF8() const;

  // The host string; stays owned by this object.
  AIUnicodeStringRef ref() const { return ref_; }

 private:
  AIUnicodeStringRef ref_ = nullptr;
};

}  // namespace ai
