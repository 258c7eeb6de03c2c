// Script commands of the documents area. Output lines go to the transcript.
//
//   command               what it does (output)
//   new                   a new unsaved document "Untitled-N" becomes current
//   open PATH             opens a document file (or makes it current when it is open already)
//   save                  saves the current document to its file
//   save-as PATH          saves the current document to PATH, which becomes its file
//   close                 closes the current document
//   switch N              makes document N (from 0, as `documents` lists them) current
//   add-text "FONT" "TEXT"  a new text frame with one run of TEXT in the font named FONT
//   documents             ("documents: N", then "  I NAME" for each, with "(current)" and "(modified)")
//   record                (the current document's "m31c_Typecove" record: its entries' types, the
//                         require-password flag, whether a password is stored (never the password),
//                         the font list, the computer identifier and the files of the stored zip)
#include <zip.h>

#include <cerrno>
#include <cstdlib>

#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/ScriptRunner.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

using Args = std::vector<std::string>;

const char kRecordKey[] = "m31c_Typecove";

// Runs a document action with exactly count arguments; its failure becomes the script's error.
template <class Action>
void documentCommand(const Args& args, size_t count, const char* usage, Action action) {
  if (args.size() != count) throw ScriptError(std::string("expected: ") + usage);
  try {
    action();
  } catch (const DocumentError& error) {
    throw ScriptError(error.what());
  }
}

int32_t documentIndex(const std::string& word) {
  char* end = nullptr;
  errno = 0;
  const long index = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end || errno || index < 0 || index > INT32_MAX) {
    throw ScriptError("\"" + word + "\" is not a document number");
  }
  return static_cast<int32_t>(index);
}

// "NAME SIZE" of each file in the zip, or why it cannot be read.
std::vector<std::string> zipListing(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    const std::string reason = zip_error_strerror(&error);
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return {"zip: unreadable (" + reason + ")"};
  }
  std::vector<std::string> lines;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  lines.push_back("zip: " + std::to_string(count) + (count == 1 ? " file" : " files"));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    lines.push_back("  " + Transcript::oneLine(stat.name) + " " + std::to_string(stat.size));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  return lines;
}

// The record as a user may see it; the password itself is never shown.
std::vector<std::string> describeRecord(const std::optional<EntryValue>& record) {
  if (!record) return {"record: none"};
  if (record->type != EntryType::Array) return {std::string("record: not an array but ") + entryTypeName(record->type)};
  const std::vector<EntryValue>& entries = record->array;
  std::vector<std::string> lines = {"record: " + std::to_string(entries.size()) +
                                    (entries.size() == 1 ? " entry" : " entries")};
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string line = "  [" + std::to_string(i) + "] " + entryTypeName(entries[i].type);
    if (entries[i].type == EntryType::Binary) line += ", " + std::to_string(entries[i].bytes.size()) + " bytes";
    lines.push_back(line);
  }
  auto entryOf = [&](size_t index, EntryType type) -> const EntryValue* {
    return index < entries.size() && entries[index].type == type ? &entries[index] : nullptr;
  };
  if (const EntryValue* flag = entryOf(0, EntryType::Boolean)) {
    lines.push_back(std::string("  require password: ") + (flag->boolean ? "yes" : "no"));
  }
  if (const EntryValue* password = entryOf(1, EntryType::String)) {
    lines.push_back(std::string("  password: ") + (password->bytes.empty() ? "none" : "stored"));
  }
  if (const EntryValue* fonts = entryOf(3, EntryType::UnicodeString)) {
    lines.push_back("  font list:");
    size_t start = 0;
    for (;;) {
      const size_t end = fonts->bytes.find('\n', start);
      lines.push_back("    " + Transcript::oneLine(fonts->bytes.substr(start, end - start)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (const EntryValue* computer = entryOf(4, EntryType::String)) {
    lines.push_back("  computer: " + Transcript::oneLine(computer->bytes));
  }
  if (const EntryValue* zipBytes = entryOf(2, EntryType::Binary)) {
    for (const std::string& line : zipListing(zipBytes->bytes)) lines.push_back("  " + line);
  }
  return lines;
}

}  // namespace

void Documents::addScriptCommands(ScriptRunner& runner) {
  runner.addCommand("new", "", [](Host& host, const Args& args) {
    documentCommand(args, 0, "new", [&] { host.documents().newDocument(); });
  });
  runner.addCommand("open", "PATH", [](Host& host, const Args& args) {
    documentCommand(args, 1, "open PATH", [&] { host.documents().openDocument(args[0]); });
  });
  runner.addCommand("save", "", [](Host& host, const Args& args) {
    documentCommand(args, 0, "save", [&] { host.documents().saveDocument(); });
  });
  runner.addCommand("save-as", "PATH", [](Host& host, const Args& args) {
    documentCommand(args, 1, "save-as PATH", [&] { host.documents().saveDocumentAs(args[0]); });
  });
  runner.addCommand("close", "", [](Host& host, const Args& args) {
    documentCommand(args, 0, "close", [&] { host.documents().closeDocument(); });
  });
  runner.addCommand("switch", "N", [](Host& host, const Args& args) {
    documentCommand(args, 1, "switch N", [&] { host.documents().switchTo(documentIndex(args[0])); });
  });
  runner.addCommand("add-text", "\"FONT\" \"TEXT\"", [](Host& host, const Args& args) {
    documentCommand(args, 2, "add-text \"FONT\" \"TEXT\"",
                    [&] { host.documents().addTextFrame({TextRunSpec{args[0], args[1]}}); });
  });
  runner.addCommand("documents", "", [](Host& host, const Args& args) {
    documentCommand(args, 0, "documents", [&] {
      const std::vector<DocumentSummary> open = host.documents().summaries();
      host.transcript().add("documents: " + std::to_string(open.size()));
      for (size_t i = 0; i < open.size(); ++i) {
        std::string line = "  " + std::to_string(i) + " " + Transcript::oneLine(open[i].name);
        if (static_cast<int32_t>(i) == host.documents().currentIndex()) line += " (current)";
        if (open[i].modified) line += " (modified)";
        host.transcript().add(line);
      }
    });
  });
  runner.addCommand("record", "", [](Host& host, const Args& args) {
    documentCommand(args, 0, "record", [&] {
      for (const std::string& line : describeRecord(host.documents().dictionaryEntry(kRecordKey))) {
        host.transcript().add(line);
      }
    });
  });
}

}  // namespace aihost
