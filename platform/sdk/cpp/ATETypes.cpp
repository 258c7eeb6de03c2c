/*
 * Wraps text engine references in shared_ptr handles whose deleters release each reference through
 * the suite it came with. Copies of a wrapper share one reference, which is released when the last
 * copy goes. Ranges and features keep their suite pointer and pass it to the runs, fonts and
 * features they hand out, so those are released through the same suite. Each call first checks
 * with suiteOf that the object is not a null one, then turns a non-zero result into
 * ATE::Exception.
 */
#include "ATETypes.hpp"

namespace ATE {

namespace {

void check(AIErr error) {
  if (error != kSPNoError) throw Exception(error);
}

// The suite of a range or features object; an object without one (a null object) cannot be asked.
const ATETextSuite& suiteOf(const ATETextSuite* suite, const void* ref) {
  // A default-constructed wrapper has neither suite nor reference, so asking it throws
  // kSPBadParameterError rather than passing null to the suite.
  if (!suite || !ref) throw Exception(kSPBadParameterError);
  return *suite;
}

}  // namespace

IFont::IFont(const ATETextSuite* suite, ATEFontRef ref)
    : ref_(ref, [suite](ATEFontRef font) {
        // The deleter captures the suite pointer by value and skips a null reference, so wrapping
        // a null font is harmless.
        if (font && suite) suite->ReleaseFont(font);
      }) {}

ATEFontRef IFont::GetRef() const { return ref_.get(); }

ICharFeatures::ICharFeatures(const ATETextSuite* suite, ATECharFeaturesRef ref)
    : suite_(suite), ref_(ref, [suite](ATECharFeaturesRef features) {
        if (features && suite) suite->ReleaseCharFeatures(features);
      }) {}

IFont ICharFeatures::GetFont(bool* isAssigned) const {
  const ATETextSuite& suite = suiteOf(suite_, ref_.get());
  ATEFontRef font = nullptr;
  AIBoolean assigned = 0;
  check(suite.GetFont(ref_.get(), &font, &assigned));
  // Wrapped even when the features assign no font; a null font gives an IFont whose IsNull is
  // true.
  IFont result(suite_, font);
  if (isAssigned) *isAssigned = assigned != 0;
  return result;
}

ATECharFeaturesRef ICharFeatures::GetRef() const { return ref_.get(); }

ITextRange::ITextRange(const ATETextSuite* suite, ATETextRangeRef ref)
    : suite_(suite), ref_(ref, [suite](ATETextRangeRef range) {
        if (range && suite) suite->ReleaseTextRange(range);
      }) {}

std::string ITextRange::GetContents() const {
  const char* text = nullptr;
  check(suiteOf(suite_, ref_.get()).GetContents(ref_.get(), &text));
  // A null result from the suite becomes the empty string.
  return text ? text : "";
}

ICharFeatures ITextRange::GetUniqueCharFeatures() const {
  ATECharFeaturesRef features = nullptr;
  check(suiteOf(suite_, ref_.get()).GetCharFeatures(ref_.get(), &features));
  return ICharFeatures(suite_, features);
}

int32_t ITextRange::GetRunCount() const {
  int32_t count = 0;
  check(suiteOf(suite_, ref_.get()).CountRuns(ref_.get(), &count));
  return count;
}

ITextRange ITextRange::GetRun(int32_t index) const {
  ATETextRangeRef run = nullptr;
  check(suiteOf(suite_, ref_.get()).GetRun(ref_.get(), index, &run));
  // index goes to the suite unchecked; any error it returns is thrown.
  return ITextRange(suite_, run);
}

int32_t ITextRange::GetCharFontCount() const {
  int32_t count = 0;
  check(suiteOf(suite_, ref_.get()).CountCharFonts(ref_.get(), &count));
  return count;
}

IFont ITextRange::GetCharFont(int32_t index) const {
  ATEFontRef font = nullptr;
  check(suiteOf(suite_, ref_.get()).GetCharFont(ref_.get(), index, &font));
  return IFont(suite_, font);
}

ATETextRangeRef ITextRange::GetRef() const { return ref_.get(); }

}  // namespace ATE
