// The host's base64, against the standard's vectors and across its group boundaries.
#include <gtest/gtest.h>

#include <string>

#include "TextCoding.h"

namespace {

using aihost::base64Decode;
using aihost::base64Encode;

// The pairs cover every remainder of the input length modulo three: lengths 1 and 4 end in "==",
// lengths 2 and 5 in "=", and lengths 0, 3 and 6 in no padding. The last pair holds a NUL and two
// high bytes, which encode to the standard alphabet's '/' and '+'.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(base64Encode(test.first), test.second);
    // The output starts non-empty, so the check below also shows that decoding replaces the output
    // rather than appending to it.
    std::string decoded = "left over";
    EXPECT_TRUE(base64Decode(test.second, decoded)) << test.second;
    EXPECT_EQ(decoded, test.first);
  }
}

TEST(Base64, EveryByteValueAtEveryLengthSurvives) {
  std::string bytes;
  // 167 is odd, so i * 167 modulo 256 runs through all 256 byte values in any 256 consecutive
  // steps.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 167) & 0xFF);
  // Lengths step by 7 from 0 to 294, and 7 leaves remainder 1 modulo 3. The lengths therefore
  // cycle through remainders 0, 1 and 2, and every padding form is round-tripped.
  for (size_t length = 0; length <= bytes.size(); length += 7) {
    const std::string part = bytes.substr(0, length);
    std::string decoded;
    ASSERT_TRUE(base64Decode(base64Encode(part), decoded)) << length;
    EXPECT_EQ(decoded, part) << length;
  }
}

TEST(Base64, RefusesWhatIsNotPaddedStandardBase64) {
  const char* cases[] = {"Zg", "Zg=", "Z===", "====", "Zg==Zg==", "Zm9v Yg==", "Zm9v\nYmFy", "Zm-v", "Zm_v", "@@@@",
                         "Zm9vY\xC3\xA9==", "Zm=v", "Z=9v"};
  for (const char* text : cases) {
    // Each refused case must also leave the output empty. The cases cover missing or misplaced
    // padding, data after padding, whitespace, URL-safe characters, symbols and non-ASCII bytes.
    std::string decoded = "left over";
    EXPECT_FALSE(base64Decode(text, decoded)) << text;
    EXPECT_EQ(decoded, "") << text;
  }
}

}  // namespace
