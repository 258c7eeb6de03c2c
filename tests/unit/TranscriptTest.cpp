// What the host prints of a text it did not write: every control character and every byte that is not
// UTF-8 in a visible form, printable text as it is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "aihost/Transcript.h"

namespace {

using aihost::Transcript;

TEST(TranscriptOneLine, ControlsAndBrokenUtf8AreEscapedAndPrintableTextIsKept) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      // The escapes a line always had.
      {"plain text", "plain text"},
      {"C:\\path", "C:\\\\path"},
      {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
      {"\\x1b", "\\\\x1b"},  // a written escape stays distinct from an escaped byte
      // C0 controls and DEL.
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x08\x0b\x0c\x1f", "\\x01\\x08\\x0b\\x0c\\x1f"},
      {"del\x7f", "del\\x7f"},
      // C1 controls, as UTF-8.
      {"\xc2\x9b" "2J", "\\u009b2J"},
      {"\xc2\x80|\xc2\x9f", "\\u0080|\\u009f"},
      // Printable UTF-8 from U+00A0 up.
      {"\xc2\xa0", "\xc2\xa0"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"\xf0\x9f\x8e\xa8 art", "\xf0\x9f\x8e\xa8 art"},
      {"~ \"quoted\" ~", "~ \"quoted\" ~"},
      // Bytes that are not UTF-8, each on its own.
      {"\x80", "\\x80"},
      {"a\xbf" "b", "a\\xbfb"},
      {"\xe6\x97", "\\xe6\\x97"},
      {"\xe6\x97" "x", "\\xe6\\x97x"},
      {"\xc3", "\\xc3"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xf8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
      {"\xfe\xff", "\\xfe\\xff"},
      {"\xc2\x9b\xff\xc3\xa9", "\\u009b\\xff\xc3\xa9"},
      {"", ""},
  };
  for (const auto& example : cases) EXPECT_EQ(Transcript::oneLine(example.text), example.line) << example.line;
}

TEST(TranscriptOneLine, QuotedTextIsEscapedForALineAndLeftForAMessage) {
  EXPECT_EQ(aihost::quoted("Fonts\x1b[2J\n"), "\"Fonts\\x1b[2J\\n\"");
  EXPECT_EQ(aihost::inQuotes("Fonts\x1b[2J\n"), "\"Fonts\x1b[2J\n\"");
}

TEST(TranscriptAdd, ALineKeepsItsEscapesAndLosesAnyControlLeftInIt) {
  std::ostringstream echo;
  Transcript transcript;
  transcript.echoTo(&echo);
  transcript.add("alert: " + Transcript::oneLine("Hello\\\nworld\x1b"));
  transcript.add("window \"T\" \xe6\x97\xa5");
  transcript.add("unescaped \x1b[2J\x07\xc2\x9b\xff and C:\\path");
  const std::vector<std::string> lines = {"alert: Hello\\\\\\nworld\\x1b", "window \"T\" \xe6\x97\xa5",
                                          "unescaped \\x1b[2J\\x07\\u009b\\xff and C:\\path"};
  EXPECT_EQ(transcript.lines(), lines);
  EXPECT_EQ(echo.str(), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
}

}  // namespace
