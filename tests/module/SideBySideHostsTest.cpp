// aihost jobs started side by side, as a script archiving a folder of documents starts them: hosts on
// one data folder take its user folder in turn, each waiting for the one before to end; hosts on
// different data folders never wait for each other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/AihostProgram.h"
#include "../support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using typecove_test::AihostRun;
using typecove_test::namesIn;
using typecove_test::ProgramRun;
using typecove_test::readBytes;
using typecove_test::runAihost;
using typecove_test::TempFolder;
using typecove_test::writeBytes;

const std::string kExamples = std::string(TYPECOVE_SOURCE_DIR) + "/examples/";

std::string waitingLine(const TempFolder& home) {
  return "aihost: another host is running on the user folder \"" + home.file("aihost/User Folder/") +
         "\"; waiting until it ends\n";
}

// The lines of text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A document of one font whose file lies in the document's folder: a build that copies and zips a
// file, and little else.
std::string smallDocument(const TempFolder& work, const std::string& name) {
  fs::create_directories(work.file("fonts"));
  writeBytes(work.file("fonts/" + name + ".ttf"), std::string(1 << 20, name[0]));
  const std::string path = work.file(name + ".ai");
  writeBytes(path, R"({"formatVersion": 1, "fonts": [{"name": "Face", "files": ["fonts/)" + name +
                       R"(.ttf"]}], "textFrames": [{"runs": [{"font": "Face", "text": "a"}]}]})");
  return path;
}

TEST(SideBySideHosts, ArchivesOnOneHomeAllCompleteAndLeaveNothingInTheUserFolder) {
  TempFolder work;
  TempFolder home;
  const std::string poster = smallDocument(work, "Poster");
  const std::string letter = smallDocument(work, "Letter");
  const struct {
    const char* what;
    std::vector<std::string> documents;  // one host each, all started at once
  } rounds[] = {
      {"eight hosts on one document", {poster, poster, poster, poster, poster, poster, poster, poster}},
      {"eight hosts on two documents", {poster, letter, poster, letter, poster, letter, poster, letter}},
      {"eight hosts on one document again", {letter, letter, letter, letter, letter, letter, letter, letter}},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.what);
    std::vector<std::unique_ptr<AihostRun>> runs;
    for (size_t i = 0; i < round.documents.size(); ++i) {
      runs.push_back(std::make_unique<AihostRun>(home, std::vector<std::string>{"archive", round.documents[i]},
                                                 std::to_string(i)));
    }
    for (auto& started : runs) {
      const ProgramRun run = started->wait();
      EXPECT_EQ(run.status, 0) << run.output << run.errors;
      // Waiting is all a host may have to say.
      for (const std::string& line : linesOf(run.errors)) EXPECT_EQ(line, waitingLine(home));
    }
    EXPECT_EQ(namesIn(home.file("aihost/User Folder")), std::vector<std::string>());
  }
  for (const std::string& document : {poster, letter}) {
    const ProgramRun info = runAihost(home, {"info", document});
    EXPECT_NE(info.output.find("record: 5 entries\n"), std::string::npos) << info.output;
  }
}

// Waits until the run has written text to standard error; false when it ended first (a run that hangs
// is ended by its own bound).
bool waitForErrors(AihostRun& run, const std::string& text) {
  for (;;) {
    const bool ended = !run.running();
    if (run.errorsSoFar().find(text) != std::string::npos) return true;
    if (ended) return false;
    ::poll(nullptr, 0, 10);
  }
}

TEST(SideBySideHosts, ASecondHostOnOneHomeWaitsAndSaysSoOnceWhileAnotherHomeGoesOn) {
  TempFolder work;
  TempFolder home;
  TempFolder otherHome;
  const std::string poster = work.file("Poster.ai");
  fs::copy_file(kExamples + "Poster.ai", poster);
  const std::string before = readBytes(poster);

  // A host of home runs: its lock is held here.
  fs::create_directories(home.file("aihost"));
  const int held = ::open(home.file("aihost/user-folder.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  // info never starts the plug-in, so it never needs the user folder.
  const ProgramRun info = runAihost(home, {"info", poster});
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.errors, "");
  const ProgramRun elsewhere = runAihost(otherHome, {"archive", poster});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.errors;
  EXPECT_EQ(elsewhere.errors, "") << "a host on another home does not wait";
  const std::string archivedElsewhere = readBytes(poster);
  EXPECT_NE(archivedElsewhere, before);

  AihostRun second(home, {"archive", poster});
  const bool told = waitForErrors(second, waitingLine(home));
  EXPECT_TRUE(told) << second.errorsSoFar();
  EXPECT_TRUE(second.running()) << "it runs on once it was told another host runs";
  EXPECT_EQ(readBytes(poster), archivedElsewhere) << "it has not touched the document while it waits";
  ::close(held);

  const ProgramRun run = second.wait();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.errors, waitingLine(home));
}

}  // namespace
