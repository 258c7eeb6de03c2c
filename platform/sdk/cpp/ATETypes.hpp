// C++ face of the text engine over the ATE text suite. A failed suite call throws ATE::Exception.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "ATEText.h"

namespace ATE {

class Exception : public std::exception {
 public:
  explicit Exception(int32_t error) : error_(error) {}
  int32_t error() const { return error_; }
  const char* what() const noexcept override { return "text engine error"; }

 private:
  int32_t error_;
};

class IFont {
 public:
  IFont() = default;
  IFont(const ATETextSuite* suite, ATEFontRef ref);  // takes over the reference
  bool IsNull() const { return !ref_; }
  ATEFontRef GetRef() const;

 private:
  std::shared_ptr<struct _ATEFont> ref_;
};

class ICharFeatures {
 public:
  ICharFeatures() = default;
  ICharFeatures(const ATETextSuite* suite, ATECharFeaturesRef ref);  // takes over the reference
  bool IsNull() const { return !ref_; }
  // The font the features set; *isAssigned false when they set none.
  IFont GetFont(bool* isAssigned) const;
  ATECharFeaturesRef GetRef() const;

 private:
  const ATETextSuite* suite_ = nullptr;
  std::shared_ptr<struct _ATECharFeatures> ref_;
};

class ITextRange {
 public:
  ITextRange() = default;
  ITextRange(const ATETextSuite* suite, ATETextRangeRef ref);  // takes over the reference
  bool IsNull() const { return !ref_; }
  std::string GetContents() const;
  // The attributes every character of the range shares.
  ICharFeatures GetUniqueCharFeatures() const;
  int32_t GetRunCount() const;
  ITextRange GetRun(int32_t index) const;
  int32_t GetCharFontCount() const;
  IFont GetCharFont(int32_t index) const;
  ATETextRangeRef GetRef() const;
  const ATETextSuite* suite() const { return suite_; }

 private:
  const ATETextSuite* suite_ = nullptr;
  std::shared_ptr<struct _ATETextRange> ref_;
};

}  // namespace ATE
