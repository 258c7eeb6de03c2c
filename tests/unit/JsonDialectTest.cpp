// The preferences file's text form: exact bytes written, lenient reading, and the round trip.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "hdicore/JsonDialect.h"

using hdi::json::Node;
using hdi::json::readText;
using hdi::json::writeText;

namespace {

// A one-line picture of a tree, independent of the writer: doubles carry a "d" so that an integer
// and a double never look alike.
std::string describe(const Node& node) {
  // Recurses once per level of the tree, so the deep trees further down are only ever described
  // after a read has kept them within the nesting limit.
  switch (node.kind()) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Bool:
      return node.boolValue() ? "true" : "false";
    case Node::Kind::Number: {
      // Integers print in full; any other number gets 15 significant digits and a trailing "d", so
      // 7.5 becomes "7.5d", 1.0 becomes "1d" and the largest double becomes
      // "1.79769313486232e+308d".
      if (node.isInteger()) return std::to_string(node.integerValue());
      char text[64];
      std::snprintf(text, sizeof text, "%.15gd", node.doubleValue());
      return text;
    }
    case Node::Kind::String:
      return "\"" + node.stringValue() + "\"";
    case Node::Kind::Array: {
      std::string text = "[";
      // A size above one means an element already follows the "[", so the first element gets no
      // comma: "[" then "[1" then "[1,2".
      for (const Node& element : node.elements()) text += (text.size() > 1 ? "," : "") + describe(element);
      return text + "]";
    }
    case Node::Kind::Object: {
      std::string text = "{";
      // Members appear in the order members() yields them, which the expectations show is byte
      // order of the keys: "on" is read before "n" yet described after it. Keys and strings are
      // copied raw, without escapes, so an escaped quote shows as a bare quote.
      for (const auto& member : node.members()) {
        text += (text.size() > 1 ? "," : "") + member.first + ":" + describe(member.second);
      }
      return text + "}";
    }
  }
  // Reached only for a kind outside the enumerators handled above.
  return "?";
}

struct ReadCase {
  const char* name;
  std::string text;
  const char* expected;  // describe() of the root, or null when the parse must fail
};

// Each case records one reading rule as a text and its description. For example, "{\"a\":1e2}"
// must describe as {a:1}, and text before the root must make the read fail. Each entry becomes its
// own test through the parameterised suite below.
const ReadCase kReadCases[] = {
    {"own dialect", "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"a\":1,\r\n\t\t\"b\":\"x\"\r\n\t}\r\n}", "{Prefs:{a:1,b:\"x\"}}"},
    {"blanks, spaces and line feeds",
     "  \n{\n    \"Prefs\" : {\n        \"on\" :  true ,\n        \"n\" : 30\n    }\n}\n", "{Prefs:{n:30,on:true}}"},
    {"literals in any case", "{\"a\":TRUE,\"b\":False,\"c\":nULL}", "{a:true,b:false,c:null}"},
    {"fractions", "{\"a\":7.5,\"b\":-7.5,\"c\":.5,\"d\":1.}", "{a:7.5d,b:-7.5d,c:0.5d,d:1d}"},
    {"exponent letter skipped, second number dropped", "{\"a\":1e2}", "{a:1}"},
    {"number read up to a second point", "{\"a\":1.2.3}", "{a:1.2d}"},
    {"minus alone and leading zeros", "{\"a\":-,\"b\":007,\"c\":1-2}", "{a:0,b:7,c:1}"},
    {"integers out of range saturate", "{\"a\":99999999999999999999,\"b\":-99999999999999999999}",
     "{a:9223372036854775807,b:-9223372036854775808}"},
    {"fractions out of range saturate to the largest double",
     "{\"a\":1" + std::string(400, '0') + ".5,\"b\":-1" + std::string(400, '0') + ".5}",
     "{a:1.79769313486232e+308d,b:-1.79769313486232e+308d}"},
    {"fraction below the smallest double reads as zero", "{\"a\":0." + std::string(400, '0') + "1}", "{a:0d}"},
    {"duplicate key keeps the first", "{\"a\":1,\"a\":2,\"b\":{\"x\":1},\"b\":{\"y\":2}}", "{a:1,b:{x:1}}"},
    {"escapes", R"({"p":"q\"uo\\te\n\""})", "{p:\"q\"uo\\te\\n\"\"}"},
    {"password ending with a backslash", R"({"p":"abc\\"})", "{p:\"abc\\\"}"},
    {"carriage return inside a string dropped", "{\"a\":\"x\ry\"}", "{a:\"xy\"}"},
    {"line feed inside a string becomes CRLF", "{\"a\":\"x\ny\"}", "{a:\"x\r\ny\"}"},
    {"colon left out before a number", "{\"a\" 1}", "{a:1}"},
    {"string after a key without colon is a new key", "{\"a\" \"b\":\"c\",\"d\" \"e\"}", "{b:\"c\"}"},
    {"surplus commas", "{,\"a\":[1,,2,],,}", "{a:[1,2]}"},
    {"other bytes skipped", "{\"a\": yes, \"b\":2 # xyz}", "{b:2}"},
    {"nested containers", "{\"o\":{\"x\":[1,{\"y\":null},[]]}}", "{o:{x:[1,{y:null},[]]}}"},
    {"values without key in an object dropped", "{1 true {\"z\":1} \"a\":2}", "{a:2}"},
    {"anything readable after the root ignored", "{\"a\":1} true \"x\" 5 {\"b\":2} [3] , zz", "{a:1}"},
    {"string after the root may stay open", "{} \"abc", "{}"},
    {"empty text", "", nullptr},
    {"only blanks", " \r\n\t", nullptr},
    {"root not an object", "[1,2]", nullptr},
    {"text before the root", "x{}", nullptr},
    {"cut short", "{\r\n\t\"Prefs\":\r\n\t{\r\n\t\t\"SaveCount\":2,\r\n\t\t\"TypecoveOn\":fal", nullptr},
    {"cut short inside a string", "{\"a\":\"abc", nullptr},
    {"unclosed nested object", "{\"a\":{}", nullptr},
    {"wrong closing bracket", "{\"a\":[1}}", nullptr},
    {"closing bracket without opening", "{\"a\":1]}", nullptr},
    {"unmatched bracket after the root", "{}}", nullptr},
    {"unclosed object after the root", "{} {", nullptr},
    {"colon without key", "{:1}", nullptr},
    {"second colon", "{\"a\"::1}", nullptr},
    {"colon after a value", "{\"a\":1:2}", nullptr},
    {"colon after a value without colon", "{\"a\" 1:2}", nullptr},
    {"colon in an array", "{\"a\":[\"x\":1]}", nullptr},
    {"colon after the root", "{} :", nullptr},
    {"stray n", "{\"a\":no}", nullptr},
    {"literal cut short", "{\"a\":tru", nullptr},
    {"bad literal after the root", "{} fals", nullptr},
};

// Google Test calls this to print a parameter in its messages, so a failure names the case rather
// than dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ReadText : public ::testing::TestWithParam<ReadCase> {};

// The root starts as a known string, so a failing read can be checked to leave it exactly as it
// was.
TEST_P(ReadText, GivesTheExpectedTreeOrFails) {
  const ReadCase& c = GetParam();
  Node root = Node::string("untouched");
  const bool ok = readText(c.text, root);
  if (c.expected) {
    ASSERT_TRUE(ok);
    EXPECT_EQ(describe(root), c.expected);
  } else {
    EXPECT_FALSE(ok);
    EXPECT_EQ(root, Node::string("untouched"));
  }
}

// Test names may hold only letters, digits and underscores, so every other byte becomes '_': "own
// dialect" gives "own_dialect". The cast keeps isalnum away from negative char values.
INSTANTIATE_TEST_SUITE_P(Rules, ReadText, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Writes {"n": number} and cuts away the 8-byte prefix and the 3-byte "\r\n}" suffix. For example,
// "{\r\n\t\"n\":30\r\n}" leaves "30". This depends on the layout checked in
// LayoutOfNestedAndEmptyContainers.
std::string numberText(Node number) {
  Node root = Node::object();
  root.insert("n", std::move(number));
  const std::string text = writeText(root);
  const std::string prefix = "{\r\n\t\"n\":";
  return text.substr(prefix.size(), text.size() - prefix.size() - 3);
}

// 1e20 is spelled out in full digits, a third stops at 15 decimals, and 1e-16 rounds to "0".
// 2^53+1 comes out as 2^53 because integers pass through a double.
TEST(WriteText, NumbersInFixedNotationWithoutTrailingZeros) {
  EXPECT_EQ(numberText(Node::integer(30)), "30");
  EXPECT_EQ(numberText(Node::integer(0)), "0");
  EXPECT_EQ(numberText(Node::integer(-5)), "-5");
  EXPECT_EQ(numberText(Node::real(0.5)), "0.5");
  EXPECT_EQ(numberText(Node::real(-2.25)), "-2.25");
  EXPECT_EQ(numberText(Node::real(1e20)), "100000000000000000000");
  EXPECT_EQ(numberText(Node::real(1.0 / 3.0)), "0.333333333333333");
  EXPECT_EQ(numberText(Node::real(1e-16)), "0");
  EXPECT_EQ(numberText(Node::real(2.5e-5)), "0.000025");
  EXPECT_EQ(numberText(Node::integer(9007199254740993)), "9007199254740992");  // through a double
}

// Each opening bracket goes on its own line at the member's indent, and an empty container holds a
// bare blank line. An object inside an array is preceded by a line that has only its indentation.
TEST(WriteText, LayoutOfNestedAndEmptyContainers) {
  Node array = Node::array();
  array.append(Node::integer(1));
  array.append(Node::object());
  Node root = Node::object();
  root.insert("a", array);
  root.insert("b", Node::object());
  root.insert("c", Node::array());
  root.insert("d", Node());
  EXPECT_EQ(writeText(root),
            "{\r\n"
            "\t\"a\":\r\n\t[\r\n\t\t1,\r\n\t\t\r\n\t\t{\r\n\r\n\t\t}\r\n\t],\r\n"
            "\t\"b\":\r\n\t{\r\n\r\n\t},\r\n"
            "\t\"c\":\r\n\t[\r\n\r\n\t],\r\n"
            "\t\"d\":null\r\n"
            "}");
  // The empty root follows the same rule: a blank line between its braces.
  EXPECT_EQ(writeText(Node::object()), "{\r\n\r\n}");
}

// Only backslash and quote are escaped, in keys as in values. Tab, byte 0x01, UTF-8 bytes and '/'
// are written as they are. The key "k..." precedes "s" because of key order.
TEST(WriteText, StringsAndKeysEscapeOnlyBackslashAndQuote) {
  Node root = Node::object();
  root.insert("s", Node::string("a\\b\"c\td\x01\xC3\xA9/"));
  root.insert("k\"e\\y\t", Node::integer(1));
  EXPECT_EQ(writeText(root),
            "{\r\n\t\"k\\\"e\\\\y\t\":1,\r\n\t\"s\":\"a\\\\b\\\"c\td\x01\xC3\xA9/\"\r\n}");
}

// Keys are compared as unsigned bytes. The empty key comes first, then uppercase 'S' and 'Z', then
// '_', then lowercase letters, and 0xC3 comes last. If chars were compared as signed, 0xC3 would
// come first.
TEST(WriteText, KeysInUnsignedByteOrder) {
  Node root = Node::object();
  for (const char* key : {"\xC3\xA9", "b", "ab", "a", "Z", "__vs", "SaveCount", ""}) root.insert(key, Node());
  std::string order;
  for (const auto& member : root.members()) order += "<" + member.first + ">";
  EXPECT_EQ(order, "<><SaveCount><Z><__vs><a><ab><b><\xC3\xA9>");
}

// Gathers values that test the writer's edges: ±2^53, the largest integers a double holds exactly;
// strings and keys ending in a backslash or holding quotes; the empty key and empty string; and
// empty containers nested inside others.
Node sampleTree() {
  Node inner = Node::object();
  inner.insert("empty", Node::object());
  inner.insert("list", Node::array());
  Node list = Node::array();
  list.append(Node::integer(-9007199254740992));
  list.append(Node::real(0.1));
  list.append(Node::real(-123.456789012345));
  list.append(Node::boolean(false));
  list.append(Node());
  list.append(inner);
  list.append(Node::array());
  Node root = Node::object();
  root.insert("list", list);
  root.insert("text", Node::string("q\"uote\\ \\\" tab\t \xE2\x82\xAC \\"));
  root.insert("\xC3\xA9t\xC3\xA9", Node::boolean(true));
  root.insert("key \"quoted\" \\ ending in \\", Node::string("kept"));
  root.insert("int", Node::integer(9007199254740992));
  root.insert("", Node::string(""));
  return root;
}

// A round trip must give an equal tree and byte-identical text when written again.
TEST(WriteText, ReadsBackToTheSameTree) {
  for (const Node& tree : {sampleTree(), Node::object()}) {
    const std::string text = writeText(tree);
    Node back;
    ASSERT_TRUE(readText(text, back)) << text;
    EXPECT_EQ(back, tree) << describe(back) << "\n" << describe(tree);
    EXPECT_EQ(writeText(back), text);
  }
}

// 2.0 is written as "2" and so comes back as an integer. A third comes back as its 15-decimal
// text, not as the exact double that was written.
TEST(WriteText, FractionComesBackAsWrittenWithFifteenDecimals) {
  Node root = Node::object();
  root.insert("third", Node::real(1.0 / 3.0));
  root.insert("whole", Node::real(2.0));
  Node back;
  ASSERT_TRUE(readText(writeText(root), back));
  EXPECT_EQ(back.find("third")->doubleValue(), 0.333333333333333);
  EXPECT_TRUE(back.find("whole")->isInteger());
  EXPECT_EQ(back.find("whole")->integerValue(), 2);
}

// Halves round away from zero (7.5 gives 8, -7.5 gives -8). Anything at or beyond ±2^63 saturates
// to the int64 bounds: 9.3e18 exceeds 2^63 ≈ 9.22e18 and so gives max. NaN gives 0.
TEST(Node, IntegerValueRoundsHalvesAwayFromZeroAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t max = std::numeric_limits<int64_t>::max();
  const int64_t min = std::numeric_limits<int64_t>::min();
  const std::pair<double, int64_t> cases[] = {
      {7.5, 8},
      {-7.5, -8},
      {2.4, 2},
      {-0.0, 0},
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, min},
      {9.3e18, max},
      {-9.3e18, min},
      {1e300, max},
      {inf, max},
      {-inf, min},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Node::real(c.first).integerValue(), c.second) << c.first;
}

// Texts nested n deep, the root included: arrays in a member, or objects in objects.
std::string nestedArrays(int n) {
  // The root object is one level, so n-1 brackets are used: n=3 gives {"a":[[1]]}.
  const size_t inner = static_cast<size_t>(n - 1);
  return "{\"a\":" + std::string(inner, '[') + "1" + std::string(inner, ']') + "}";
}

// n=3 gives {"k":{"k":{"k":true}}}, with every level an object.
std::string nestedObjects(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "{\"k\":";
  text += "true";
  return text + std::string(static_cast<size_t>(n), '}');
}

// Exactly kMaxNesting levels must read, write, read back to an equal tree, and rewrite to the same
// text.
TEST(ReadText, NestingUpToTheLimitReadsAndRoundTrips) {
  for (const std::string& text : {nestedArrays(hdi::json::kMaxNesting), nestedObjects(hdi::json::kMaxNesting)}) {
    Node root;
    ASSERT_TRUE(readText(text, root));
    const std::string written = writeText(root);
    Node back;
    ASSERT_TRUE(readText(written, back));
    EXPECT_EQ(back, root);
    EXPECT_EQ(writeText(back), written);
  }
}

TEST(ReadText, NestingBeyondTheLimitFailsAtAnyDepth) {
  const int kDeep = 100000;  // would exhaust the stack if anything recursed this deep
  // The list covers one level past the limit, far past it, brackets never closed, and deep
  // brackets after the root. The last must fail even though other trailing text after the root is
  // ignored.
  const std::string texts[] = {
      nestedArrays(hdi::json::kMaxNesting + 1),
      nestedObjects(hdi::json::kMaxNesting + 1),
      nestedArrays(kDeep),
      nestedObjects(kDeep),
      "{\"a\":" + std::string(kDeep, '['),  // never closed
      "{}" + std::string(kDeep, '[') + std::string(kDeep, ']'),  // read and dropped after the root
  };
  for (const std::string& text : texts) {
    // As above, a failed read must leave the root untouched.
    Node root = Node::string("untouched");
    EXPECT_FALSE(readText(text, root)) << text.substr(0, 40);
    EXPECT_EQ(root, Node::string("untouched"));
  }
}

}  // namespace
