// aihost with the built module on documents whose texts and file names hold control characters: what it
// prints on standard output and standard error shows them escaped, and the documents are left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../support/AihostProgram.h"
#include "../support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using typecove_test::ProgramRun;
using typecove_test::readBytes;
using typecove_test::runAihost;
using typecove_test::TempFolder;
using typecove_test::writeBytes;
using Lines = std::vector<std::string>;

// A record whose font list and computer entry (8-bit, so given as base64 of
// "\x1b[2J\x07\x7f\xc2\x9b\xff-computer") would retitle and clear a terminal.
const char kHostileDocument[] = R"({
  "formatVersion": 1,
  "textFrames": [{"runs": [{"font": "DejaVu Sans", "text": "Hello"}]}],
  "dictionary": {"m31c_Typecove": {"type": "array", "value": [
    {"type": "boolean", "value": false},
    {"type": "string", "value": ""},
    {"type": "binary", "base64": "bm90IGEgemlw"},
    {"type": "unicodeString", "value": "Contains fonts:\nTitle\u001b]0;owned\u0007 Sans\nWipe\u001b[2J\u007f\u009b Serif"},
    {"type": "string", "base64": "G1sySgd/wpv/LWNvbXB1dGVy"}
  ]}}
}
)";
// The file name itself holds an ESC byte, so every line quoting the document's path must show it
// escaped as in kEscapedName.
const char kDocumentName[] = "Wipe\x1b[2J.ai";
const char kEscapedName[] = "Wipe\\x1b[2J.ai";

// getline drops each line feed; empty text yields no lines.
Lines linesOf(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The bytes of text a terminal would act on or could not show: controls other than the line feeds that
// end its lines, DEL, the C1 control U+009B, and a byte that is not UTF-8 (0xFF here).
std::string rawControls(const std::string& text) {
  // Returns the offending bytes themselves, so a failing check shows which got through; tab and
  // carriage return count too.
  std::string found;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0xFF) found += text[i];
    // 0xC2 0x9B is U+009B in UTF-8; a lone 0xC2, or any other high byte except 0xFF, passes.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x9B) found += "\xc2\x9b";
  }
  return found;
}

class ProgramOutputTest : public ::testing::Test {
 protected:
  TempFolder home;
  TempFolder work;
  // Members are built in declaration order, so work exists before its file name is taken here;
  // each test gets fresh folders.
  const std::string document = work.file(kDocumentName);

  void SetUp() override { writeBytes(document, kHostileDocument); }
};

TEST_F(ProgramOutputTest, InfoPrintsTheRecordsControlCharactersEscaped) {
  const ProgramRun run = runAihost(home, {"info", document});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesOf(run.output),
            (Lines{std::string("document opened: ") + kEscapedName, "record: 5 entries", "  [0] boolean",
                   "  [1] string", "  [2] binary, 9 bytes", "  [3] unicodeString", "  [4] string",
                   "  require password: no", "  password: none", "  font list:", "    Contains fonts:",
                   "    Title\\x1b]0;owned\\x07 Sans", "    Wipe\\x1b[2J\\x7f\\u009b Serif",
                   "  computer: \\x1b[2J\\x07\\x7f\\u009b\\xff-computer", "  zip: unreadable (Not a zip archive)"}));
  EXPECT_EQ(rawControls(run.output), "");
  EXPECT_EQ(run.errors, "");
  // info only reads: the document keeps its bytes.
  EXPECT_EQ(readBytes(document), kHostileDocument);
}

TEST_F(ProgramOutputTest, TheTranscriptOfARunShowsThePanelsTooltipEscaped) {
  // The script starts the host, opens the panel from the menu, opens the document, prints the
  // panel window, quits and then asks for problems.
  writeBytes(work.file("look.aihost"), "start\nchoose \"Typecove\"\nopen \"" + document +
                                           "\"\nwindow \"Typecove\"\nquit\nproblems\n");
  const ProgramRun run = runAihost(home, {"run", work.file("look.aihost")});
  EXPECT_EQ(run.status, 0) << run.output;
  const Lines lines = linesOf(run.output);
  // In the tooltip the font list's line feeds are escaped as \n too, keeping it on one transcript
  // line.
  const std::string tooltip =
      " tooltip \"Contains fonts:\\nTitle\\x1b]0;owned\\x07 Sans\\nWipe\\x1b[2J\\x7f\\u009b Serif\" ";
  // Exactly one line, the panel's, carries the tooltip.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(tooltip) != std::string::npos; }),
            1)
      << run.output;
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("document opened: ") + kEscapedName), lines.end());
  EXPECT_EQ(rawControls(run.output), "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readBytes(document), kHostileDocument);
}

TEST_F(ProgramOutputTest, TheSavedFilesNameIsPrintedEscaped) {
  // The sample poster replaces the record-only content under the same control-character name, so
  // archive has text to build from.
  fs::copy_file(std::string(TYPECOVE_SOURCE_DIR) + "/examples/Poster.ai", document,
                fs::copy_options::overwrite_existing);
  const ProgramRun run = runAihost(home, {"archive", document});
  EXPECT_EQ(run.status, 0) << run.errors;
  const Lines lines = linesOf(run.output);
  // archive rewrites the document itself, whose path is printed escaped.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "file written: " + work.path() + "/" + kEscapedName), lines.end())
      << run.output;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  DejaVu Sans Bold"), lines.end()) << run.output;
  EXPECT_EQ(rawControls(run.output), "");
}

TEST_F(ProgramOutputTest, AnErrorQuotingTheDocumentIsPrintedEscaped) {
  // An unknown entry type holding ESC and BEL makes info fail, and its error quotes that type.
  writeBytes(document, R"({"formatVersion": 1, "dictionary": {"k": {"type": "colour\u001b]0;owned\u0007"}}})");
  const std::string before = readBytes(document);
  const ProgramRun run = runAihost(home, {"info", document});
  EXPECT_EQ(run.status, 1);
  // The message names the file, then the entry's place in the dictionary, both escaped.
  EXPECT_EQ(run.errors, "aihost: " + work.path() + "/" + kEscapedName +
                            ": dictionary.k: unknown entry type \"colour\\x1b]0;owned\\x07\"\n");
  EXPECT_EQ(rawControls(run.output + run.errors), "");
  // A failed read leaves the file as it was.
  EXPECT_EQ(readBytes(document), before);
}

}  // namespace
