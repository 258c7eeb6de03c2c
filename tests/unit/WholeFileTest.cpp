// The host's check that a file holds exactly some bytes, which tells aihost extract whether the zip it
// finds beside the document is the record's whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "../support/TempFolder.h"
#include "WholeFile.h"

namespace {

using aihost::fileHoldsExactly;
using typecove_test::TempFolder;
using typecove_test::writeBytes;

TEST(FileHoldsExactly, OnlyTheSameBytesInARegularFileMatch) {
  // Larger than the pieces it is compared in, so that a difference in a later piece counts too.
  std::string bytes(200000, 'z');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  std::string lastByteOff = bytes;
  lastByteOff.back() ^= 1;
  std::string middleByteOff = bytes;
  middleByteOff[150000] ^= 1;
  const struct {
    const char* what;
    std::string file;
    bool same;
  } cases[] = {
      {"the same bytes", bytes, true},
      {"the last byte differs", lastByteOff, false},
      {"a byte in a later piece differs", middleByteOff, false},
      {"one byte short", bytes.substr(0, bytes.size() - 1), false},
      {"one byte more", bytes + "!", false},
      {"empty", "", false},
  };
  TempFolder work;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    writeBytes(work.file("zip"), test.file);
    EXPECT_EQ(fileHoldsExactly(work.file("zip"), bytes), test.same);
  }
  writeBytes(work.file("empty"), "");
  EXPECT_TRUE(fileHoldsExactly(work.file("empty"), ""));
  EXPECT_FALSE(fileHoldsExactly(work.file("missing"), ""));
  EXPECT_FALSE(fileHoldsExactly(work.path(), ""));
  ASSERT_EQ(::mkfifo(work.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(fileHoldsExactly(work.file("fifo"), ""));
}

}  // namespace
