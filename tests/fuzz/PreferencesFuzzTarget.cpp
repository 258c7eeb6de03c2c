// libFuzzer target over the preferences file's reader and writer (tools/fuzz.sh builds and runs it).
// Any text must read without a crash or a hang; a text that reads must write, read back and write
// the same bytes again.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hdicore/JsonDialect.h"

using hdi::json::Node;

namespace {

void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "preferences round trip: %s\n--- text ---\n%s\n", what, text.c_str());
  std::abort();
}

// The number as the written file holds it: the writer's own text, read back by value.
double writtenValue(const Node& number) {
  const std::string text = hdi::json::writeText(number);
  return std::strtod(text.c_str(), nullptr);
}

// The first tree against what its written text reads back as. The dialect changes numbers on
// purpose: a double without a fraction ("0.", "2.0") is written like an integer and reads back as
// one, -0.0 is written "-0" and reads back as the integer 0, decimals beyond the 15th are cut, and a
// whole double beyond the int64 range reads back saturated. So numbers compare by the value of the writer's text,
// saturated to the int64 range; everything else compares exactly.
bool sameAfterWriting(const Node& first, const Node& back) {
  if (first.isNumber()) {
    if (!back.isNumber()) return false;
    (void)first.integerValue();  // what a number entry reads; its conversion runs under UBSan
    const double limit = 9223372036854775808.0;  // 2^63, the int64 range as a double
    const double expected = std::fmax(-limit, std::fmin(limit, writtenValue(first)));
    return back.doubleValue() == expected;
  }
  if (first.kind() != back.kind()) return false;
  switch (first.kind()) {
    case Node::Kind::Array: {
      const Node::Elements& a = first.elements();
      const Node::Elements& b = back.elements();
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        if (!sameAfterWriting(a[i], b[i])) return false;
      }
      return true;
    }
    case Node::Kind::Object: {
      const Node::Members& a = first.members();
      const Node::Members& b = back.members();
      if (a.size() != b.size()) return false;
      for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || !sameAfterWriting(i->second, j->second)) return false;
      }
      return true;
    }
    default:
      return first == back;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Node first;
  if (!hdi::json::readText(input, first)) return 0;

  const std::string written = hdi::json::writeText(first);
  Node back;
  if (!hdi::json::readText(written, back)) fail("the written text does not read", written);
  if (!sameAfterWriting(first, back)) fail("the written text reads as another tree", written);

  // From here on nothing may change at all.
  const std::string rewritten = hdi::json::writeText(back);
  Node again;
  if (!hdi::json::readText(rewritten, again)) fail("the rewritten text does not read", rewritten);
  if (again != back) fail("the rewritten text reads as another tree", rewritten);
  if (hdi::json::writeText(again) != rewritten) fail("writing the same tree gives other bytes", rewritten);
  return 0;
}
