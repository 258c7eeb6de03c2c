// The host's JSON reading and writing give what nlohmann's parser and dump give, long string values and
// errors included; reading keeps no deeper nesting than it is asked to, however deep the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "JsonText.h"

namespace {

using json = nlohmann::ordered_json;

// More levels than any text below but the deep ones holds.
const size_t kLevels = 16;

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
    EXPECT_EQ(aihost::parseJson(text, kLevels), json::parse(text)) << text.substr(0, 40);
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
      aihost::parseJson(text, kLevels);
      ADD_FAILURE() << "read: " << text.substr(0, 40);
    } catch (const json::exception& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
  }
}

// The most levels of containers in value, counted without recursing.
size_t levelsOf(const json& value) {
  size_t deepest = 0;
  std::vector<std::pair<const json*, size_t>> pending = {{&value, 1}};
  while (!pending.empty()) {
    const auto [at, level] = pending.back();
    pending.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, level);
    for (const json& inner : *at) pending.emplace_back(&inner, level + 1);
  }
  return deepest;
}

// Texts nested far deeper than the reader is asked to go, long strings lifted out of them included, in a
// child on a small stack so that a reader that recursed fails instead.
TEST(ParseJson, ContainersDeeperThanAskedAreKeptEmptyWhateverTheDepth) {
  const std::string big = longText('a', 5000);
  for (size_t depth : {1000, 100000, 1000000}) {
    SCOPED_TRACE(depth);
    const std::optional<int> outcome = typecove_test::runOnSmallStack([&] {
      const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
      std::string objects;
      for (size_t level = 0; level < depth; ++level) objects += "{\"a\":";
      objects += "\"" + big + "\"" + std::string(depth, '}');
      const struct {
        std::string text;
        json expected;
      } cases[] = {
          {arrays, json::parse("[[[[]]]]")},
          {objects, json::parse("{\"a\":{\"a\":{\"a\":{}}}}")},
          // The strings inside what was passed over still count, so the one after it goes back in its place.
          {"[" + objects + ", \"" + big + "\", \"" + big + "b\"]",
           json::array({json::parse("{\"a\":{\"a\":{}}}"), big, big + "b"})},
      };
      int failures = 0;
      for (const auto& test : cases) {
        bool cut = false;
        const json read = aihost::parseJson(test.text, 3, &cut);
        failures += !cut + (read != test.expected) + (levelsOf(read) > 4);
      }
      bool cut = true;
      failures += aihost::parseJson("[[[\"" + big + "\"]]]", 3, &cut) != json::parse("[[[\"" + big + "\"]]]") || cut;
      return failures;
    });
    EXPECT_EQ(outcome, std::optional<int>(0));
  }
}

// Writes down the events of the member it is given, and has the object keep "kept" for it.
class MemberRecorder : public aihost::JsonMemberReader {
 public:
  void restart() override { events.clear(); }
  void read(Event event, std::string* text) override {
    static const char* const names[] = {"{", "}", "[", "]", "key ", "string ", "other"};
    events.push_back(names[static_cast<int>(event)] + (text ? *text : std::string()));
  }
  json kept() override { return "kept"; }

  std::vector<std::string> events;
};

TEST(ParseJson, GivesTheValueOfOneMemberOfTheOutermostObjectToItsReader) {
  const std::string big = longText('a', 5000);
  const struct {
    std::string text;
    std::vector<std::string> events;
  } cases[] = {
      {R"({"a": [1], "m": {"m": [1, ")" + big + R"(", null, {}]}, "b": {"m": "inner"}, "c": ")" + big + "\"}",
       {"{", "key m", "[", "other", "string " + big, "other", "{", "}", "]", "}"}},
      {R"({"m": 5, "n": [{"m": 1}]})", {"other"}},
      {R"({"a": "m", "b": {"m": 1}})", {}},
      {R"([{"m": 1}])", {}},
  };
  for (const auto& testCase : cases) {
    MemberRecorder recorder;
    const json read = aihost::parseJson(testCase.text, kLevels, "m", recorder);
    json expected = json::parse(testCase.text);
    if (expected.is_object() && expected.contains("m")) expected["m"] = "kept";
    EXPECT_EQ(read, expected) << testCase.text.substr(0, 60);
    EXPECT_EQ(recorder.events, testCase.events) << testCase.text.substr(0, 60);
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
