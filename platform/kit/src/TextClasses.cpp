// Text frames, their ranges and runs, and the fonts of their characters, over the host's Text Frame,
// text engine and Font suites. Failures of the text engine throw ATE::Exception.
#include "AITextFrame.h"
#include "HostSuites.h"
#include "hdicore/Illustrator.h"

namespace hdi {
namespace core {

Font::Font(AIFontKey key) : key_(key) {}

AIFontKey Font::aiFontKey() const { return key_; }

TextCharInspector::TextCharInspector(const ATE::ITextRange& range) : range_(range) {}

// Fonts the Font suite cannot convert are skipped, so the list can be shorter than
// GetCharFontCount. It is empty when the range is null or the suite is missing.
std::vector<std::unique_ptr<Font>> TextCharInspector::fonts() const {
  std::vector<std::unique_ptr<Font>> fonts;
  const auto* fontSuite = internal::pluginSuite<AIFontSuite>(kAIFontSuite, kAIFontSuiteVersion);
  if (range_.IsNull() || !fontSuite || !fontSuite->FontFromATEFont) return fonts;
  // The count comes from the range itself, so the loop only asks for indices it reported.
  const int32_t count = range_.GetCharFontCount();
  for (int32_t i = 0; i < count; ++i) {
    const ATE::IFont font = range_.GetCharFont(i);
    AIFontKey key = nullptr;
    if (fontSuite->FontFromATEFont(font.GetRef(), &key) == kSPNoError && key) fonts.push_back(std::make_unique<Font>(key));
  }
  return fonts;
}

TextRange::TextRange(const ATE::ITextRange& range) : range_(range) {}

// A null range reads as empty text rather than calling the engine.
std::string TextRange::contents() const { return range_.IsNull() ? std::string() : range_.GetContents(); }

std::vector<std::unique_ptr<TextRange>> TextRange::runs() const {
  std::vector<std::unique_ptr<TextRange>> runs;
  if (range_.IsNull()) return runs;
  const int32_t count = range_.GetRunCount();
  // Each run gets its own TextRange, owned by the returned vector.
  for (int32_t i = 0; i < count; ++i) runs.push_back(std::make_unique<TextRange>(range_.GetRun(i)));
  return runs;
}

// The inspector holds a copy of this range, so it does not depend on this TextRange staying alive.
TextCharInspector TextRange::charInspector() const { return TextCharInspector(range_); }

ATE::ITextRange TextRange::ateTextRange() const { return range_; }

Art::Art(AIArtHandle handle) : handle_(handle) {}

AIArtHandle Art::aiArtHandle() const { return handle_; }

// Returns null for a null handle, a missing suite or function, a host error, or a null range ref.
// Otherwise it wraps the ref with the text suite.
std::unique_ptr<TextRange> Art::textRange() const {
  const auto* frames = internal::pluginSuite<AITextFrameSuite>(kAITextFrameSuite, kAITextFrameSuiteVersion);
  const auto* text = internal::pluginSuite<ATETextSuite>(kATETextSuite, kATETextSuiteVersion);
  ATETextRangeRef range = nullptr;
  if (!handle_ || !frames || !text || !frames->GetATETextRange || frames->GetATETextRange(handle_, &range) != kSPNoError ||
      !range) {
    return nullptr;
  }
  return std::make_unique<TextRange>(ATE::ITextRange(text, range));
}

}  // namespace core
}  // namespace hdi
