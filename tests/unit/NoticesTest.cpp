// Notice posting during and after the start-up phase, and the two text helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Globals.h"
#include "Notices.h"

namespace {

struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  const char* expected;
};

const ReplaceCase kReplaceCases[] = {
    {"a;b;c", ";", "; ", "a; b; c"},
    {"aaa", "aa", "b", "ba"},                      // left to right, no overlap
    {"xx", "x", "xx", "xxxx"},                     // inserted text is not searched again
    {"ab", "abc", "z", "ab"},                      // pattern longer than the text
    {"hello", "z", "y", "hello"},                  // absent
    {"", "x", "y", ""},                            // empty text
    {"Hello hello", "hello", "bye", "Hello bye"},  // case-sensitive
    {"line\nline\n", "\n", "; ", "line; line; "},
    {"$a$a", "$a", "", ""},  // removal
};

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
  for (const auto& c : kReplaceCases) {
    EXPECT_EQ(nv::replaceAll(c.text, c.pattern, c.replacement), c.expected)
        << "text '" << c.text << "' pattern '" << c.pattern << "'";
  }
}

struct NumberCase {
  const char* text;
  double expected;
};

const NumberCase kNumbers[] = {
    {"2,5", 2.5},     {" 7", 7},          {"12 days", 12}, {"1e3", 1000},
    {"1,234", 1.234}, {"1.234,5", 1.234}, {"-0,5", -0.5},  {"30", 30},
};

TEST(StringToDouble, ReadsTheLeadingNumberWithCommaAsDecimalPoint) {
  for (const auto& c : kNumbers) {
    double value = -99;
    EXPECT_TRUE(nv::stringToDouble(c.text, value)) << c.text;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
  }
}

// The reader under both the days field and the version reply: the longest prefix that is a number.
TEST(ReadLeadingNumber, ReadsTheLongestNumberAtTheStartWithADecimalPoint) {
  const NumberCase numbers[] = {{" \t25.2\n", 25.2}, {"1,5", 1},     {"0x1Ap0", 26}, {"0x", 0},
                                {"-1 days", -1},      {"1e3e3", 1000}, {"+.5", 0.5}};
  for (const auto& c : numbers) {
    double value = -99;
    EXPECT_TRUE(nv::readLeadingNumber(c.text, value)) << c.text;
    EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
  }
  double value = 0;
  EXPECT_TRUE(nv::readLeadingNumber("-infinity", value));
  EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(nv::readLeadingNumber("nan(1)", value));
  EXPECT_TRUE(std::isnan(value));
  for (const char* text : {"", " ", "<html>", ",5", "x1"}) {
    value = 42;
    EXPECT_FALSE(nv::readLeadingNumber(text, value)) << "'" << text << "'";
    EXPECT_EQ(value, 42) << "'" << text << "'";
  }
}

// The version reply's reader: only the decimal form is a number; what follows it is text.
TEST(ReadLeadingDecimal, ReadsOnlyTheDecimalFormAtTheStart) {
  const NumberCase numbers[] = {
      {"26", 26},     {"-1", -1},         {"0", 0},          {"25.2", 25.2}, {"0 (retired)", 0},
      {"0x1A", 0},    {".5", 0.5},        {"5.", 5},         {"1e3", 1000},  {"1e", 1},
      {"1e+", 1},     {"2.5E-1x", 0.25},  {"+3", 3},         {"  7", 7},     {" \t25.2\r\n", 25.2},
      {"1,5", 1},     {"-.5e1 days", -5}, {"26infinity", 26}, {"1e3e3", 1000}, {"007", 7},
  };
  for (const auto& c : numbers) {
    double value = -99;
    EXPECT_TRUE(nv::readLeadingDecimal(c.text, value)) << "'" << c.text << "'";
    EXPECT_DOUBLE_EQ(value, c.expected) << "'" << c.text << "'";
  }
  for (const char* text : {"", " \r\n", "inf", "-Infinity", "Information: please sign in", "nan", "NAN(1)",
                           "Nancy's Cafe", "x1", "<html>", "-", "+.", ".", ".e5", "e5", ",5", "- 5"}) {
    double value = 42;
    EXPECT_FALSE(nv::readLeadingDecimal(text, value)) << "'" << text << "'";
    EXPECT_EQ(value, 42) << "'" << text << "'";
  }
}

TEST(StringToDouble, RefusesTextWithoutANumberAndLeavesTheValue) {
  for (const char* text : {"", "   ", "abc", ",", "days 12"}) {
    double value = 42;
    EXPECT_FALSE(nv::stringToDouble(text, value)) << "'" << text << "'";
    EXPECT_EQ(value, 42) << "'" << text << "'";
  }
}

class PostMessage : public ::testing::Test {
 protected:
  void SetUp() override { gGlobals = nvGlobals(); }
  void TearDown() override { gGlobals = nvGlobals(); }
};

TEST_F(PostMessage, QueuesInPostingOrderDuringStartup) {
  nv::postMessage("first");
  nv::postMessage("second");
  EXPECT_EQ(gGlobals.queuedMessages, (std::vector<std::string>{"first", "second"}));
}

// After the start-up phase a notice is an alert and is not queued: tested in the host, where the alert
// shows (Lifecycle.NoticeAfterTheStartupPhaseIsAlertedAtOnce).

}  // namespace
