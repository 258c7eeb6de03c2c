// The Matching Art and Text Frame suites (the current document's text frames) and the text engine's
// suite (ranges, runs of one font, character features, fonts).
#include <algorithm>

#include "DocumentSuiteTables.h"
#include "DocumentsState.h"

namespace aihost {

namespace {

using State = Documents::State;

// A null handle gives null without a lookup. Any other handle is resolved by the object table as a
// text range.
TextRangeObject* rangeOf(State& state, ATETextRangeRef range, const char* where) {
  return range ? state.objects.use<TextRangeObject>(range, ObjectKind::TextRange, where) : nullptr;
}

// Adds text in font at the end of range.
void append(TextRangeObject& range, const std::string& text, const std::shared_ptr<FontRecord>& font) {
  // Empty text adds no run, so a range never holds a zero-length run.
  if (text.empty()) return;
  const size_t begin = range.contents.size();
  range.contents += text;
  // Text in the same font as the last run extends that run, so two runs of one font never sit side
  // by side. fonts keeps each distinct font once, in the order it was first used.
  if (!range.runs.empty() && range.runs.back().font == font) {
    range.runs.back().end = range.contents.size();
    return;
  }
  range.runs.push_back(TextRangeObject::Run{begin, range.contents.size(), font});
  if (std::find(range.fonts.begin(), range.fonts.end(), font) == range.fonts.end()) range.fonts.push_back(font);
}

ATETextRangeRef handOutRange(State& state, const std::shared_ptr<TextRangeObject>& range) {
  return reinterpret_cast<ATETextRangeRef>(state.objects.handOut(range, ObjectKind::TextRange));
}

ATEFontRef newEngineFont(State& state, const std::shared_ptr<FontRecord>& font) {
  auto engineFont = std::make_shared<TextEngineFontObject>();
  engineFont->font = font;
  return reinterpret_cast<ATEFontRef>(state.objects.handOut(engineFont, ObjectKind::TextEngineFont));
}

AIErr releaseObject(const void* handle, ObjectKind kind, const char* where) {
  if (!handle) return kSPBadParameterError;
  return onDocuments(kATETextSuite, [&](State& state) -> AIErr {
    // A negative result from the table's release is reported as a bad parameter.
    return state.objects.release(handle, kind, where) < 0 ? kSPBadParameterError : kSPNoError;
  });
}

// ---- Matching Art suite ----

AIErr getMatchingArt(int32_t artType, const AIArtHandle** matches, int32_t* count) {
  return onDocuments(kAIMatchingArtSuite, [&](State& state) -> AIErr {
    if (!matches || !count) return kSPBadParameterError;
    // matchingArt lives in the state, so the array handed back stays valid after the call returns.
    // The next call clears and refills it.
    state.matchingArt.clear();
    const Document* document = state.currentDocument();
    // Only text frame art is matched. Any other type, or no current document, gives a count of 0
    // and a null array.
    if (document && artType == kAITextFrameArt) {
      for (const auto& frame : document->frames) {
        // Each call hands out a new Art handle for every frame.
        state.matchingArt.push_back(reinterpret_cast<AIArtHandle>(state.objects.handOut(frame, ObjectKind::Art)));
      }
    }
    *matches = state.matchingArt.empty() ? nullptr : state.matchingArt.data();
    *count = static_cast<int32_t>(state.matchingArt.size());
    return kSPNoError;
  });
}

// ---- Text Frame suite ----

AIErr getATETextRange(AIArtHandle frame, ATETextRangeRef* range) {
  return onDocuments(kAITextFrameSuite, [&](State& state) -> AIErr {
    if (!frame || !range) return kSPBadParameterError;
    *range = nullptr;
    auto* textFrame = state.objects.use<TextFrame>(frame, ObjectKind::Art, "AI Text Frame Suite GetATETextRange");
    if (!textFrame) return kSPBadParameterError;
    auto text = std::make_shared<TextRangeObject>();
    text->runs.reserve(textFrame->runs.size());
    // The frame's runs are copied into a new range through append. Runs 'ab' in F, '' in G and 'c'
    // in F become contents 'abc' with one run [0, 3) in F, and fonts {F}.
    for (const TextRun& run : textFrame->runs) append(*text, run.text, run.font);
    *range = handOutRange(state, text);
    return kSPNoError;
  });
}

// ---- ATE Text suite ----

AIErr releaseTextRange(ATETextRangeRef range) {
  return releaseObject(range, ObjectKind::TextRange, "ATE Text Suite ReleaseTextRange");
}

// Runs read(state, range, out) for a text-engine function that answers about a range through out.
template <class Out, class Read>
AIErr readRange(ATETextRangeRef range, Out* out, const char* where, Read read) {
  return onDocuments(kATETextSuite, [&](State& state) -> AIErr {
    TextRangeObject* object = rangeOf(state, range, where);
    // A handle that does not resolve and a null out pointer both give a bad parameter before read
    // runs, so every read may rely on both.
    if (!object || !out) return kSPBadParameterError;
    return read(state, *object, *out);
  });
}

AIErr getContents(ATETextRangeRef range, const char** text) {
  return readRange(range, text, "ATE Text Suite GetContents", [](State&, TextRangeObject& object, const char*& out) {
    // The pointer is into the range object's own contents, not a copy.
    out = object.contents.c_str();
    return kSPNoError;
  });
}

AIErr countRuns(ATETextRangeRef range, int32_t* count) {
  return readRange(range, count, "ATE Text Suite CountRuns", [](State&, TextRangeObject& object, int32_t& out) {
    out = static_cast<int32_t>(object.runs.size());
    return kSPNoError;
  });
}

AIErr getRun(ATETextRangeRef range, int32_t index, ATETextRangeRef* run) {
  return readRange(range, run, "ATE Text Suite GetRun", [&](State& state, TextRangeObject& object, ATETextRangeRef& out) {
    // The index counts runs, from 0 to countRuns - 1.
    if (index < 0 || index >= static_cast<int32_t>(object.runs.size())) return kSPBadParameterError;
    const TextRangeObject::Run& run = object.runs[index];
    auto part = std::make_shared<TextRangeObject>();
    // The run becomes a range of its own: a copy of its bytes, with a single run starting at 0 and
    // its one font.
    part->contents.assign(object.contents, run.begin, run.end - run.begin);
    part->runs.push_back(TextRangeObject::Run{0, part->contents.size(), run.font});
    part->fonts.push_back(run.font);
    out = handOutRange(state, part);
    return kSPNoError;
  });
}

AIErr getCharFeatures(ATETextRangeRef range, ATECharFeaturesRef* features) {
  return readRange(range, features, "ATE Text Suite GetCharFeatures",
                   [](State& state, TextRangeObject& object, ATECharFeaturesRef& out) {
                     auto shared = std::make_shared<CharFeaturesObject>();
                     // A font is set only when the range uses exactly one font. A mixed or empty
                     // range gives features with no font, which getFont reports as unassigned.
                     if (object.fonts.size() == 1) shared->font = object.fonts.front();
                     out = reinterpret_cast<ATECharFeaturesRef>(state.objects.handOut(shared, ObjectKind::CharFeatures));
                     return kSPNoError;
                   });
}

AIErr releaseCharFeatures(ATECharFeaturesRef features) {
  return releaseObject(features, ObjectKind::CharFeatures, "ATE Text Suite ReleaseCharFeatures");
}

AIErr getFont(ATECharFeaturesRef features, ATEFontRef* font, AIBoolean* assigned) {
  return onDocuments(kATETextSuite, [&](State& state) -> AIErr {
    auto* object = features ? state.objects.use<CharFeaturesObject>(features, ObjectKind::CharFeatures,
                                                                     "ATE Text Suite GetFont")
                            : nullptr;
    if (!object || !font || !assigned) return kSPBadParameterError;
    *assigned = object->font ? 1 : 0;
    *font = object->font ? newEngineFont(state, object->font) : nullptr;
    return kSPNoError;
  });
}

AIErr releaseFont(ATEFontRef font) { return releaseObject(font, ObjectKind::TextEngineFont, "ATE Text Suite ReleaseFont"); }

AIErr countCharFonts(ATETextRangeRef range, int32_t* count) {
  return readRange(range, count, "ATE Text Suite CountCharFonts", [](State&, TextRangeObject& object, int32_t& out) {
    out = static_cast<int32_t>(object.fonts.size());
    return kSPNoError;
  });
}

AIErr getCharFont(ATETextRangeRef range, int32_t index, ATEFontRef* font) {
  return readRange(range, font, "ATE Text Suite GetCharFont", [&](State& state, TextRangeObject& object, ATEFontRef& out) {
    // The index counts distinct fonts, from 0 to countCharFonts - 1, not runs.
    if (index < 0 || index >= static_cast<int32_t>(object.fonts.size())) return kSPBadParameterError;
    out = newEngineFont(state, object.fonts[index]);
    return kSPNoError;
  });
}

}  // namespace

const AIMatchingArtSuite* matchingArtSuiteTable() {
  static const AIMatchingArtSuite suite = {&getMatchingArt};
  return &suite;
}

const AITextFrameSuite* textFrameSuiteTable() {
  static const AITextFrameSuite suite = {&getATETextRange};
  return &suite;
}

const ATETextSuite* textSuiteTable() {
  // Aggregate initialization fills the suite's entries in declaration order, so this list must
  // follow the order of ATETextSuite's members.
  static const ATETextSuite suite = {&releaseTextRange, &getContents, &countRuns, &getRun,
                                     &getCharFeatures,  &releaseCharFeatures, &getFont, &releaseFont,
                                     &countCharFonts,   &getCharFont};
  return &suite;
}

}  // namespace aihost
