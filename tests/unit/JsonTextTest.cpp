// The host's JSON reading and writing give what nlohmann's parser and dump give, long string values and
// errors included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JsonText.h"

namespace {

using json = nlohmann::ordered_json;

std::string longText(char first, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

TEST(ParseJson, ReadsWhatTheParserReads) {
  const std::string big = longText('a', 5000);
  const std::string bigger = longText('A', 70000);
  const std::vector<std::string> texts = {
      "{}",
      "[\"" + big + "\"]",
      "{\"" + big + "\": \"" + bigger + "\", \"k\": [1, \"x\", \"" + big + "\"]}",
      "{\"a\" : \"" + bigger + "\" , \"b\":\"" + big + "\\n\", \"c\": {\"d\": \"" + big + "\"}}",
      // Escaped quotes and backslashes: the string goes on past them.
      "[\"" + big + "\\\"" + big + "\", \"\\\\\", \"" + big + "\\\\\"]",
      "[\"" + big + "\u00e9\", \"" + big + "\"]",
      "  [ \"" + big + "\" ]  ",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(aihost::parseJson(text), json::parse(text)) << text.substr(0, 40);
  }
}

TEST(ParseJson, FailsWhereAndAsTheParserFails) {
  const std::string big = longText('a', 5000);
  const std::vector<std::string> texts = {
      "[\"" + big + "\", ]",
      "[\"" + big + "\", \"" + big + "\" nonsense]",
      "{\"" + big + "\"}",
      "[\"" + big + "\"",
      "[\"" + big,
      "[\"" + big + "\t\"]",
      "[\"" + big + "\", 1e999999]",
  };
  for (const std::string& text : texts) {
    std::string expected;
    try {
      const json parsed = json::parse(text);
    } catch (const json::exception& error) {
      expected = error.what();
    }
    ASSERT_FALSE(expected.empty()) << text.substr(0, 40);
    try {
      aihost::parseJson(text);
      ADD_FAILURE() << "read: " << text.substr(0, 40);
    } catch (const json::exception& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

TEST(DumpJson, WritesWhatDumpWrites) {
  const std::string big = longText('a', 5000);
  const std::vector<json> values = {
      json::object(),
      json::array(),
      "plain",
      "",
      json::parse("{\"formatVersion\": 1, \"fonts\": [], \"textFrames\": [{\"runs\": [{\"font\": \"F\", \"text\": \"x\"}]}],"
                  " \"dictionary\": {\"k\": {\"type\": \"array\", \"value\": [{\"type\": \"boolean\", \"value\": true},"
                  " {\"type\": \"integer\", \"value\": -9223372036854775808}, {\"type\": \"dictionary\", \"value\": {}}]}}}"),
      json{{"quote\"key", "tab\there"}, {"\u00e9", {"\u00e9t\u00e9", "\\", "\u0001", big}}, {"big", big}, {"n", nullptr},
           {"f", 2.5}, {"quoted", "say \"hi\""}, {"u", 18446744073709551615u}, {"e", json::array({json::object(), json::array()})}},
  };
  for (const json& value : values) EXPECT_EQ(aihost::dumpJson(value), value.dump(2)) << value.dump().substr(0, 60);
}

}  // namespace
