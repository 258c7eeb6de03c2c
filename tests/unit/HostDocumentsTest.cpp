// The host's documents as a plug-in and a user meet them: the file format, the notifiers of each
// document action, the dictionary, text and font suites, the references they hand out, and the script
// commands.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "AIDictionary.h"
#include "AIDocument.h"
#include "AIDocumentList.h"
#include "AIFont.h"
#include "AIMatchingArt.h"
#include "AINotifier.h"
#include "AITextFrame.h"
#include "AIUser.h"
#include "ChildProcess.h"
#include "DocumentsState.h"
#include "HostFixturePlugin.h"
#include "ZipWriter.h"
#include "aihost/Alerts.h"
#include "aihost/Documents.h"
#include "aihost/Notifiers.h"
#include "aihost/ScriptRunner.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"
#include "fileio/SafeWriteTesting.h"

namespace typecove_test {
namespace {

using aihost::DocumentError;
using aihost::EntryValue;
using Lines = std::vector<std::string>;

// The dictionary key that the record array of these tests is stored under. recordArray and the
// script test read the record through it.
const char kRecordKey[] = "m31c_Typecove";

// Each test gets its own home and file folders and a fresh host. The suites are acquired while the
// fixture is built, in member order.
class HostDocumentsTest : public ::testing::Test {
 protected:
  TempFolder home;
  TempFolder files;
  aihost::Host host{hostOptions(home)};
  aihost::Documents& documents = host.documents();

  // A suite as the plug-in holds it, until releaseSuites().
  template <class Suite>
  const Suite* suite(const char* name, int32_t version) {
    const void* table = nullptr;
    // A failed acquire is reported, and the null table is still returned, so a test using that
    // suite fails at its first call.
    EXPECT_EQ(host.suites().acquire(name, version, &table), kSPNoError) << name;
    acquired.emplace_back(name, version);
    return static_cast<const Suite*>(table);
  }
  // Before the plug-in quits, which counts every suite still held as leaked.
  void releaseSuites() {
    // Each suite is released once, in the order it was acquired. Clearing the list makes a second
    // call do nothing.
    for (const auto& nameVersion : acquired) host.suites().release(nameVersion.first, nameVersion.second);
    acquired.clear();
  }
  // This must be declared above the suite members. They call suite() while they are initialised,
  // and that pushes onto this vector, which would not yet exist if it came later.
  std::vector<std::pair<const char*, int32_t>> acquired;

  const AIDocumentSuite* document = suite<AIDocumentSuite>(kAIDocumentSuite, kAIDocumentSuiteVersion);
  const AIDictionarySuite* dictionary = suite<AIDictionarySuite>(kAIDictionarySuite, kAIDictionarySuiteVersion);
  const AIArraySuite* array = suite<AIArraySuite>(kAIArraySuite, kAIArraySuiteVersion);
  const AIEntrySuite* entry = suite<AIEntrySuite>(kAIEntrySuite, kAIEntrySuiteVersion);
  const AIUnicodeStringSuite* strings = suite<AIUnicodeStringSuite>(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion);
  const AIFilePathSuite* paths = suite<AIFilePathSuite>(kAIFilePathSuite, kAIFilePathSuiteVersion);
  const AIFontSuite* fonts = suite<AIFontSuite>(kAIFontSuite, kAIFontSuiteVersion);
  const AIMatchingArtSuite* matching = suite<AIMatchingArtSuite>(kAIMatchingArtSuite, kAIMatchingArtSuiteVersion);
  const AITextFrameSuite* frames = suite<AITextFrameSuite>(kAITextFrameSuite, kAITextFrameSuiteVersion);
  const ATETextSuite* text = suite<ATETextSuite>(kATETextSuite, kATETextSuiteVersion);
  const AIUserSuite* user = suite<AIUserSuite>(kAIUserSuite, kAIUserSuiteVersion);

  AIUnicodeStringRef newString(const std::string& utf8) {
    AIUnicodeStringRef string = nullptr;
    strings->New(&string);
    // The string is returned even when setting it fails. Every caller must dispose it through the
    // string suite.
    EXPECT_EQ(strings->SetFromBytes(string, utf8.c_str(), -1, kAIUTF8Encoding), kSPNoError);
    return string;
  }
  std::string utf8Of(AIUnicodeStringRef string) {
    const char* bytes = nullptr;
    int32_t length = 0;
    EXPECT_EQ(strings->GetUTF8(string, &bytes, &length), kSPNoError);
    // The result is built from the pointer and the length, not from the terminator, so a string
    // holding a NUL byte (as in the "ab\0cd" case) comes back whole.
    return std::string(bytes, length);
  }
  AIFilePathRef newPath(const std::string& utf8) {
    AIFilePathRef path = nullptr;
    paths->New(&path);
    EXPECT_EQ(paths->SetFromUTF8(path, utf8.c_str()), kSPNoError);
    return path;
  }

  // The record array of the current document, the caller's to release (null without one).
  AIArrayRef recordArray(AIDictionaryRef* dict) {
    // Both the dictionary reference and the array reference it hands out count against the
    // plug-in. The release test shows each Release returning how many references remain.
    document->GetDictionary(dict);
    AIArrayRef record = nullptr;
    dictionary->GetArrayEntry(*dict, dictionary->Key(kRecordKey), &record);
    return record;
  }

  // The host font keys of the runs of every text frame of the current document, walked as the archive
  // build walks them; every reference is given back.
  std::vector<AIFontKey> runFonts() {
    std::vector<AIFontKey> keys;
    const AIArtHandle* art = nullptr;
    int32_t count = 0;
    // The handles are copied out of the host's answer before any other suite call is made, and the
    // walk uses the copy.
    EXPECT_EQ(matching->GetMatchingArt(kAITextFrameArt, &art, &count), kSPNoError);
    std::vector<AIArtHandle> framesCopy(art, art + count);
    for (AIArtHandle frame : framesCopy) {
      ATETextRangeRef range = nullptr;
      EXPECT_EQ(frames->GetATETextRange(frame, &range), kSPNoError);
      int32_t runs = 0;
      text->CountRuns(range, &runs);
      for (int32_t i = 0; i < runs; ++i) {
        ATETextRangeRef run = nullptr;
        ATECharFeaturesRef features = nullptr;
        ATEFontRef font = nullptr;
        AIBoolean assigned = 0;
        AIFontKey key = nullptr;
        text->GetRun(range, i, &run);
        text->GetCharFeatures(run, &features);
        // Each run must carry exactly one font, so this helper only suits documents whose runs are
        // each of one font.
        EXPECT_EQ(text->GetFont(features, &font, &assigned), kSPNoError);
        EXPECT_TRUE(assigned);
        // The font key is kept and not released. Keys of one face are shared, which is why the
        // many-runs test counts one registration per face.
        EXPECT_EQ(fonts->FontFromATEFont(font, &key), kSPNoError);
        keys.push_back(key);
        // The font, features and run are given back in the reverse of the order they were
        // obtained, and the frame's range only after all of its runs.
        text->ReleaseFont(font);
        text->ReleaseCharFeatures(features);
        text->ReleaseTextRange(run);
      }
      text->ReleaseTextRange(range);
    }
    return keys;
  }

  struct FontFacts {
    // The raw result of CountFontFiles is kept. For a font that is not activated it is an error,
    // yet the files and count are still filled in. The "Off" font expects one file with a failing
    // count.
    AIErr countResult;
    int32_t count;
    int32_t notActivated;  // the 32-bit field at byte 32 of the information record
    std::vector<std::string> files;
    std::string displayName;
  };
  FontFacts factsOf(AIFontKey key) {
    FontFacts facts{};
    AIFontInfo info{};
    EXPECT_EQ(fonts->GetFontInfo(key, &info), kSPNoError);
    int32_t notActivated = 0;
    // The flag is copied from byte 32 rather than read through the member, so it is taken from the
    // position the layout fixes. The slot test checks that notActivated sits at that offset.
    std::memcpy(&notActivated, reinterpret_cast<const char*>(&info) + 32, sizeof notActivated);
    facts.notActivated = notActivated;
    facts.countResult = fonts->CountFontFiles(key, &facts.count);
    for (int32_t i = 0; i < facts.count; ++i) {
      AIFilePathRef path = newPath("");
      AIUnicodeStringRef full = newString("");
      EXPECT_EQ(fonts->GetFontFilePath(key, i, path), kSPNoError);
      paths->GetFullPath(path, false, full);
      facts.files.push_back(utf8Of(full));
      strings->Dispose(full);
      paths->Dispose(path);
    }
    AIUnicodeStringRef name = newString("");
    // The last argument must be 0. The font test shows 1 being refused and recorded as a problem.
    EXPECT_EQ(fonts->GetFontDisplayName(key, name, 0), kSPNoError);
    facts.displayName = utf8Of(name);
    strings->Dispose(name);
    return facts;
  }

  Lines transcriptFrom(size_t first) const {
    const Lines& lines = host.transcript().lines();
    // first is clamped to the size, so a start at or past the end gives an empty list instead of
    // an iterator beyond end().
    return Lines(lines.begin() + std::min(first, lines.size()), lines.end());
  }
};

// Builds one value that reaches every entry kind and its edges. It holds a binary of all 256 byte
// values, a string with a quote and a backslash, a multi-line Unicode string, a string that is not
// UTF-8, an integer of magnitude 2^53 + 1 that a double cannot hold exactly, an empty binary, an
// empty array, and a nested dictionary.
EntryValue everyEntryType() {
  std::string allBytes;
  // The bytes run from 0 to 255 in order, so an encoding that drops, escapes wrongly or stops at
  // any byte changes the value.
  for (int byte = 0; byte < 256; ++byte) allBytes += static_cast<char>(byte);
  return EntryValue::makeArray({
      EntryValue::makeBoolean(true),
      EntryValue::makeString("p\xC3\xA4ss w\"rd\\"),
      EntryValue::makeBinary(allBytes),
      EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans\nGr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"),
      EntryValue::makeString("\xFF\xFE not UTF-8 \x80"),
      EntryValue::makeInteger(-9007199254740993LL),
      EntryValue::makeBinary(""),
      EntryValue::makeArray({}),
      EntryValue::makeDictionary({{"inner", EntryValue::makeArray({EntryValue::makeBoolean(false)})},
                                  {"n", EntryValue::makeInteger(42)}}),
  });
}

TEST_F(HostDocumentsTest, EveryEntryTypeSurvivesSaveAndReopenByteForByte) {
  documents.newDocument();
  documents.setDictionaryEntry(kRecordKey, everyEntryType());
  documents.setDictionaryEntry("other", EntryValue::makeUnicodeString(""));
  // A non-ASCII file name, so the path must also pass through the save and open unchanged.
  const std::string path = files.file("R\xC3\xA9sum\xC3\xA9 Poster.ai");
  documents.saveDocumentAs(path);
  documents.closeDocument();

  documents.openDocument(path);
  // The whole nested value must compare equal after the round trip, not only its top-level
  // entries.
  EXPECT_EQ(documents.dictionaryEntry(kRecordKey), everyEntryType());
  EXPECT_EQ(documents.dictionaryEntry("other"), EntryValue::makeUnicodeString(""));
  // An absent key gives an empty result rather than an empty entry.
  EXPECT_FALSE(documents.dictionaryEntry("missing"));

  // A second save of what was read writes the very same file.
  const std::string firstBytes = readBytes(path);
  documents.saveDocument();
  // The bytes must be identical, so reading and writing must agree on the order of keys, the
  // layout and the escapes.
  EXPECT_EQ(readBytes(path), firstBytes);
  EXPECT_NE(firstBytes.find("\"formatVersion\": 1"), std::string::npos);
  EXPECT_TRUE(host.problems().empty());
}

// A saved document is its JSON in the two-space layout, keys in their order, with the runs (most of a
// large document, written apart from the rest) laid out as everything else.
TEST_F(HostDocumentsTest, ASavedDocumentIsItsJsonInTheTwoSpaceLayout) {
  using json = nlohmann::ordered_json;
  // These runs hold a quote, a backslash, a tab, a control byte, non-ASCII text and an empty text.
  // Each must come back as it went in.
  const std::vector<aihost::TextRunSpec> mixed = {{"DejaVu Sans", "plain"},
                                                  {"Local", "quote \" back\\slash\ttab \xC3\xA9 \x01 \xF0\x9F\x98\x80"},
                                                  {"DejaVu Sans", ""}};
  const struct {
    const char* name;
    std::vector<std::vector<aihost::TextRunSpec>> frames;
  } cases[] = {
      {"no frames", {}},
      {"a frame without runs", {{}}},
      {"frames of runs", {{}, mixed, {{"DejaVu Serif", std::string(5000, 'x')}}, {}}},
  };
  // Every case reuses Saved.ai and closes its document before the next case opens a new one.
  for (const auto& testCase : cases) {
    documents.newDocument();
    // Saving writes a "fonts" key even when no run names the defined font, which the key check
    // below relies on.
    documents.defineFont("Local", {"fonts/Local.otf"}, false, "Local Regular");
    for (const auto& runs : testCase.frames) documents.addTextFrame(runs);
    documents.setDictionaryEntry(kRecordKey, everyEntryType());
    const std::string path = files.file("Saved.ai");
    documents.saveDocumentAs(path);
    documents.closeDocument();
    const std::string saved = readBytes(path);
    documents.openDocument(path);
    documents.saveDocument();
    EXPECT_EQ(readBytes(path), saved) << testCase.name << ": what was read is saved as it was";
    documents.closeDocument();
    const json parsed = json::parse(saved);
    // ordered_json keeps keys in the order they were read, so re-dumping with two-space indent
    // plus one final newline reproduces the file exactly only if the host writes that same layout,
    // key order and escaping.
    EXPECT_EQ(saved, parsed.dump(2) + "\n") << testCase.name;
    Lines keys;
    for (auto item = parsed.begin(); item != parsed.end(); ++item) keys.push_back(item.key());
    // Top-level keys must appear in exactly this order, whichever of them is empty.
    EXPECT_EQ(keys, (Lines{"formatVersion", "fonts", "textFrames", "dictionary"})) << testCase.name;
    ASSERT_EQ(parsed["textFrames"].size(), testCase.frames.size()) << testCase.name;
    for (size_t frame = 0; frame < testCase.frames.size(); ++frame) {
      const json& runs = parsed["textFrames"][frame]["runs"];
      ASSERT_EQ(runs.size(), testCase.frames[frame].size()) << testCase.name;
      for (size_t run = 0; run < runs.size(); ++run) {
        // Comparing dumped text, not values, also pins each run's keys to the order "font" then
        // "text".
        EXPECT_EQ(runs[run].dump(), json({{"font", testCase.frames[frame][run].font},
                                          {"text", testCase.frames[frame][run].text}}).dump())
            << testCase.name;
      }
    }
  }
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(HostDocumentsTest, RecordWrittenThroughTheSuitesIsSavedWithTheDocument) {
  documents.newDocument();
  AIDictionaryRef dict = nullptr;
  ASSERT_EQ(document->GetDictionary(&dict), kSPNoError);
  const AIDictKey key = dictionary->Key(kRecordKey);
  // Keys are interned by name, so the key made here and the one the loader uses for the saved file
  // are equal.
  EXPECT_EQ(key, dictionary->Key(kRecordKey)) << "the same name gives the same key";
  EXPECT_FALSE(dictionary->IsKnown(dict, key));
  AIArrayRef record = nullptr;
  ASSERT_EQ(array->CreateArray(&record), kSPNoError);
  // The dictionary stores the array itself, so the entries appended after this call still reach
  // the saved record.
  ASSERT_EQ(dictionary->SetArrayEntry(dict, key, record), kSPNoError);
  // Appends after storing belong to the record.
  const char zipBytes[] = {'P', 'K', 0, 3, 4};
  AIUnicodeStringRef fontList = newString("Contains fonts:\nDejaVu Sans");
  // AppendEntry takes the entry made by From..., so none of these entries is released here.
  EXPECT_EQ(array->AppendEntry(record, entry->FromBoolean(true)), kSPNoError);
  EXPECT_EQ(array->AppendEntry(record, entry->FromString("secret")), kSPNoError);
  EXPECT_EQ(array->AppendEntry(record, entry->FromBinary(zipBytes, sizeof zipBytes)), kSPNoError);
  EXPECT_EQ(array->AppendEntry(record, entry->FromUnicodeString(fontList)), kSPNoError);
  // The string is disposed at once. The entry must not depend on it, as the reopened record still
  // holds its text.
  strings->Dispose(fontList);
  // Release returns how many references the plug-in still holds. 0 means these were the last ones.
  EXPECT_EQ(array->Release(record), 0);
  EXPECT_EQ(dictionary->Release(dict), 0);

  const std::string path = files.file("Record.ai");
  documents.saveDocumentAs(path);
  documents.closeDocument();
  documents.openDocument(path);
  EXPECT_EQ(documents.dictionaryEntry(kRecordKey),
            EntryValue::makeArray({EntryValue::makeBoolean(true), EntryValue::makeString("secret"),
                                   EntryValue::makeBinary(std::string(zipBytes, sizeof zipBytes)),
                                   EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans")}));
  // Reports any reference still held. Nothing must be held after the releases above.
  documents.checkHeldReferences();
  EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST_F(HostDocumentsTest, FilesThisHostCannotReadAreRejectedWithTheReason) {
  // Entries nested far deeper than any record: refused, not a stack overflow.
  std::string deep = "{\"formatVersion\": 1, \"dictionary\": {\"k\": ";
  // 100000 nested array entries followed by their closing brackets. This is far past the nesting
  // limit of 100 that the refusal names.
  for (int level = 0; level < 100000; ++level) deep += "{\"type\": \"array\", \"value\": [";
  for (int level = 0; level < 100000; ++level) deep += "]}";
  deep += "}}";
  const struct {
    std::string content;
    const char* reason;
    // Content that must not appear in the error, so a malformed value is located by position
    // instead of being quoted.
    const char* hidden;  // text of the file the message must not quote
  } cases[] = {
      {"{\"formatVersion\": 2, \"textFrames\": []}", "unsupported document format version 2 (this host reads version 1)",
       nullptr},
      {"{\"formatVersion\": \"1\"}", "unsupported document format version \"1\"", nullptr},
      {"{\"textFrames\": []}", "not a host document (no \"formatVersion\")", nullptr},
      {"%!PS-Adobe", "not a host document (not JSON", nullptr},
      {"{\"formatVersion\": 1, \"fonts\": 1e400}", "not a host document (not JSON", nullptr},
      {"{\"formatVersion\": 1, \"dictionary\": {\"k\": {\"type\": \"float\"}}}",
       "dictionary.k: unknown entry type \"float\"", nullptr},
      {"{\"formatVersion\": 1, \"dictionary\": {\"k\": {\"type\": \"binary\", \"base64\": \"@@\"}}}",
       "\"base64\" is not base64", nullptr},
      {"{\"formatVersion\": 1, \"textframes\": []}", "unknown key \"textframes\"", nullptr},
      {"{\"formatVersion\": 1, \"fonts\": [{\"name\": \"A\"}]}", "fonts[0]: \"files\" is missing", nullptr},
      {"{\"formatVersion\": 1, \"dictionary\": {\"k\": {\"type\": \"integer\", \"value\": 18446744073709551615}}}",
       "dictionary.k: \"value\" is not a 64-bit integer", nullptr},
      {deep, "entries nested deeper than 100 levels", nullptr},
      {"{\"formatVersion\": 1, \"dictionary\": {\"m31c_Typecove\": {\"type\": \"array\", \"value\": ["
       "{\"type\": \"string\", \"value\": \"hunter2\\q\"}]}}}",
       "line 1, column", "hunter2"},
      {"{\"formatVersion\": 1, \"dictionary\": {\"k\": {\"type\": \"string\", \"value\": \"hunter2\xFF\"}}}",
       "not a host document (not JSON", "hunter2"},
  };
  for (const auto& testCase : cases) {
    const std::string path = files.file("bad.ai");
    // Only the first 80 characters are shown on failure, so the deep case does not flood the
    // output.
    const std::string shown = testCase.content.substr(0, 80);
    writeBytes(path, testCase.content);
    try {
      documents.openDocument(path);
      ADD_FAILURE() << "opened: " << shown;
    } catch (const DocumentError& error) {
      const std::string message = error.what();
      // The reason is matched as a substring, as messages can carry more detail, such as the path
      // or the position.
      EXPECT_NE(message.find(testCase.reason), std::string::npos) << message;
      if (testCase.hidden) {
        EXPECT_EQ(message.find(testCase.hidden), std::string::npos) << message;
      }
    }
  }
  // No refused file may leave a document open behind it.
  EXPECT_EQ(documents.count(), 0);
  EXPECT_THROW(documents.openDocument(files.file("missing.ai")), DocumentError);
  EXPECT_THROW(documents.openDocument(files.path()), DocumentError) << "a folder";
}

// Runs are read apart from the rest of a document, but a malformed one is refused as before: which run
// and why.
TEST_F(HostDocumentsTest, AMalformedRunIsRefusedSayingWhichOneAndWhy) {
  // Here the whole message must be exactly the path, ": " and the reason, which names the frame
  // and the run at fault.
  const struct {
    const char* frames;
    const char* reason;
  } cases[] = {
      {R"([{"runs": [{"font": "A", "text": "x"}, 1]}])",
       R"(textFrames[0].runs[1]: a run is an object with "font" and "text")"},
      {R"([{"runs": []}, {"runs": [{"font": "A", "text": "x", "size": 9}]}])",
       R"(textFrames[1].runs[0]: unknown key "size")"},
      {R"([{"runs": [{"text": "x", "style": "A"}]}])", R"(textFrames[0].runs[0]: unknown key "style")"},
      {R"([{"runs": [{"text": "x"}]}])", R"(textFrames[0].runs[0]: "font" is missing)"},
      {R"([{"runs": [{"font": "A"}]}])", R"(textFrames[0].runs[0]: "text" is missing)"},
      {R"([{"runs": [{"font": "A", "text": 1}]}])", R"(textFrames[0].runs[0]: "text" has the wrong type)"},
      {R"([{"runs": [{"font": null, "text": "x"}]}])", R"(textFrames[0].runs[0]: "font" has the wrong type)"},
      {R"([{"runs": {}}])", R"(textFrames[0]: "runs" has the wrong type)"},
      {R"([[]])", R"(textFrames[0]: a text frame is an object with "runs")"},
  };
  const std::string path = files.file("Runs.ai");
  for (const auto& testCase : cases) {
    writeBytes(path, std::string(R"({"formatVersion": 1, "textFrames": )") + testCase.frames + "}");
    try {
      documents.openDocument(path);
      ADD_FAILURE() << "opened: " << testCase.frames;
      // Only reached if the open wrongly succeeded. It closes that document so the next case
      // starts with none open.
      documents.closeDocument();
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.what(), path + ": " + testCase.reason);
    }
  }
  // Keys within a run may come in any order. The two runs of different fonts join into one text.
  writeBytes(path, R"({"formatVersion": 1, "textFrames": [{"runs": [{"text": "in any ", "font": "DejaVu Sans"},
    {"font": "DejaVu Sans Bold", "text": "order"}]}]})");
  documents.openDocument(path);
  const AIArtHandle* art = nullptr;
  int32_t count = 0;
  matching->GetMatchingArt(kAITextFrameArt, &art, &count);
  ASSERT_EQ(count, 1);
  ATETextRangeRef range = nullptr;
  frames->GetATETextRange(art[0], &range);
  const char* contents = nullptr;
  int32_t runs = 0;
  text->GetContents(range, &contents);
  text->CountRuns(range, &runs);
  EXPECT_STREQ(contents, "in any order");
  EXPECT_EQ(runs, 2);
  text->ReleaseTextRange(range);
}

// A document whose entry "k" nests levels containers of one kind, arrays or dictionaries (each holding the
// next under "a"), around a boolean.
std::string nestedDocument(size_t levels, bool dictionaries) {
  // With levels = 2 and arrays, the entry "k" becomes an array holding an array holding the
  // boolean. The boolean then sits at depth 2 under "k".
  const std::string open = dictionaries ? R"({"type":"dictionary","value":{"a":)" : R"({"type":"array","value":[)";
  const std::string close = dictionaries ? "}}" : "]}";
  std::string text = R"({"formatVersion": 1, "dictionary": {"k": )";
  for (size_t level = 0; level < levels; ++level) text += open;
  text += R"({"type": "boolean", "value": true})";
  for (size_t level = 0; level < levels; ++level) text += close;
  return text + "}}";
}

// Entries nested beyond the limit, at any depth, are refused at the level where they first go too deep;
// text nested where nothing nests is refused too. Opened in a child on a small stack, so that a reader
// that recursed on each level fails the test instead of ending it.
TEST_F(HostDocumentsTest, EntriesNestedTooDeepAreRefusedWhereTheyBeginWhateverTheDepth) {
  const std::string path = files.file("Deep.ai");
  const std::string said = files.file("said");
  // Why the document text cannot be opened; "opened" when it can. A child that did not end well (a
  // sanitizer's report ends it with a status of its own) says nothing: what an earlier one said is gone.
  const auto refusalOf = [&](const std::string& text) {
    writeBytes(path, text);
    // Removed first, so a file left by an earlier case can never be read as this case's answer.
    std::filesystem::remove(said);
    const std::optional<int> outcome = runOnSmallStack([&] {
      std::string message = "opened";
      try {
        documents.openDocument(path);
      } catch (const DocumentError& error) {
        message = error.what();
      }
      writeBytes(said, message);
      return 0;
    });
    return outcome == std::optional<int>(0) ? readBytes(said) : std::string("the child failed, was killed or hung");
  };
  // A million levels of the longer dictionaries would only make the test slower.
  const struct {
    size_t levels;
    bool dictionaries;
  } cases[] = {{101, false}, {1000, false},  {100000, false}, {1000000, false},
               {101, true},  {1000, true},   {100000, true}};
  for (const auto& test : cases) {
    SCOPED_TRACE(std::to_string(test.levels) + (test.dictionaries ? " dictionaries" : " arrays"));
    std::string where = "dictionary.k";
    // 101 suffixes name the first entry at depth 101. With 101 levels that is the boolean itself;
    // deeper documents are refused at a container at the same depth.
    for (int level = 0; level <= 100; ++level) where += test.dictionaries ? ".a" : "[0]";
    EXPECT_EQ(refusalOf(nestedDocument(test.levels, test.dictionaries)),
              path + ": " + where + ": entries nested deeper than 100 levels");
  }
  for (bool dictionaries : {false, true}) {
    // With 100 levels the boolean sits at depth 100, which is still allowed.
    EXPECT_EQ(refusalOf(nestedDocument(100, dictionaries)), "opened") << "as deep as entries go";
  }
  // A million nested arrays where a font object is expected. The refusal comes at the first
  // element, since a font must be an object.
  const std::string nestedFonts = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_EQ(refusalOf(R"({"formatVersion": 1, "fonts": )" + nestedFonts + "}"),
            path + ": fonts[0]: a font is an object");
}

// The line says why, as the system gave it, and a file larger than the host reads is refused before
// any of it is read (a sparse file here, so nothing is written).
TEST_F(HostDocumentsTest, AFileThatCannotBeReadIsRefusedSayingWhy) {
  // 2^40 bytes, against a limit of 4294967296 bytes (4 GiB).
  const std::string tooLarge = "too large (1099511627776 bytes; the host reads files of at most 4294967296 bytes)";
  const struct {
    const char* name;
    // truncate extends an empty file to this size without writing data. The size test must
    // therefore run on the size the system reports, not on reading the file.
    off_t sparseSize;  // a file of that size, or a folder when -1, or nothing when 0
    std::string reason;
  } cases[] = {
      {"Missing.ai", 0, "No such file or directory"},
      {"Folder.ai", -1, "not a regular file"},
      {"Huge.ai", off_t(1) << 40, tooLarge},
      {"Over.ai", (off_t(4) << 30) + 1,
       "too large (4294967297 bytes; the host reads files of at most 4294967296 bytes)"},
  };
  for (const auto& test : cases) {
    const std::string path = files.file(test.name);
    if (test.sparseSize < 0) std::filesystem::create_directory(path);
    if (test.sparseSize > 0) {
      writeBytes(path, "");
      ASSERT_EQ(::truncate(path.c_str(), test.sparseSize), 0);
    }
    try {
      documents.openDocument(path);
      ADD_FAILURE() << "opened " << path;
    } catch (const DocumentError& error) {
      // The reason for a missing file is the system's own text for the failure, after a fixed
      // "cannot be read: ".
      EXPECT_EQ(std::string(error.what()), path + ": cannot be read: " + test.reason);
    }
  }
  EXPECT_EQ(documents.count(), 0);
}

// As nobody: a document only its owner may read, and a folder that refuses the save. The saved file stays
// as it was and nothing is left beside it.
TEST_F(HostDocumentsTest, ReadingOrSavingThatTheSystemRefusesSaysWhy) {
  // Only root can drop to nobody, and root itself is not stopped by permission bits, so without
  // root the test skips.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files that refuse nobody";
  // With mode 0755 nobody may enter and read the folder but not create files in it. This makes the
  // save, which needs a file beside the document, fail.
  ASSERT_EQ(::chmod(files.path().c_str(), 0755), 0);
  const std::string privateDocument = files.file("Private.ai");
  const std::string document = files.file("Poster.ai");
  writeBytes(privateDocument, "{\"formatVersion\": 1}\n");
  writeBytes(document, "{\"formatVersion\": 1}\n");
  // Private.ai is readable only by its owner, so opening it as nobody is refused.
  ASSERT_EQ(::chmod(privateDocument.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(document.c_str(), 0644), 0);
  const std::string said = home.file("said");
  // Home is opened to everyone so the child, running as nobody, can write its answers to said.
  ASSERT_EQ(::chmod(home.path().c_str(), 0777), 0);
  const std::optional<int> status = runAsNobody([&] {
    std::string lines;
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { documents.openDocument(privateDocument); },
             [&] {
               documents.openDocument(document);
               documents.setDictionaryEntry("k", EntryValue::makeBoolean(true));
               documents.saveDocument();
             }}) {
      try {
        attempt();
        lines += "done\n";
      } catch (const DocumentError& error) {
        lines += std::string(error.what()) + "\n";
      }
    }
    writeBytes(said, lines);
    return 0;
  });
  ASSERT_TRUE(status.has_value());
  // The child reports this status when it cannot become nobody, and the test then skips.
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(readBytes(said), privateDocument + ": cannot be read: Permission denied\n" + document +
                                 ": cannot be written: Permission denied\n");
  EXPECT_EQ(readBytes(document), "{\"formatVersion\": 1}\n");
  // Both files are still there, and nothing that the refused save began is left beside them.
  EXPECT_EQ(namesIn(files.path()), (Lines{"Poster.ai", "Private.ai"}));
}

TEST_F(HostDocumentsTest, AFailedSaveLeavesThePreviousFileAsItWas) {
  documents.newDocument();
  documents.setDictionaryEntry(kRecordKey, EntryValue::makeArray({EntryValue::makeBoolean(true),
                                                                  EntryValue::makeString("pw")}));
  const std::string path = files.file("Kept.ai");
  documents.saveDocumentAs(path);
  // The document is made readable and writable by its owner only, so the later successful save can
  // be checked for keeping that mode.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string saved = readBytes(path);

  // A dictionary key that is no text cannot be written; nor can a file whose temporary place is taken.
  documents.setDictionaryEntry("\xFF", EntryValue::makeBoolean(true));
  EXPECT_THROW(documents.saveDocument(), DocumentError);
  EXPECT_EQ(readBytes(path), saved);
  // A failed save keeps the document marked as changed.
  EXPECT_TRUE(documents.modified());
  documents.closeDocument();
  // Reopening drops the unwritable key from memory, so the next save can succeed.
  documents.openDocument(path);
  EXPECT_EQ(namesIn(files.path()), Lines{"Kept.ai"}) << "no half-written file left";

  documents.setDictionaryEntry("more", EntryValue::makeBoolean(false));
  documents.saveDocument();
  EXPECT_NE(readBytes(path), saved);
  // The replaced file keeps the owner-only mode the old one had, rather than a default mode.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
      << "a private document stays private";
}

// Links planted where a save could be made to write: at the name older saves used, and at a name of
// the pattern of this file's temporaries.
TEST_F(HostDocumentsTest, ASaveWritesNothingThroughALinkPlantedBesideTheDocument) {
  const std::string path = files.file("Linked.ai");
  documents.newDocument();
  documents.saveDocumentAs(path);
  TempFolder outside;
  const std::string target = outside.file("target");
  writeBytes(target, "not the document's");
  // One link uses the name with this process's id, the other the hidden temporary pattern. Both
  // point at a file outside the folder.
  const Lines planted = {"Linked.ai.saving-" + std::to_string(::getpid()), ".Linked.ai.saving-AbC123"};
  for (const std::string& name : planted) std::filesystem::create_symlink(target, files.file(name));

  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
    // false forces a named temporary for this pass. Afterwards unnamed temporaries are allowed
    // again for the tests that follow.
    fileio::testing::allowUnnamedTemporaries(!named);
    documents.setDictionaryEntry("named", EntryValue::makeBoolean(named));
    documents.saveDocument();
    fileio::testing::allowUnnamedTemporaries(true);
    EXPECT_EQ(readBytes(target), "not the document's");
    // symlink_status does not follow links, so the document must still be a regular file, not
    // replaced by one of the links.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    EXPECT_NE(readBytes(path).find("\"named\""), std::string::npos);
    Lines expected = planted;
    expected.push_back("Linked.ai");
    std::sort(expected.begin(), expected.end());
    // The planted links must still be there: the save removed nothing that was not its own and
    // left no temporary of its own.
    EXPECT_EQ(namesIn(files.path()), expected) << "a link is no temporary of this document's";
  }
}

// A save that fails part way, run in a child that has a write limit or a nearly full file system of
// its own: the document stays whole, nothing is left beside it, and the error says why.
class HostDocumentSaveFailure : public HostDocumentsTest {
 protected:
  // Exit statuses of the child, from 10 for kKept up to 15 for kCannotSetUp.
  enum Outcome { kKept = 10, kSavedAnyway, kChanged, kLeftSomething, kOtherReason, kCannotSetUp };

  // Saves a small document at folder/Doc.ai, then tries to save it with a large entry; the failure must
  // give reason.
  int saveTooMuch(const std::string& folder, const std::string& reason) {
    const std::string path = folder + "/Doc.ai";
    documents.newDocument();
    documents.saveDocumentAs(path);
    const std::string saved = readBytes(path);
    // 256 KiB of text is larger than both the 64 KiB write limit and the 128k file system, while
    // the empty document saved first fits in either.
    documents.setDictionaryEntry("big", EntryValue::makeString(std::string(256 * 1024, 'x')));
    try {
      documents.saveDocument();
      return kSavedAnyway;
    } catch (const DocumentError& error) {
      // Any other message, even for the same failure, counts as a wrong outcome.
      if (std::string(error.what()) != path + ": cannot be written: " + reason) return kOtherReason;
    }
    if (readBytes(path) != saved) return kChanged;
    // Checked in order: the save must fail with the given reason, the old bytes must stay, and the
    // folder must hold only Doc.ai.
    return namesIn(folder) == Lines{"Doc.ai"} ? kKept : kLeftSomething;
  }

  void expectKept(const std::function<int()>& body) {
    const std::optional<int> outcome = runInChild(body);
    // No value means the child did not exit on its own.
    ASSERT_TRUE(outcome.has_value()) << "the child was killed or hung";
    if (*outcome == kCannotSetUp) GTEST_SKIP() << "cannot be set up here";
    EXPECT_EQ(*outcome, kKept);
  }
};

TEST_F(HostDocumentSaveFailure, UnderAWriteLimit) {
  expectKept([&] {
    // With SIGXFSZ ignored, a write past the limit fails with "File too large" instead of ending
    // the child.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return int(kCannotSetUp);
    limit.rlim_cur = 64 * 1024;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return int(kCannotSetUp);
    return saveTooMuch(files.path(), "File too large");
  });
}

TEST_F(HostDocumentSaveFailure, OnAFullFileSystem) {
  expectKept([&] {
    const std::string mountPoint = files.file("small");
    std::filesystem::create_directory(mountPoint);
    // A mount of this child's own, gone with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k") != 0) {
      return int(kCannotSetUp);
    }
    return saveTooMuch(mountPoint, "No space left on device");
  });
}

// Run in a child, so that a read that waits for a writer fails the test instead of hanging it.
TEST_F(HostDocumentsTest, AFifoOrADeviceIsRefusedAtOnceAsNoDocument) {
  const std::string fifo = files.file("Pipe.ai");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO with no writer would block an open or read. /dev/zero never ends. Both must be refused
  // at once.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const std::optional<int> refused = runInChild([&] {
      try {
        documents.openDocument(path);
      } catch (const DocumentError& error) {
        // 0 means refused with "cannot be read", 1 means refused for another reason, and 2 means
        // opened.
        return std::string(error.what()).find("cannot be read") != std::string::npos ? 0 : 1;
      }
      return 2;
    });
    EXPECT_EQ(refused, std::optional<int>(0));
  }
}

// Saves killed while their temporary stands, unnamed and named, then one save that completes: nothing
// but the document is left beside it. A save still running keeps its temporary.
TEST_F(HostDocumentsTest, ACompleteSaveClearsWhatKilledSavesOfTheDocumentLeft) {
  const std::string path = files.file("Poster.ai");
  documents.newDocument();
  documents.saveDocumentAs(path);
  const auto save = [&] {
    documents.setDictionaryEntry("pass", EntryValue::makeBoolean(true));
    documents.saveDocument();
  };
  // Three killed saves, one with an unnamed temporary and two with named ones. Each leaves
  // whatever it had made beside the document.
  for (bool named : {false, true, true}) {
    StoppedSave killed;
    ASSERT_TRUE(killed.start(save, named));
    killed.kill();
  }
  {
    StoppedSave running;
    ASSERT_TRUE(running.start(save, true));
    documents.saveDocument();
    // The two names are the document and the running save's temporary. The killed saves' leftovers
    // are already cleared by this save.
    EXPECT_EQ(namesIn(files.path()).size(), 2u) << "the running save's temporary stays";
  }
  // Once the running save is gone with its block, the next save leaves the document alone in the
  // folder.
  documents.saveDocument();
  EXPECT_EQ(namesIn(files.path()), Lines{"Poster.ai"});
}

TEST_F(HostDocumentsTest, DocumentActionsSendTheNotifiersOfARealHostInItsOrder) {
  HostFixturePlugin plugin;
  const std::vector<const char*> types = {
      kAIDocumentNewNotifier,   kAIDocumentOpenedNotifier, kAIDocumentChangedNotifier, kAIDocumentClosedNotifier,
      kAIBeforeSaveNotifier,    kAIAfterSaveNotifier,      kAIBeforeSaveAsNotifier,    kAIAfterSaveAsNotifier};
  plugin.onMessage = [&](const std::string& call, SPMessageData* message) {
    // Registration happens only at startup. Each notifier is registered under its own type as its
    // name.
    if (call != kSPInterfaceCaller "/" kSPStartupSelector) return;
    auto* notifiers = plugin.acquire<AINotifierSuite>(kAINotifierSuite, kAINotifierSuiteVersion);
    for (const char* type : types) {
      AINotifierHandle handle = nullptr;
      notifiers->AddNotifier(message->self, type, type, &handle);
    }
  };
  plugin.loadInto(host);
  host.start();
  const std::string path = files.file("Order.ai");
  // What a notification finds: the documents open and whether the file is there yet.
  std::vector<std::string> seen;
  plugin.onMessage = [&](const std::string& call, SPMessageData*) {
    // The call reads "caller/selector: type". Cutting at the first ": " keeps the notifier type,
    // which can hold ": " of its own, as in the Save As commands.
    seen.push_back(call.substr(call.find(": ") + 2) + " count=" + std::to_string(documents.count()) +
                   (std::filesystem::exists(path) ? " file" : ""));
  };
  auto notifications = [&](const std::function<void()>& action) {
    seen.clear();
    action();
    return seen;
  };

  EXPECT_EQ(notifications([&] { documents.newDocument(); }),
            (Lines{"AI Document New Notifier count=1", "AI Document Changed Notifier count=1"}));
  EXPECT_EQ(notifications([&] { documents.saveDocumentAs(path); }),
            (Lines{"AI Command Notifier: Before Save As count=1", "AI Command Notifier: After Save As count=1 file"}));
  // The file is removed, so "file" on After Save shows that the plain save wrote it again and
  // Before Save ran while it was absent.
  std::filesystem::remove(path);
  EXPECT_EQ(notifications([&] { documents.saveDocument(); }),
            (Lines{"AI Command Notifier: Before Save count=1", "AI Command Notifier: After Save count=1 file"}));
  EXPECT_EQ(notifications([&] { documents.newDocument(); }),
            (Lines{"AI Document New Notifier count=2 file", "AI Document Changed Notifier count=2 file"}));
  // The second new document, at index 1, is already current, so switching to it sends nothing.
  EXPECT_EQ(notifications([&] { documents.switchTo(1); }), Lines{}) << "already current";
  EXPECT_EQ(notifications([&] { documents.switchTo(0); }), Lines{"AI Document Changed Notifier count=2 file"});
  EXPECT_EQ(notifications([&] { documents.openDocument(path); }), Lines{})
      << "an open file is not opened again; it is current already";
  // Closing Order.ai leaves Untitled-2 current, so a Changed notification follows the Closed one.
  EXPECT_EQ(notifications([&] { documents.closeDocument(); }),
            (Lines{"AI Document Closed Notifier count=1 file", "AI Document Changed Notifier count=1 file"}));
  EXPECT_EQ(documents.currentName(), "Untitled-2");
  // With no document left to become current, only Closed is sent.
  EXPECT_EQ(notifications([&] { documents.closeDocument(); }), Lines{"AI Document Closed Notifier count=0 file"});
  EXPECT_EQ(notifications([&] { documents.openDocument(path); }),
            (Lines{"AI Document Opened Notifier count=1 file", "AI Document Changed Notifier count=1 file"}));

  const Lines& transcript = host.transcript().lines();
  for (const std::string& line : Lines{"document new: Untitled-1", "file written: " + path, "document saved as: Order.ai",
                                  "document saved: Order.ai", "document closed: Order.ai", "document opened: Order.ai"}) {
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), line), transcript.end()) << line;
  }
  plugin.onMessage = [&](const std::string& call, SPMessageData*) {
    // The plug-in gives back its notifier suite at shutdown, so quitting reports no held suite.
    if (call == kSPInterfaceCaller "/" kSPShutdownSelector) plugin.release(kAINotifierSuite, kAINotifierSuiteVersion);
  };
  releaseSuites();
  host.quit();
  EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST_F(HostDocumentsTest, ActionsThatCannotBeDoneAreRefused) {
  // With no document open, save, close and adding a frame are all refused.
  EXPECT_THROW(documents.saveDocument(), DocumentError);
  EXPECT_THROW(documents.closeDocument(), DocumentError);
  EXPECT_THROW(documents.addTextFrame({{"DejaVu Sans", "x"}}), DocumentError);
  documents.newDocument();
  EXPECT_THROW(documents.saveDocument(), DocumentError) << "never saved: save-as first";
  // Only index 0 exists, so index 1 is refused.
  EXPECT_THROW(documents.switchTo(1), DocumentError);
  EXPECT_THROW(documents.saveDocumentAs(files.file("no/such/folder/x.ai")), DocumentError);
  EXPECT_EQ(documents.currentPath(), "") << "a failed save-as leaves the document where it was";
}

TEST_F(HostDocumentsTest, TheDocumentSuiteNamesFilesAndKeepsTheModifiedFlag) {
  AIFilePathRef file = newPath("");
  EXPECT_EQ(document->GetDocumentFileSpecification(file), kAINoDocumentError);
  // A non-null value is set first, so the check below shows GetDictionary clearing the output when
  // there is no document.
  AIDictionaryRef dict = reinterpret_cast<AIDictionaryRef>(&dict);
  EXPECT_EQ(document->GetDictionary(&dict), kAINoDocumentError);
  EXPECT_EQ(dict, nullptr);
  // A null dictionary counts as knowing no key, not as a misuse: the test ends with no problems.
  EXPECT_FALSE(dictionary->IsKnown(nullptr, dictionary->Key(kRecordKey)));

  documents.newDocument();
  documents.newDocument();
  AIUnicodeStringRef name = newString("");
  AIFilePathRef parent = newPath("");
  ASSERT_EQ(document->GetDocumentFileSpecification(file), kSPNoError);
  paths->GetFullPath(file, false, name);
  // Two new documents were made, so the current one is the second, and its path is just its
  // working name.
  EXPECT_EQ(utf8Of(name), "Untitled-2") << "an unsaved document gives its working name";
  paths->GetParent(file, parent);
  paths->GetFullPath(parent, false, name);
  EXPECT_EQ(utf8Of(name), "") << "and no folder";

  EXPECT_FALSE(documents.modified());
  // Marking through the suite shows up in the host's own flag.
  EXPECT_EQ(document->SetDocumentModified(true), kSPNoError);
  EXPECT_TRUE(documents.modified());
  const std::string path = files.file("Gr\xC3\xBC\xC3\x9F" "e/Plakat.ai");
  std::filesystem::create_directory(files.file("Gr\xC3\xBC\xC3\x9F" "e"));
  documents.saveDocumentAs(path);
  EXPECT_FALSE(documents.modified()) << "a save clears the flag";
  document->GetDocumentFileSpecification(file);
  paths->GetFullPath(file, false, name);
  EXPECT_EQ(utf8Of(name), path);

  // The list suite is acquired through suite(), so releaseSuites would give it back with the rest.
  const auto* list = suite<AIDocumentListSuite>(kAIDocumentListSuite, kAIDocumentListSuiteVersion);
  int32_t count = 0;
  AIDocumentHandle first = nullptr, current = nullptr;
  list->Count(&count);
  list->GetNthDocument(1, &first);
  list->GetCurrentDocument(&current);
  EXPECT_EQ(count, 2);
  // Position 1 is the second document, which the save-as above left current.
  EXPECT_EQ(first, current);
  for (AIUnicodeStringRef string : {name}) strings->Dispose(string);
  for (AIFilePathRef pathRef : {file, parent}) paths->Dispose(pathRef);
  EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST_F(HostDocumentsTest, FilePathPartsOfANonAsciiPath) {
  const std::string folder = "/tmp/\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9";
  AIFilePathRef file = newPath(folder + "/Plakat Gr\xC3\xB6\xC3\x9F" "e.v2.ai");
  AIFilePathRef parent = newPath("");
  AIUnicodeStringRef part = newString("");
  ASSERT_EQ(paths->GetParent(file, parent), kSPNoError);  // #23
  ASSERT_EQ(paths->GetFullPath(parent, false, part), kSPNoError);  // #20
  EXPECT_EQ(utf8Of(part), folder);
  ASSERT_EQ(paths->GetFileNameNoExt(file, part), kSPNoError);  // #18
  // Only the last extension is stripped, so ".v2" stays in the stem.
  EXPECT_EQ(utf8Of(part), "Plakat Gr\xC3\xB6\xC3\x9F" "e.v2");
  ASSERT_EQ(paths->GetFileName(file, false, part), kSPNoError);  // #17
  EXPECT_EQ(utf8Of(part), "Plakat Gr\xC3\xB6\xC3\x9F" "e.v2.ai");
  AIUnicodeStringRef name = newString("Plakat Gr\xC3\xB6\xC3\x9F" "e.v2_fonts.zip");
  ASSERT_EQ(paths->AddComponent(name, parent), kSPNoError);  // #9
  paths->GetFullPath(parent, false, part);
  EXPECT_EQ(utf8Of(part), folder + "/Plakat Gr\xC3\xB6\xC3\x9F" "e.v2_fonts.zip");

  const struct {
    const char* path;
    const char* parent;
    const char* name;
    const char* stem;
  } cases[] = {{"/a/b/", "/a", "b", "b"}, {"/x.ai", "/", "x.ai", "x"}, {"Untitled-1", "", "Untitled-1", "Untitled-1"},
               {"/a/.hidden", "/a", ".hidden", ".hidden"}};
  for (const auto& testCase : cases) {
    paths->SetFromUTF8(file, testCase.path);
    paths->GetParent(file, parent);
    paths->GetFullPath(parent, false, part);
    EXPECT_EQ(utf8Of(part), testCase.parent) << testCase.path;
    paths->GetFileName(file, false, part);
    EXPECT_EQ(utf8Of(part), testCase.name) << testCase.path;
    paths->GetFileNameNoExt(file, part);
    EXPECT_EQ(utf8Of(part), testCase.stem) << testCase.path;
  }
  EXPECT_EQ(paths->GetFileName(file, true, part), kSPBadParameterError);
  // The one refused call is also recorded as a problem naming the suite and the function.
  EXPECT_EQ(host.problems(), Lines{"AI File Path Suite GetFileName: displayName must be false"});
  strings->Dispose(part);
  strings->Dispose(name);
  paths->Dispose(file);
  paths->Dispose(parent);
}

TEST_F(HostDocumentsTest, UnicodeStringsCompareAppendAndGiveUtf8) {
  AIUnicodeStringRef a = newString("Arial");
  AIUnicodeStringRef b = newString("Arial Black");
  AIUnicodeStringRef accented = newString("\xC3\x89" "clair");  // É sorts after every ASCII letter
  int32_t order = 0;
  strings->Compare(a, b, &order);
  // A string that is a prefix of another sorts first.
  EXPECT_LT(order, 0);
  strings->Compare(b, a, &order);
  EXPECT_GT(order, 0);
  strings->Compare(b, accented, &order);
  // The accented string sorts after the ASCII one.
  EXPECT_LT(order, 0);
  strings->Compare(a, a, &order);
  EXPECT_EQ(order, 0);

  EXPECT_EQ(strings->Append(a, accented), kSPNoError);
  EXPECT_EQ(utf8Of(a), "Arial\xC3\x89" "clair");
  // Appending a string to itself must double it, not read it while it grows.
  EXPECT_EQ(strings->Append(a, a), kSPNoError) << "appending a string to itself";
  EXPECT_EQ(utf8Of(a), "Arial\xC3\x89" "clairArial\xC3\x89" "clair");
  int32_t length = 0;
  strings->Length(accented, &length);
  // The accented word is 6 code points but 7 bytes in UTF-8.
  EXPECT_EQ(length, 6) << "code points, not bytes";
  // With an explicit length, the NUL in the middle is kept as a character.
  EXPECT_EQ(strings->SetFromBytes(b, "ab\0cd", 5, kAIPlatformEncoding), kSPNoError);
  EXPECT_EQ(utf8Of(b), std::string("ab\0cd", 5));
  // Byte sequences that are not valid UTF-8 are each refused, and b keeps what it held.
  for (const char* invalid : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(strings->SetFromBytes(b, invalid, -1, kAIUTF8Encoding), kSPBadParameterError) << invalid;
  }
  EXPECT_EQ(utf8Of(b), std::string("ab\0cd", 5)) << "a failed set changes nothing";
  for (AIUnicodeStringRef string : {a, b, accented}) EXPECT_EQ(strings->Dispose(string), kSPNoError);
  EXPECT_TRUE(host.problems().empty());
  int32_t ignored = 0;
  // Using the disposed string is refused and recorded as a use after release.
  EXPECT_EQ(strings->Length(a, &ignored), kSPBadParameterError);
  EXPECT_EQ(host.problems(), Lines{"AI Unicode String Suite Length: Unicode string reference used after it was released"});
}

TEST_F(HostDocumentsTest, EntriesReadAsAnotherTypeFailAndAreStillTaken) {
  AIUnicodeStringRef out = newString("");
  const char* textOut = nullptr;
  AIBoolean flag = 0;
  int32_t size = 0;
  // Each mismatch returns kAIBadTypeError, yet the entry passed in is still consumed. The
  // held-references check at the end adds no problem.
  EXPECT_EQ(entry->ToBoolean(entry->FromString("true"), &flag), kAIBadTypeError);
  EXPECT_EQ(entry->ToString(entry->FromBoolean(true), &textOut), kAIBadTypeError);
  EXPECT_EQ(entry->ToBinary(entry->FromUnicodeString(out), nullptr, &size), kAIBadTypeError);
  EXPECT_EQ(entry->AsUnicodeString(entry->FromString("text"), out), kAIBadTypeError);
  EXPECT_EQ(entry->ToBoolean(nullptr, &flag), kSPBadParameterError) << "a missing entry converts to nothing";

  const char bytes[] = "0123456789";
  // A null buffer asks only for the size.
  EXPECT_EQ(entry->ToBinary(entry->FromBinary(bytes, 10), nullptr, &size), kSPNoError);
  EXPECT_EQ(size, 10);
  char buffer[4] = {};
  size = 4;
  // With a 4-byte buffer the copy stops at 4 bytes and size reports what was copied.
  EXPECT_EQ(entry->ToBinary(entry->FromBinary(bytes, 10), buffer, &size), kSPNoError);
  EXPECT_EQ(std::string(buffer, size), "0123");
  // A negative length gives no entry at all.
  EXPECT_EQ(entry->FromBinary(bytes, -1), nullptr);

  AIEntryRef taken = entry->FromBoolean(false);
  EXPECT_EQ(entry->ToBoolean(taken, &flag), kSPNoError);
  // The first conversion consumed taken, so using it again is a use after release.
  EXPECT_EQ(entry->ToBoolean(taken, &flag), kSPBadParameterError) << "the converter took the reference";
  EXPECT_EQ(host.problems(), Lines{"AI Entry Suite ToBoolean: entry reference used after it was released"});
  strings->Dispose(out);
  documents.checkHeldReferences();
  // Only the problem from the reuse above is recorded, so every converted entry was given back.
  EXPECT_EQ(host.problems().size(), 1u) << "every converted entry was given back";
}

TEST_F(HostDocumentsTest, TheStoredArrayItselfIsHandedOutAndCounted) {
  documents.newDocument();
  documents.setDictionaryEntry(kRecordKey, EntryValue::makeArray({EntryValue::makeBoolean(true),
                                                                  EntryValue::makeString("pw"),
                                                                  EntryValue::makeString("third")}));
  AIDictionaryRef dict = nullptr;
  AIArrayRef first = recordArray(&dict);
  AIDictionaryRef dictAgain = nullptr;
  AIArrayRef second = recordArray(&dictAgain);
  ASSERT_NE(first, nullptr);
  // Both calls hand out the very array stored in the dictionary, so changes through either
  // reference show in the document.
  EXPECT_EQ(first, second) << "the stored array itself";
  EXPECT_EQ(array->Size(first), 3);
  // Entries are deleted from the back, so the indexes of those still to be deleted do not shift.
  for (int32_t i = array->Size(first) - 1; i >= 0; --i) EXPECT_EQ(array->DeleteEntry(first, i), kSPNoError);
  EXPECT_EQ(array->AppendEntry(second, entry->FromBoolean(false)), kSPNoError);
  EXPECT_EQ(documents.dictionaryEntry(kRecordKey), EntryValue::makeArray({EntryValue::makeBoolean(false)}));
  EXPECT_EQ(array->Get(first, 1), nullptr);
  // An index out of range is refused with an error code but is not recorded as a problem; the list
  // stays empty below.
  EXPECT_EQ(array->DeleteEntry(first, 5), kSPBadParameterError);

  // Each Release returns the references still held to that object: two were handed out, so 1 and
  // then 0.
  EXPECT_EQ(array->Release(first), 1);
  EXPECT_EQ(array->Release(second), 0);
  EXPECT_EQ(dictionary->Release(dict), 1);
  EXPECT_EQ(dictionary->Release(dictAgain), 0);
  EXPECT_TRUE(host.problems().empty());

  // A key holding something else is no array.
  documents.setDictionaryEntry("text", EntryValue::makeString("x"));
  document->GetDictionary(&dict);
  // A non-null value is set first, to show the output is cleared when the key holds something
  // other than an array.
  AIArrayRef none = reinterpret_cast<AIArrayRef>(&none);
  EXPECT_EQ(dictionary->GetArrayEntry(dict, dictionary->Key("text"), &none), kAIBadTypeError);
  EXPECT_EQ(none, nullptr);
  // An absent key gives kAINotFoundError, while a key of the wrong type gives kAIBadTypeError.
  EXPECT_EQ(dictionary->GetArrayEntry(dict, dictionary->Key("absent"), &none), kAINotFoundError);
  dictionary->Release(dict);
}

TEST_F(HostDocumentsTest, EntriesTakenFromAnArrayAreHeldUntilReleasedOrAppended) {
  documents.newDocument();
  documents.setDictionaryEntry(kRecordKey, EntryValue::makeArray({EntryValue::makeBoolean(true),
                                                                  EntryValue::makeString("pw")}));
  AIDictionaryRef dict = nullptr;
  AIArrayRef record = recordArray(&dict);
  AIEntryRef flag = array->Get(record, 0);
  AIEntryRef password = array->Get(record, 1);
  for (int32_t i = array->Size(record) - 1; i >= 0; --i) array->DeleteEntry(record, i);
  array->Release(record);
  dictionary->Release(dict);
  // The two entries taken with Get were neither released nor appended, so they are reported as
  // held when the check runs.
  documents.checkHeldReferences();
  EXPECT_EQ(host.problems(), Lines{"2 entry references still held by the plug-in after the message ended"});

  // Held entries outlive their removal from the array and go back unchanged.
  record = recordArray(&dict);
  // Appending the held entry gives it to the array, so it needs no release of its own.
  EXPECT_EQ(array->AppendEntry(record, password), kSPNoError);
  EXPECT_EQ(entry->Release(flag), 0);
  EXPECT_EQ(documents.dictionaryEntry(kRecordKey), EntryValue::makeArray({EntryValue::makeString("pw")}));
  AIEntryRef again = array->Get(record, 0);
  AIEntryRef twice = array->Get(record, 0);
  // Two Gets of one entry give two references. They are released down to 0, and a third release is
  // a use after release.
  EXPECT_EQ(entry->Release(again), 1);
  EXPECT_EQ(entry->Release(twice), 0);
  EXPECT_EQ(entry->Release(twice), 0);
  // Releasing null returns 0 and records nothing.
  EXPECT_EQ(entry->Release(nullptr), 0);
  array->Release(record);
  dictionary->Release(dict);
  documents.checkHeldReferences();
  // The two held entries were given back before this check, so the earlier report is not repeated.
  EXPECT_EQ(host.problems(), (Lines{"2 entry references still held by the plug-in after the message ended",
                                    "AI Entry Suite Release: entry reference used after it was released"}));
}

TEST_F(HostDocumentsTest, MisusedReferencesAreRecordedNotFollowed) {
  documents.newDocument();
  AIArrayRef created = nullptr;
  array->CreateArray(&created);
  // Release returns 0 and ends the reference. Every later use of created is recorded and has no
  // effect.
  EXPECT_EQ(array->Release(created), 0);
  EXPECT_EQ(array->Size(created), 0);
  EXPECT_EQ(array->AppendEntry(created, entry->FromBoolean(true)), kSPBadParameterError);
  EXPECT_EQ(array->Release(created), 0);
  int notAnObject = 0;
  // A pointer the registry never handed out is reported as unknown.
  EXPECT_EQ(array->Size(reinterpret_cast<AIArrayRef>(&notAnObject)), 0);
  AIDictionaryRef dict = nullptr;
  document->GetDictionary(&dict);
  // A live dictionary reference passed where an array is expected is told apart by its kind.
  EXPECT_EQ(array->Size(reinterpret_cast<AIArrayRef>(dict)), 0);
  dictionary->Release(dict);
  // dict was released on the line above, so this is a use after release.
  EXPECT_FALSE(dictionary->IsKnown(dict, dictionary->Key(kRecordKey)));
  EXPECT_EQ(host.problems(), (Lines{"AI Array Suite Size: array reference used after it was released",
                                    "AI Array Suite AppendEntry: array reference used after it was released",
                                    "AI Array Suite Release: array reference used after it was released",
                                    "AI Array Suite Size: unknown array reference",
                                    "AI Array Suite Size: dictionary reference passed as array reference",
                                    "AI Dictionary Suite IsKnown: dictionary reference used after it was released"}));
  documents.checkHeldReferences();
  // Still six problems: the entry given to the failed append was not left held.
  EXPECT_EQ(host.problems().size(), 6u) << "the appended entry was taken although the append failed";
}

// A record given back is used again for the next object; the references to the object it held stay
// told apart from those to the new one, for every misuse.
TEST_F(HostDocumentsTest, AReferenceKeptPastItsReleaseIsNeverTakenForTheObjectAfterIt) {
  documents.newDocument();
  AIArrayRef released = nullptr;
  array->CreateArray(&released);
  EXPECT_EQ(array->Release(released), 0);
  const size_t records = documents.state().objects.records();
  AIArrayRef next = nullptr;
  array->CreateArray(&next);
  // The released array's record is reused for the next one. next still differs from released, so
  // the two references stay distinct.
  EXPECT_EQ(documents.state().objects.records(), records) << "the released array's record holds the next one";
  EXPECT_NE(next, released);
  EXPECT_EQ(array->AppendEntry(next, entry->FromBoolean(true)), kSPNoError);

  EXPECT_EQ(array->Size(released), 0);
  // The released reference still carries the kind it named, so using it as a dictionary is
  // reported as a kind mismatch.
  EXPECT_FALSE(dictionary->IsKnown(reinterpret_cast<AIDictionaryRef>(released), dictionary->Key(kRecordKey)));
  EXPECT_EQ(array->Release(released), 0);
  EXPECT_EQ(host.problems(), (Lines{"AI Array Suite Size: array reference used after it was released",
                                    "AI Dictionary Suite IsKnown: array reference passed as dictionary reference",
                                    "AI Array Suite Release: array reference used after it was released"}));
  // None of the misuses through released reached the new array.
  EXPECT_EQ(array->Size(next), 1) << "the misuse left the next array alone";
  EXPECT_EQ(array->Release(next), 0);
  documents.checkHeldReferences();
  EXPECT_EQ(host.problems().size(), 3u);
}

TEST_F(HostDocumentsTest, ArtOfAClosedDocumentStaysGoneWhenAnotherDocumentsArtTakesItsPlace) {
  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "closed"}});
  const AIArtHandle* art = nullptr;
  int32_t count = 0;
  matching->GetMatchingArt(kAITextFrameArt, &art, &count);
  ASSERT_EQ(count, 1);
  const AIArtHandle closed = art[0];
  documents.closeDocument();
  const size_t records = documents.state().objects.records();

  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "open"}});
  matching->GetMatchingArt(kAITextFrameArt, &art, &count);
  ASSERT_EQ(count, 1);
  // The new frame takes over the closed frame's record, yet the old handle does not reach it.
  EXPECT_EQ(documents.state().objects.records(), records) << "the closed frame's record holds the new one";
  ATETextRangeRef range = nullptr;
  EXPECT_EQ(frames->GetATETextRange(closed, &range), kSPBadParameterError);
  EXPECT_EQ(range, nullptr);
  EXPECT_EQ(host.problems(), Lines{"AI Text Frame Suite GetATETextRange: art of a closed document used"});
  ASSERT_EQ(frames->GetATETextRange(art[0], &range), kSPNoError);
  const char* contents = nullptr;
  text->GetContents(range, &contents);
  EXPECT_STREQ(contents, "open");
  text->ReleaseTextRange(range);
  EXPECT_EQ(host.problems().size(), 1u);
}

// What the host keeps for the references it handed out follows what the plug-in holds, not all it was
// ever given: a walk over every run leaves the frames and their fonts, however many runs there were.
TEST_F(HostDocumentsTest, AWalkOverManyRunsLeavesOnlyTheFramesAndTheirFontsRegistered) {
  const char* faces[] = {"DejaVu Sans", "DejaVu Sans Bold", "DejaVu Serif", "DejaVu Sans Mono"};
  const size_t frameCount = 100;
  const size_t runsPerFrame = 100;
  documents.newDocument();
  for (size_t frame = 0; frame < frameCount; ++frame) {
    std::vector<aihost::TextRunSpec> runs;
    // The faces cycle through the runs of each frame, so neighbouring runs never share a font and
    // none merge. That makes 100 x 100 = 10000 runs.
    for (size_t run = 0; run < runsPerFrame; ++run) runs.push_back({faces[run % 4], "run " + std::to_string(run)});
    documents.addTextFrame(runs);
  }
  EXPECT_EQ(runFonts().size(), frameCount * runsPerFrame);
  const aihost::HostObjects& objects = documents.state().objects;
  // 100 frames plus one key per face gives 104 registered objects, however many runs were walked.
  EXPECT_EQ(objects.registered(), frameCount + 4) << "the frames' art and the fonts' keys";
  // The walk's range, run, features and font are released as it goes, so their records are reused
  // and at most 4 more stay beside the 104.
  EXPECT_LE(objects.records(), frameCount + 4 + 4) << "and the range, run, features and font of the walk";
  documents.checkHeldReferences();
  EXPECT_TRUE(host.problems().empty());
}

// References name the registry that made them: another's, even one to a record this one uses, is unknown.
TEST_F(HostDocumentsTest, AReferenceOfAnotherRegistryIsUnknown) {
  aihost::HostObjects mine(host);
  aihost::HostObjects theirs(host);
  // Two registries of one host each hand out their own reference.
  void* own = mine.handOut(std::make_shared<aihost::ArrayObject>(), aihost::ObjectKind::Array);
  void* foreign = theirs.handOut(std::make_shared<aihost::ArrayObject>(), aihost::ObjectKind::Array);
  EXPECT_NE(own, foreign);
  EXPECT_NE(mine.use<aihost::ArrayObject>(own, aihost::ObjectKind::Array, "Size"), nullptr);
  EXPECT_EQ(mine.use<aihost::ArrayObject>(foreign, aihost::ObjectKind::Array, "Size"), nullptr);
  // The third argument of use names the call in the problem line.
  EXPECT_EQ(host.problems(), Lines{"Size: unknown array reference"});
}

// A record holds one object after another, each under a new generation of its references; one that has
// used up its generations is put aside, so that no reference it gave out ever names a later object.
TEST_F(HostDocumentsTest, ARecordThatHasUsedUpItsGenerationsIsNotUsedAgain) {
  aihost::HostObjects objects(host);
  const auto kind = aihost::ObjectKind::Array;
  auto array = std::make_shared<aihost::ArrayObject>();
  void* first = objects.handOut(array, kind);
  void* last = first;
  // Together with first, the record holds the array under kGenerations references in all, each
  // released before the next.
  for (uint32_t generation = 1; generation < aihost::HostObjects::kGenerations; ++generation) {
    objects.release(last, kind, "Release");
    last = objects.handOut(array, kind);
  }
  objects.release(last, kind, "Release");
  // The worn-out record is set aside rather than reused, so the next handOut makes a second
  // record.
  EXPECT_EQ(objects.records(), 1u);
  void* next = objects.handOut(array, kind);
  EXPECT_EQ(objects.records(), 2u);
  EXPECT_NE(next, first);
  // The new reference reaches the array while the old ones stay refused.
  EXPECT_EQ(objects.use<aihost::ArrayObject>(next, kind, "Size"), array.get());
  EXPECT_TRUE(host.problems().empty());
  EXPECT_EQ(objects.use<aihost::ArrayObject>(first, kind, "First"), nullptr);
  EXPECT_EQ(objects.use<aihost::ArrayObject>(last, kind, "Last"), nullptr);
  EXPECT_EQ(host.problems(), (Lines{"First: array reference used after it was released",
                                    "Last: array reference used after it was released"}));
}

TEST_F(HostDocumentsTest, ReferencesKeptPastTheEndOfAMessageAreReported) {
  HostFixturePlugin plugin;
  AIDictionaryRef kept = nullptr;
  AIArrayRef keptArray = nullptr;
  plugin.onMessage = [&](const std::string& call, SPMessageData* message) {
    if (call == kSPInterfaceCaller "/" kSPStartupSelector) {
      AINotifierHandle handle = nullptr;
      plugin.acquire<AINotifierSuite>(kAINotifierSuite, kAINotifierSuiteVersion)
          ->AddNotifier(message->self, "new", kAIDocumentNewNotifier, &handle);
    } else if (call == kCallerAINotify "/" kSelectorAINotify ": " kAIDocumentNewNotifier) {
      // These references are taken inside the notification and kept past it. SetArrayEntry does
      // not take keptArray.
      document->GetDictionary(&kept);
      array->CreateArray(&keptArray);
      dictionary->SetArrayEntry(kept, dictionary->Key(kRecordKey), keptArray);
      // The check runs inside the message, which is not over yet, so nothing is reported.
      documents.checkHeldReferences();  // still inside the message: nothing to say yet
    }
  };
  plugin.loadInto(host);
  host.start();
  documents.newDocument();
  // The report comes once the notification message has returned, before newDocument returns.
  EXPECT_EQ(host.problems(), (Lines{"1 dictionary reference still held by the plug-in after the message ended",
                                    "1 array reference still held by the plug-in after the message ended"}));
  documents.checkHeldReferences();
  EXPECT_EQ(host.problems().size(), 2u) << "each leak once";
  dictionary->Release(kept);
  array->Release(keptArray);
  plugin.onMessage = [&](const std::string& call, SPMessageData*) {
    if (call == kSPInterfaceCaller "/" kSPShutdownSelector) plugin.release(kAINotifierSuite, kAINotifierSuiteVersion);
  };
  releaseSuites();
  host.quit();
  // Releasing after the report and quitting add no further problems.
  EXPECT_EQ(host.problems().size(), 2u);
}

TEST_F(HostDocumentsTest, FontconfigResolvesInstalledFontsByFullNameOrFamilyAndStyle) {
  const struct {
    const char* name;
    const char* file;
    const char* displayName;
  } cases[] = {{"DejaVu Sans", "DejaVuSans.ttf", "DejaVu Sans"},
               {"DejaVu Sans Bold", "DejaVuSans-Bold.ttf", "DejaVu Sans Bold"},
               {"DejaVu Sans Book", "DejaVuSans.ttf", "DejaVu Sans"},
               {"DejaVu Serif Condensed Bold", "DejaVuSerifCondensed-Bold.ttf", "DejaVu Serif Condensed Bold"}};
  for (const auto& testCase : cases) {
    const aihost::FontDescription font = documents.font(testCase.name);
    ASSERT_EQ(font.files.size(), 1u) << testCase.name;
    EXPECT_EQ(std::filesystem::path(font.files[0]).filename(), testCase.file) << testCase.name;
    EXPECT_TRUE(std::filesystem::exists(font.files[0]));
    EXPECT_TRUE(font.activated);
    EXPECT_EQ(font.displayName, testCase.displayName);
  }
  // A font that is not installed has no files, is not activated, and keeps the requested name as
  // its display name.
  const aihost::FontDescription missing = documents.font("Myriad Pro Regular");
  EXPECT_TRUE(missing.files.empty());
  EXPECT_FALSE(missing.activated);
  EXPECT_EQ(missing.displayName, "Myriad Pro Regular");
}

TEST_F(HostDocumentsTest, FontsOfRunsAsTheFontSuiteReportsThem) {
  documents.newDocument();
  const std::string folder = files.file("Schriften \xC3\xA4\xC3\xB6");
  for (const char* sub : {"", "/one", "/two"}) std::filesystem::create_directory(folder + sub);
  // The document's own font files lie in its folder.
  documents.saveDocumentAs(folder + "/Fonts.ai");
  for (const char* file : {"/Type1.pfb", "/Type1.pfm", "/one/Shared.otf", "/two/Shared.otf",
                           "/Gr\xC3\xBC\xC3\x9F" "e.ttf", "/Off.ttf"}) {
    writeBytes(folder + file, "font bytes");
  }
  // With no activation flag and no display name given, a defined font is activated and shows its
  // own name, as "Gone" does below.
  documents.defineFont("Type One", {folder + "/Type1.pfb", folder + "/Type1.pfm"}, true, "Type One Regular");
  documents.defineFont("Gone", {folder + "/Gone.ttf"});
  // Defined with no files, the font is reported as not activated.
  documents.defineFont("Empty", {});
  documents.defineFont("Shared A", {folder + "/one/Shared.otf"});
  documents.defineFont("Shared B", {folder + "/two/Shared.otf"});
  documents.defineFont("Gr\xC3\xBC\xC3\x9F" "e", {folder + "/Gr\xC3\xBC\xC3\x9F" "e.ttf"});
  documents.defineFont("Off", {folder + "/Off.ttf"}, false);
  const char* names[] = {"Type One", "Gone",  "Empty", "Shared A", "Shared B", "Gr\xC3\xBC\xC3\x9F" "e",
                         "Off",      "DejaVu Sans Bold", "Not Installed"};
  // Each name gets a frame of one run, so the keys from runFonts come in the order of names.
  for (const char* name : names) documents.addTextFrame({{name, "Text"}});

  const std::vector<AIFontKey> keys = runFonts();
  ASSERT_EQ(keys.size(), 9u);
  const struct {
    bool activated;
    std::vector<std::string> files;
    std::string displayName;
  } expected[] = {
      {true, {folder + "/Type1.pfb", folder + "/Type1.pfm"}, "Type One Regular"},
      {true, {folder + "/Gone.ttf"}, "Gone"},  // the host names the file; copying it will fail
      {false, {}, "Empty"},
      {true, {folder + "/one/Shared.otf"}, "Shared A"},
      {true, {folder + "/two/Shared.otf"}, "Shared B"},
      {true, {folder + "/Gr\xC3\xBC\xC3\x9F" "e.ttf"}, "Gr\xC3\xBC\xC3\x9F" "e"},
      {false, {folder + "/Off.ttf"}, "Off"},
      {true, {documents.font("DejaVu Sans Bold").files}, "DejaVu Sans Bold"},
      {false, {}, "Not Installed"},
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    const FontFacts facts = factsOf(keys[i]);
    EXPECT_EQ(facts.files, expected[i].files) << names[i];
    EXPECT_EQ(facts.count, static_cast<int32_t>(expected[i].files.size())) << names[i];
    EXPECT_EQ(facts.countResult == kSPNoError, expected[i].activated) << names[i];
    EXPECT_EQ(facts.notActivated == 0, expected[i].activated) << names[i];
    EXPECT_EQ(facts.displayName, expected[i].displayName) << names[i];
  }
  AIUnicodeStringRef name = newString("");
  // Any value other than 0 for the last argument is refused and recorded.
  EXPECT_EQ(fonts->GetFontDisplayName(keys[0], name, 1), kSPBadParameterError);
  strings->Dispose(name);
  EXPECT_EQ(host.problems(), Lines{"AI Font Suite GetFontDisplayName: native must be 0"});
  documents.checkHeldReferences();
  EXPECT_EQ(host.problems().size(), 1u) << "the walk gave every text reference back";
}

TEST_F(HostDocumentsTest, AFontsTechnologyIsReadOffItsFirstFilesExtension) {
  const struct {
    const char* file;
    int32_t technology;
  } cases[] = {{"/f/A.ttf", 0},   {"/f/A.TTC", 0},      {"/f/A.otf", 1},   {"/f/a.b/A.Pfb", 2}, {"/f/A.pfm", 2},
               {"/f/A.pfa", 2},   {"/f/A.afm", 2},      {"/f/A.woff", -1}, {"/f/A", -1},        {"/f/.ttf", -1},
               {"/f.ttf/A", -1},  {"/f/A.ttf.bak", -1}, {"/f/A.", -1},     {"A.otf", 1}};
  documents.newDocument();
  for (const auto& testCase : cases) {
    // Each path is used as the font's name as well as its only file.
    documents.defineFont(testCase.file, {testCase.file});
    documents.addTextFrame({{testCase.file, "x"}});
  }
  const std::vector<AIFontKey> keys = runFonts();
  ASSERT_EQ(keys.size(), std::size(cases));
  for (size_t i = 0; i < keys.size(); ++i) {
    AIFontInfo info{};
    EXPECT_EQ(fonts->GetFontInfo(keys[i], &info), kSPNoError);
    EXPECT_EQ(info.technology, cases[i].technology) << cases[i].file;
  }
}

TEST_F(HostDocumentsTest, RunsOfOneFontMergeAndMixedRangesShareNoFont) {
  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "Hello "}, {"DejaVu Sans", "world"}, {"DejaVu Serif", ""},
                          {"DejaVu Sans Bold", "!"}});
  const AIArtHandle* art = nullptr;
  int32_t count = 0;
  matching->GetMatchingArt(kAITextFrameArt, &art, &count);
  ASSERT_EQ(count, 1);
  int32_t others = -1;
  const AIArtHandle* none = nullptr;
  // A type next to the text frame type matches nothing, which is reported as zero art with no
  // error.
  EXPECT_EQ(matching->GetMatchingArt(kAITextFrameArt + 1, &none, &others), kSPNoError);
  EXPECT_EQ(others, 0);
  matching->GetMatchingArt(kAITextFrameArt, &art, &count);

  ATETextRangeRef range = nullptr;
  frames->GetATETextRange(art[0], &range);
  const char* contents = nullptr;
  text->GetContents(range, &contents);
  EXPECT_STREQ(contents, "Hello world!");
  int32_t runs = 0, charFonts = 0;
  text->CountRuns(range, &runs);
  text->CountCharFonts(range, &charFonts);
  // "Hello " and "world" share a font and merge. The empty Serif run adds no text, which leaves
  // the merged run and the Bold one.
  EXPECT_EQ(runs, 2) << "one run per stretch of one font; empty runs are no text";
  EXPECT_EQ(charFonts, 2);
  ATECharFeaturesRef features = nullptr;
  ATEFontRef font = nullptr;
  AIBoolean assigned = 1;
  text->GetCharFeatures(range, &features);
  text->GetFont(features, &font, &assigned);
  EXPECT_FALSE(assigned) << "two fonts in the range: the features set none";
  EXPECT_EQ(font, nullptr);
  ATETextRangeRef run = nullptr;
  // Only runs 0 and 1 exist.
  EXPECT_EQ(text->GetRun(range, 2, &run), kSPBadParameterError);
  text->ReleaseCharFeatures(features);
  text->ReleaseTextRange(range);

  // Art of a closed document is gone.
  documents.closeDocument();
  // The handle from the closed document is refused and recorded, not followed.
  EXPECT_EQ(frames->GetATETextRange(art[0], &range), kSPBadParameterError);
  EXPECT_EQ(host.problems(), Lines{"AI Text Frame Suite GetATETextRange: art of a closed document used"});
  EXPECT_EQ(matching->GetMatchingArt(kAITextFrameArt, &art, &count), kSPNoError);
  EXPECT_EQ(count, 0);
}

TEST_F(HostDocumentsTest, FontsNamedByTheDocumentAreFoundBesideItAndKeptRelative) {
  const std::string folder = files.file("doc");
  std::filesystem::create_directories(folder + "/fonts");
  writeBytes(folder + "/fonts/Local.otf", "font bytes");
  writeBytes(folder + "/Local.ai", R"({"formatVersion": 1,
    "fonts": [{"name": "Local", "files": ["fonts/Local.otf"], "displayName": "Local Regular", "activated": false}],
    "textFrames": [{"runs": [{"font": "Local", "text": "A"}, {"font": "DejaVu Sans", "text": "B"}]}]})");
  // The font file is named relative to the document's folder and is found there.
  documents.openDocument(folder + "/Local.ai");
  const aihost::FontDescription local = documents.font("Local");
  EXPECT_EQ(local.files, Lines{folder + "/fonts/Local.otf"});
  EXPECT_EQ(local.displayName, "Local Regular");
  EXPECT_FALSE(local.activated);

  std::filesystem::create_directory(files.file("moved"));
  documents.saveDocumentAs(files.file("moved/Local.ai"));
  const std::string saved = readBytes(files.file("moved/Local.ai"));
  // Saved elsewhere, the path is rewritten relative to the new folder, so it still reaches the
  // same file.
  EXPECT_NE(saved.find("\"../doc/fonts/Local.otf\""), std::string::npos) << saved;
  documents.closeDocument();
  documents.openDocument(files.file("moved/Local.ai"));
  EXPECT_EQ(documents.font("Local").files, Lines{folder + "/fonts/Local.otf"});
  // The activation flag read from the file also survives the move.
  EXPECT_FALSE(documents.font("Local").activated);
  // The reopened frame still has its two runs of different fonts.
  EXPECT_EQ(runFonts().size(), 2u);
}

TEST_F(HostDocumentsTest, EveryFunctionTheArchiveCallsIsServedAtItsPosition) {
  const auto* unicode = strings;
  const struct {
    const char* what;
    const void* table;
    size_t offset;
    size_t position;
  } slots[] = {
      {"Document GetDocumentFileSpecification", document, offsetof(AIDocumentSuite, GetDocumentFileSpecification), 0},
      {"Document SetDocumentModified", document, offsetof(AIDocumentSuite, SetDocumentModified), 14},
      {"Document GetDictionary", document, offsetof(AIDocumentSuite, GetDictionary), 29},
      {"Dictionary Release", dictionary, offsetof(AIDictionarySuite, Release), 3},
      {"Dictionary Key", dictionary, offsetof(AIDictionarySuite, Key), 8},
      {"Dictionary IsKnown", dictionary, offsetof(AIDictionarySuite, IsKnown), 10},
      {"Dictionary GetArrayEntry", dictionary, offsetof(AIDictionarySuite, GetArrayEntry), 40},
      {"Dictionary SetArrayEntry", dictionary, offsetof(AIDictionarySuite, SetArrayEntry), 41},
      {"Array CreateArray", array, offsetof(AIArraySuite, CreateArray), 0},
      {"Array Release", array, offsetof(AIArraySuite, Release), 2},
      {"Array Size", array, offsetof(AIArraySuite, Size), 5},
      {"Array DeleteEntry", array, offsetof(AIArraySuite, DeleteEntry), 6},
      {"Array Get", array, offsetof(AIArraySuite, Get), 20},
      {"Array AppendEntry", array, offsetof(AIArraySuite, AppendEntry), 38},
      {"Entry Release", entry, offsetof(AIEntrySuite, Release), 1},
      {"Entry ToBoolean", entry, offsetof(AIEntrySuite, ToBoolean), 3},
      {"Entry FromBoolean", entry, offsetof(AIEntrySuite, FromBoolean), 4},
      {"Entry ToString", entry, offsetof(AIEntrySuite, ToString), 13},
      {"Entry FromString", entry, offsetof(AIEntrySuite, FromString), 14},
      {"Entry ToBinary", entry, offsetof(AIEntrySuite, ToBinary), 20},
      {"Entry FromBinary", entry, offsetof(AIEntrySuite, FromBinary), 21},
      {"Entry AsUnicodeString", entry, offsetof(AIEntrySuite, AsUnicodeString), 53},
      {"Entry FromUnicodeString", entry, offsetof(AIEntrySuite, FromUnicodeString), 54},
      {"Font GetFontInfo", fonts, offsetof(AIFontSuite, GetFontInfo), 13},
      {"Font FontFromATEFont", fonts, offsetof(AIFontSuite, FontFromATEFont), 27},
      {"Font CountFontFiles", fonts, offsetof(AIFontSuite, CountFontFiles), 53},
      {"Font GetFontFilePath", fonts, offsetof(AIFontSuite, GetFontFilePath), 54},
      {"Font GetFontDisplayName", fonts, offsetof(AIFontSuite, GetFontDisplayName), 57},
      {"File Path AddComponent", paths, offsetof(AIFilePathSuite, AddComponent), 9},
      {"File Path GetFileName", paths, offsetof(AIFilePathSuite, GetFileName), 17},
      {"File Path GetFileNameNoExt", paths, offsetof(AIFilePathSuite, GetFileNameNoExt), 18},
      {"File Path GetFullPath", paths, offsetof(AIFilePathSuite, GetFullPath), 20},
      {"File Path GetParent", paths, offsetof(AIFilePathSuite, GetParent), 23},
      {"Unicode String Append", unicode, offsetof(AIUnicodeStringSuite, Append), 4},
      {"User UpdateProgress", user, offsetof(AIUserSuite, UpdateProgress), 1},
      {"User SetProgressText", user, offsetof(AIUserSuite, SetProgressText), 3},
      {"User CloseProgress", user, offsetof(AIUserSuite, CloseProgress), 4},
      {"User YesNoAlert", user, offsetof(AIUserSuite, YesNoAlert), 41},
      {"User MessageAlert", user, offsetof(AIUserSuite, MessageAlert), 42},
      {"User ErrorAlert", user, offsetof(AIUserSuite, ErrorAlert), 46},
  };
  for (const auto& slot : slots) {
    // Tables are arrays of function pointers, so a member's offset must equal its position times
    // the size of one pointer.
    EXPECT_EQ(slot.offset, slot.position * sizeof(void (*)())) << slot.what;
    void (*function)() = nullptr;
    std::memcpy(&function, static_cast<const char*>(slot.table) + slot.offset, sizeof function);
    EXPECT_NE(function, nullptr) << slot.what << " is not served";
  }
  // This fixes the byte offset that factsOf reads the flag from.
  EXPECT_EQ(offsetof(AIFontInfo, notActivated), 32u);
}

TEST_F(HostDocumentsTest, TheUserSuiteShowsProgressCompactlyAndAsksTheUser) {
  AIUnicodeStringRef progressText = newString("Copying Font Files...");
  user->SetProgressText(progressText);
  // The values of one progress session are kept together and end with its close.
  user->UpdateProgress(0, 2);
  user->UpdateProgress(1, 2);
  user->CloseProgress();
  user->SetProgressText(progressText);
  user->CloseProgress();
  // A close with no progress shown adds nothing, so two sessions are recorded.
  user->CloseProgress();
  ASSERT_EQ(documents.progressShown().size(), 2u);
  EXPECT_EQ(documents.progressShown()[0].values, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}}));
  EXPECT_TRUE(documents.progressShown()[1].closed);

  // Answers are queued ahead of the questions and used in order.
  host.alerts().queueAnswer(true);
  AIUnicodeStringRef question = newString("Remove all copies of the font files used in this document?");
  AIUnicodeStringRef message = newString("A Marrow31c Typecove Archive was not found in this Document.");
  EXPECT_TRUE(user->YesNoAlert(question, 1, nullptr));
  // With no answer left in the queue, the question is answered no.
  EXPECT_FALSE(user->YesNoAlert(question, 1, nullptr)) << "no answer queued: no";
  EXPECT_EQ(user->MessageAlert(message, 0), kSPNoError);
  EXPECT_EQ(user->ErrorAlert(message), kSPNoError);
  EXPECT_EQ(host.transcript().lines(),
            (Lines{"progress: Copying Font Files... 0/2 1/2 closed", "progress: Copying Font Files... closed",
                   "question: Remove all copies of the font files used in this document? -> yes",
                   "question: Remove all copies of the font files used in this document? -> no",
                   "message: A Marrow31c Typecove Archive was not found in this Document.",
                   "error: A Marrow31c Typecove Archive was not found in this Document."}));
  for (AIUnicodeStringRef string : {progressText, question, message}) strings->Dispose(string);
}

TEST_F(HostDocumentsTest, ScriptCommandsDriveDocumentsAndShowTheRecordWithoutItsPassword) {
  const std::string zipPath = files.file("fonts.zip");
  const std::string fontFile = documents.font("DejaVu Sans").files.at(0);
  const char* zipped[] = {fontFile.c_str()};
  // The zip holds one installed font file, so the record summary can list it with its size.
  ASSERT_EQ(tcove::writeZip(zipPath, zipped, 1), 0);
  const std::string documentPath = files.file("Poster.ai");

  aihost::ScriptRunner runner(host);
  // The first script makes and saves Poster.ai, opens Untitled-2, and lists the documents. A run
  // that fails shows the last transcript line.
  std::istringstream first("new\nadd-text \"DejaVu Sans\" \"Hello\"\nsave-as " + documentPath + "\nnew\ndocuments\n");
  ASSERT_EQ(runner.run(first), 0) << host.transcript().lines().back();
  // The record is placed in Poster.ai, at index 0, which the second script then shows.
  documents.switchTo(0);
  documents.setDictionaryEntry(
      kRecordKey, EntryValue::makeArray({EntryValue::makeBoolean(true), EntryValue::makeString("s3cr3t-pw"),
                                         EntryValue::makeBinary(readBytes(zipPath)),
                                         EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans"),
                                         EntryValue::makeString("0a1b2c3d-0000-4000-8000-00000000abcd")}));
  const size_t before = host.transcript().lines().size();
  // After two closes no document is left, so "switch 0" on the fifth line fails and the run
  // returns 1.
  std::istringstream second("record\nsave\nclose\nclose\nswitch 0\n");
  EXPECT_EQ(runner.run(second), 1);

  const std::string fontSize = std::to_string(std::filesystem::file_size(fontFile));
  // The record summary gives each entry's type and the zip's contents. The string entry after the
  // flag is shown only as stored.
  EXPECT_EQ(transcriptFrom(before),
            (Lines{"record: 5 entries", "  [0] boolean", "  [1] string",
                   "  [2] binary, " + std::to_string(readBytes(zipPath).size()) + " bytes", "  [3] unicodeString",
                   "  [4] string", "  require password: yes", "  password: stored", "  font list:",
                   "    Contains fonts:", "    DejaVu Sans", "  computer: 0a1b2c3d-0000-4000-8000-00000000abcd",
                   "  zip: 1 file", "    DejaVuSans.ttf " + fontSize, "file written: " + documentPath,
                   "document saved: Poster.ai", "document closed: Poster.ai", "document closed: Untitled-2",
                   "error: line 5: no document 0 (0 open)"}));
  // The password must appear on no transcript line.
  for (const std::string& line : host.transcript().lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
  // The listing's three lines follow the first four lines of the transcript, left by the first
  // script's other commands.
  const Lines listing(host.transcript().lines().begin() + 4, host.transcript().lines().begin() + 7);
  EXPECT_EQ(listing, (Lines{"documents: 2", "  0 Poster.ai", "  1 Untitled-2 (current)"}));
}

}  // namespace
}  // namespace typecove_test
