// A received document names its fonts' files, but only those in its own folder travel with it: what it
// names elsewhere (an absolute path, "..", a link that leads out) is passed over by `aihost archive` and
// so never comes back out of `aihost extract`.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../support/AihostProgram.h"
#include "../support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using typecove_test::ProgramRun;
using typecove_test::runAihost;
using typecove_test::TempFolder;
using typecove_test::writeBytes;

// What a shell command printed.
std::string outputOf(const std::string& command) {
  // Reads the command's standard output through the shell until fread returns 0; when popen fails
  // the result is empty, which then fails the comparison it feeds.
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search resumes one byte past each match, so overlapping matches each count: "aaa" holds
  // "aa" twice.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(DocumentFontFiles, OnlyFilesInTheDocumentsFolderAreArchivedAndExtracted) {
  TempFolder home;
  TempFolder outside;
  TempFolder received;
  // The key lies in a folder of its own, so the document can reach it only by an absolute path or
  // a link.
  writeBytes(outside.file("id_rsa"), "someone's private key");
  // This file sits one level above the Poster folder, where "../notes.txt" reaches it.
  writeBytes(received.file("notes.txt"), "notes beside the document's folder");
  const std::string folder = received.file("Poster");
  fs::create_directories(folder + "/fonts");
  writeBytes(folder + "/Inside.ttf", "inside|");
  writeBytes(folder + "/fonts/Sub.ttf", "in a subfolder|");
  writeBytes(folder + "/Elsewhere.ttf", "linked from inside|");
  // Resolved from fonts/, "../Elsewhere.ttf" lands on Poster/Elsewhere.ttf, so this link stays
  // inside the folder; Key.ttf below points out to the key.
  fs::create_symlink("../Elsewhere.ttf", folder + "/fonts/Linked.ttf");
  fs::create_symlink(outside.file("id_rsa"), folder + "/fonts/Key.ttf");
  // Each pair is a font's name and its file as the document gives it; the first three lie inside
  // the folder, the last three outside.
  const std::string fonts[][2] = {{"Inside", "Inside.ttf"},       {"Sub", "fonts/Sub.ttf"},
                                  {"Linked In", "fonts/Linked.ttf"}, {"Absolute", outside.file("id_rsa")},
                                  {"Dot Dot", "../notes.txt"},      {"Linked Out", "fonts/Key.ttf"}};
  std::string table;
  std::string runs;
  for (const auto& font : fonts) {
    // Both text frames receive the same runs, so each font is asked for twice; that is what the
    // once-only count of passed-over files checks.
    table += std::string(table.empty() ? "" : ", ") + R"({"name": ")" + font[0] + R"(", "files": [")" + font[1] +
             "\"]}";
    runs += std::string(runs.empty() ? "" : ", ") + R"({"font": ")" + font[0] + R"(", "text": "a"})";
  }
  const std::string document = folder + "/Poster.ai";
  writeBytes(document, R"({"formatVersion": 1, "fonts": [)" + table + R"(], "textFrames": [{"runs": [)" + runs +
                           "]}, {\"runs\": [" + runs + "]}]}");

  const ProgramRun archived = runAihost(home, {"archive", document});
  EXPECT_EQ(archived.status, 0) << archived.errors;
  EXPECT_NE(archived.output.find("error: These Fonts are not Activated and Could Not Be Copied by Typecove:\\n\\n"
                                 "Absolute\\nDot Dot\\nLinked Out\\n\n"),
            std::string::npos)
      << archived.output;
  // The contained list is by name (Linked In before Sub), not in table order.
  EXPECT_NE(archived.output.find("  Contains fonts:\n  Inside\n  Linked In\n  Sub\n"), std::string::npos);
  // Each file passed over is told once, though two frames ask for it.
  EXPECT_EQ(occurrences(archived.errors, "aihost: passed over file "), 3u) << archived.errors;
  const std::string outsideTheFolder = "\": it lies outside the document's folder \"" + folder + "\"";
  for (const char* font : {"Absolute", "Dot Dot", "Linked Out"}) {
    EXPECT_EQ(occurrences(archived.errors, std::string(" of font \"") + font + outsideTheFolder), 1u) << font;
  }

  const ProgramRun extracted = runAihost(home, {"extract", document});
  EXPECT_EQ(extracted.status, 0) << extracted.errors;
  const std::string zip = "'" + folder + "/Poster_fonts.zip'";
  // Entries keep only their base names: fonts/Sub.ttf is stored as Sub.ttf, and the link under its
  // own name Linked.ttf.
  EXPECT_EQ(outputOf("unzip -Z1 " + zip), "Inside.ttf\nLinked.ttf\nSub.ttf\n");
  // unzip -p writes the entries' bytes back to back in archive order; the '|' ends each one, and
  // Linked.ttf yields Elsewhere.ttf's bytes, so the link was followed.
  EXPECT_EQ(outputOf("unzip -p " + zip), "inside|linked from inside|in a subfolder|");
}

}  // namespace
