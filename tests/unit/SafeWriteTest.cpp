// The one routine that replaces a file whole or not at all: what stands at the path afterwards, what
// is beside it after failures and killed saves, links, and folders that refuse new files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "fileio/SafeWrite.h"
#include "fileio/SafeWriteTesting.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the file as it was";
const std::string kNew = "the file as the save wrote it";

struct stat statOf(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

bool replaceWith(const std::string& path, const std::string& bytes, const fileio::ReplaceOptions& options = {}) {
  return fileio::replaceFile(path, options, bytes.data(), bytes.size());
}

class SafeWrite : public ::testing::Test {
 protected:
  void TearDown() override {
    fileio::testing::allowUnnamedTemporaries(true);
    fileio::testing::setAfterWriteHook(nullptr);
  }

  TempFolder work;
  const std::string path = work.file("Document");
};

// Every case once with an unnamed temporary (O_TMPFILE) and once with a named one.
class EveryTemporary : public SafeWrite, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { fileio::testing::allowUnnamedTemporaries(!named()); }
  bool named() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, EveryTemporary, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Named" : "Unnamed"; });

TEST_P(EveryTemporary, NewFileTakesThePlaceOfTheOldOneWithTheModeAsked) {
  const struct {
    bool exact;
    mode_t mode;
    mode_t umask;
    mode_t expected;
  } cases[] = {{true, 0600, 0, 0600}, {true, 0640, 077, 0640}, {false, 0666, 022, 0644}, {false, 0666, 077, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.exact ? " exact" : " under the umask"));
    writeBytes(path, kOld);
    const ino_t before = statOf(path).st_ino;
    fileio::ReplaceOptions options;
    options.mode = c.mode;
    options.exactMode = c.exact;
    const mode_t previous = ::umask(c.umask);
    const bool replaced = replaceWith(path, kNew, options);
    ::umask(previous);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readBytes(path), kNew);
    EXPECT_NE(statOf(path).st_ino, before);  // a new file, renamed over the old one
    EXPECT_EQ(statOf(path).st_mode & 07777, c.expected);
    EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
  }
  fs::remove(path);
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(readBytes(path), kNew);
}

TEST_P(EveryTemporary, FailureLeavesWhatStoodThereAndNothingBeside) {
  const auto failsPartWay = [](int fd) {
    fileio::writeAll(fd, "half", 4);
    return false;
  };
  writeBytes(path, kOld);
  EXPECT_FALSE(fileio::replaceFile(path, {}, failsPartWay));
  EXPECT_EQ(readBytes(path), kOld);
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});

  fs::remove(path);
  EXPECT_FALSE(fileio::replaceFile(path, {}, failsPartWay));
  EXPECT_TRUE(namesIn(work.path()).empty());

  // A folder in the way: the rename fails, the folder stays.
  fs::create_directories(path + "/inside");
  EXPECT_FALSE(replaceWith(path, kNew));
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});

  EXPECT_FALSE(replaceWith(work.file("missing folder/Document"), kNew));
  EXPECT_FALSE(replaceWith(work.path() + "/", kNew));
}

// Links at the path, in a folder of their own: relative targets are taken from the link's folder.
struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // link (relative to the test's folder) -> target
  std::string finalTarget;                                 // relative to the test's folder
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class FollowedLinks : public SafeWrite, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FollowedLinks, ReplaceTheFinalTargetAndStayLinks) {
  fs::create_directories(work.file("links"));
  fs::create_directories(work.file("files"));
  const LinkCase& c = GetParam();
  if (c.targetExists) writeBytes(work.file(c.finalTarget), kOld);
  for (const auto& link : c.links) {
    const std::string target = link.second[0] == '@' ? work.file(link.second.substr(1)) : link.second;
    ASSERT_EQ(::symlink(target.c_str(), work.file(link.first).c_str()), 0);
  }
  const std::string linkPath = work.file(c.links.front().first);
  const std::vector<std::string> filesBefore = namesIn(work.file("files"));

  fileio::ReplaceOptions options;
  options.followLinks = true;
  options.mode = 0600;
  options.exactMode = true;
  ASSERT_TRUE(replaceWith(linkPath, kNew, options));

  for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(work.file(link.first))) << link.first;
  EXPECT_EQ(readBytes(work.file(c.finalTarget)), kNew);
  EXPECT_EQ(statOf(work.file(c.finalTarget)).st_mode & 0777, 0600u);
  std::vector<std::string> filesAfter = filesBefore;
  if (!c.targetExists) filesAfter.push_back(fs::path(c.finalTarget).filename().string());
  std::sort(filesAfter.begin(), filesAfter.end());
  EXPECT_EQ(namesIn(work.file("files")), filesAfter);
  EXPECT_EQ(namesIn(work.file("links")), std::vector<std::string>{"Document"});
}

// "@name" stands for the absolute path of name in the test's folder.
INSTANTIATE_TEST_SUITE_P(
    Links, FollowedLinks,
    ::testing::Values(LinkCase{"Absolute", {{"links/Document", "@files/real"}}, "files/real", true},
                      LinkCase{"Relative", {{"links/Document", "../files/real"}}, "files/real", true},
                      LinkCase{"ChainOfTwo",
                               {{"links/Document", "../files/second"}, {"files/second", "@files/real"}},
                               "files/real", true},
                      LinkCase{"Dangling", {{"links/Document", "../files/missing"}}, "files/missing", false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST_F(SafeWrite, LinkNotFollowedIsReplacedItselfAndALoopIsRefused) {
  writeBytes(work.file("target"), kOld);
  ASSERT_EQ(::symlink("target", path.c_str()), 0);
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(readBytes(work.file("target")), kOld);

  ASSERT_EQ(::symlink("loop b", work.file("loop a").c_str()), 0);
  ASSERT_EQ(::symlink("loop a", work.file("loop b").c_str()), 0);
  fileio::ReplaceOptions options;
  options.followLinks = true;
  EXPECT_FALSE(replaceWith(work.file("loop a"), kNew, options));
  EXPECT_TRUE(fs::is_symlink(work.file("loop a")));
  EXPECT_TRUE(fs::is_symlink(work.file("loop b")));
}

// Saves killed between their writer and the rename, all three stopped there at once so that none
// clears another's; a named temporary is left behind, unlocked.
TEST_P(EveryTemporary, WhatKilledSavesLeftIsGoneAfterOneCompleteSave) {
  writeBytes(path, kOld);
  StoppedSave saves[3];
  for (StoppedSave& save : saves) ASSERT_TRUE(save.start([this] { replaceWith(path, kNew); }, named()));
  for (StoppedSave& save : saves) save.kill();
  const std::vector<std::string> left = namesIn(work.path());
  EXPECT_EQ(left.size(), named() ? 4u : 1u);  // an unnamed temporary never shows
  for (const std::string& name : left) {
    if (name == "Document") continue;
    EXPECT_EQ(name.rfind(".Document.saving-", 0), 0u) << name;
  }
  EXPECT_EQ(readBytes(path), kOld);

  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
  EXPECT_EQ(readBytes(path), kNew);
}

TEST_P(EveryTemporary, LiveWritersTemporaryIsLeftAlone) {
  writeBytes(path, kOld);
  StoppedSave live;
  ASSERT_TRUE(live.start([this] { replaceWith(path, "the live writer's"); }, named()));
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(readBytes(path), kNew);
  EXPECT_EQ(namesIn(work.path()).size(), named() ? 2u : 1u);

  live.kill();
  ASSERT_TRUE(replaceWith(path, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"Document"});
}

TEST_F(SafeWrite, OnlyAbandonedTemporariesOfThisFileAndThisUserAreCleared) {
  writeBytes(path, kOld);
  const std::string abandoned = ".Document.saving-Ab12Cd";
  writeBytes(work.file(abandoned), "left by a killed save");
  std::vector<std::string> kept = {"Document",
                                   ".Document.saving-abc",       // not the pattern's length
                                   ".Document.saving-ab_cd!",    // not its characters
                                   ".Other.saving-Ab12Cd",       // another file's
                                   "Document.saving-Ab12Cd",     // not hidden
                                   ".Document.saving-Link01",    // a link
                                   ".Document.saving-Fifo01",    // a FIFO
                                   ".Document.saving-Fold01"};   // a folder
  for (const std::string& name : {kept[1], kept[2], kept[3], kept[4]}) writeBytes(work.file(name), "x");
  ASSERT_EQ(::symlink(work.file(abandoned).c_str(), work.file(kept[5]).c_str()), 0);
  ASSERT_EQ(::mkfifo(work.file(kept[6]).c_str(), 0600), 0);
  fs::create_directory(work.file(kept[7]));
  if (::geteuid() == 0) {
    kept.push_back(".Document.saving-Nobody");  // another user's
    writeBytes(work.file(kept.back()), "x");
    ASSERT_EQ(::chown(work.file(kept.back()).c_str(), nobodyUser(), nobodyGroup()), 0);
  }

  ASSERT_TRUE(replaceWith(path, kNew));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(namesIn(work.path()), kept);
}

TEST_P(EveryTemporary, LongestNameGetsATemporaryThatFitsAndIsCleared) {
  // NAME_MAX bytes; the temporary keeps the first 240 of them, here in the middle of the "\xC3\xA9".
  const std::string name = std::string(239, 'n') + "\xC3\xA9" + std::string(NAME_MAX - 241, 'n');
  const std::string longPath = work.file(name);
  writeBytes(longPath, kOld);
  {
    StoppedSave save;
    ASSERT_TRUE(save.start([&] { replaceWith(longPath, kNew); }, named()));
  }
  for (const std::string& left : namesIn(work.path())) {
    if (left == name) continue;
    EXPECT_EQ(left.size(), 1 + 239 + 8 + 6u);
    EXPECT_EQ(left.rfind("." + std::string(239, 'n') + ".saving-", 0), 0u) << left;
  }
  ASSERT_TRUE(replaceWith(longPath, kNew));
  EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{name});
  EXPECT_EQ(readBytes(longPath), kNew);
}

// A folder that refuses new files to nobody, holding a file that nobody may or may not write.
struct InPlaceCase {
  const char* name;
  bool fallback;
  bool fileWritable;
  bool fileExists;
  bool saved;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class FolderRefusingNewFiles : public SafeWrite, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(FolderRefusingNewFiles, WritesInPlaceOnlyWhereAskedAndAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder that refuses nobody";
  const InPlaceCase& c = GetParam();
  ASSERT_EQ(::chmod(work.path().c_str(), 0755), 0);
  const std::string folder = work.file("locked");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/Document";
  ino_t before = 0;
  if (c.fileExists) {
    writeBytes(file, kOld);
    if (c.fileWritable) {
      ASSERT_EQ(::chown(file.c_str(), nobodyUser(), nobodyGroup()), 0);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    before = statOf(file).st_ino;
  }

  fileio::ReplaceOptions options;
  options.inPlaceFallback = c.fallback;
  options.mode = 0600;
  options.exactMode = true;
  const std::optional<int> status = runAsNobody([&] { return replaceWith(file, kNew, options) ? 10 : 11; });
  ASSERT_TRUE(status.has_value());
  if (*status == kChildCannotDrop) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(*status, c.saved ? 10 : 11);

  EXPECT_EQ(namesIn(folder), c.fileExists ? std::vector<std::string>{"Document"} : std::vector<std::string>{});
  if (!c.fileExists) return;
  EXPECT_EQ(readBytes(file), c.saved ? kNew : kOld);
  EXPECT_EQ(statOf(file).st_ino, before);
  EXPECT_EQ(statOf(file).st_mode & 0777, c.saved ? 0600u : 0644u);
}

INSTANTIATE_TEST_SUITE_P(InPlace, FolderRefusingNewFiles,
                         ::testing::Values(InPlaceCase{"WritableFile", true, true, true, true},
                                           InPlaceCase{"WritableFileWithoutFallback", false, true, true, false},
                                           InPlaceCase{"FileNotWritable", true, false, true, false},
                                           InPlaceCase{"NoFile", true, true, false, false}),
                         [](const ::testing::TestParamInfo<InPlaceCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace typecove_test
