// The password's byte limit, the free names of the workspace's files and the reading back of a written
// zip for the record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PasswordLimit.h"
#include "TempFolder.h"
#include "WorkspaceFiles.h"
#include "ZipReadBack.h"

namespace {

using tcove::passwordForRecord;
using tcove::ZipReadBack;
using typecove_test::TempFolder;

TEST(PasswordForRecord, CutsAtSixtyThreeBytesOnACharacterBoundary) {
  const std::string ascii62(62, 'a');
  struct Case {
    std::string text;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(64, 'a'), std::string(63, 'a')},
      {ascii62 + "\xC3\xA9", ascii62},                            // é would end at byte 64
      {std::string(61, 'a') + "\xC3\xA9", std::string(61, 'a') + "\xC3\xA9"},  // é ends at byte 63
      {ascii62 + "\xE2\x82\xAC", ascii62},                        // € (3 bytes) from byte 63
      {std::string(60, 'a') + "\xF0\x9F\x94\x92" + "b", std::string(60, 'a')},  // a 4-byte character across 63
      {std::string(59, 'a') + "\xF0\x9F\x94\x92" + "b", std::string(59, 'a') + "\xF0\x9F\x94\x92"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(passwordForRecord(test.text), test.stored) << test.text.size() << " bytes";
  }
}

TEST(NumberedFileName, NumbersTheNameBeforeItsExtension) {
  struct Case {
    const char* name;
    int number;
    const char* numbered;
  };
  const Case cases[] = {
      {"Regular.ttf", 2, "Regular 2.ttf"},
      {"Regular.ttf", 10, "Regular 10.ttf"},
      {"Regular 2.ttf", 2, "Regular 2 2.ttf"},
      {"Font.v1.otf", 3, "Font.v1 3.otf"},
      {"Regular", 2, "Regular 2"},
      {".hidden", 2, ".hidden 2"},
      {"Trailing.", 2, "Trailing 2."},
      {"Schrift-\xC3\xBC.ttf", 2, "Schrift-\xC3\xBC 2.ttf"},
  };
  for (const Case& test : cases) EXPECT_EQ(tcove::numberedFileName(test.name, test.number), test.numbered) << test.name;
}

// A numbered name fits where the name did: the part before the extension gives way, whole characters at
// a time, and an extension longer than the room is cut as well.
TEST(NumberedFileName, FitsTheLongestFileName) {
  const std::string ttf = ".ttf";
  struct Case {
    std::string name;
    int number;
    std::string numbered;
  };
  const std::vector<Case> cases = {
      {std::string(251, 'a') + ttf, 2, std::string(249, 'a') + " 2" + ttf},
      {std::string(251, 'a') + ttf, 10, std::string(248, 'a') + " 10" + ttf},
      {std::string(249, 'a') + ttf, 2, std::string(249, 'a') + " 2" + ttf},
      {std::string(248, 'a') + "\xC3\xA9" + ttf, 2, std::string(248, 'a') + " 2" + ttf},
      {std::string(255, 'a'), 2, std::string(253, 'a') + " 2"},
      {"a." + std::string(253, 'b'), 2, " 2." + std::string(252, 'b')},
  };
  for (const Case& test : cases) {
    const std::string numbered = tcove::numberedFileName(test.name, test.number);
    EXPECT_EQ(numbered, test.numbered) << test.name;
    EXPECT_LE(numbered.size(), tcove::kMaxFileNameBytes);
  }
}

TEST(ZipReadBack, ReadsARegularFileWhole) {
  TempFolder folder;
  const std::string bytes("PK\x05\x06\0\0 zip", 10);
  typecove_test::writeBytes(folder.file("a.zip"), bytes);
  std::string read;
  ASSERT_EQ(tcove::readZipForRecord(folder.file("a.zip"), read), ZipReadBack::Read);
  EXPECT_EQ(read, bytes);
}

TEST(ZipReadBack, RefusesWhatCannotGoIntoTheRecord) {
  TempFolder folder;
  std::filesystem::create_directories(folder.file("folder.zip"));
  // Sparse: 2^31 bytes without the disk space; refused before anything is read.
  typecove_test::writeBytes(folder.file("huge.zip"), "PK");
  ASSERT_EQ(::truncate(folder.file("huge.zip").c_str(), static_cast<off_t>(tcove::kMaxRecordZipBytes) + 1), 0);

  std::string read = "x";
  EXPECT_EQ(tcove::readZipForRecord(folder.file("missing.zip"), read), ZipReadBack::Unreadable);
  EXPECT_EQ(tcove::readZipForRecord(folder.file("folder.zip"), read), ZipReadBack::Unreadable);
  EXPECT_EQ(tcove::readZipForRecord(folder.file("huge.zip"), read), ZipReadBack::TooLarge);
  EXPECT_TRUE(read.empty());
}

}  // namespace
