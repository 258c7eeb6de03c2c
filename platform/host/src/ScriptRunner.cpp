/*
 * Runs line-based host scripts. Each non-blank, non-comment line is split into words; the first
 * names a registered command and the rest are its arguments. Commands come from the host, windows
 * and documents at construction. The first failing line writes its number and message to the
 * transcript and stops the script with 1, while a clean run returns 0.
 */
#include "aihost/ScriptRunner.h"

#include <fstream>

#include "HostCommands.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"

namespace aihost {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ScriptRunner::ScriptRunner(Host& host) : host_(host) {
  addHostCommands(*this);
  host.windows().addScriptCommands(*this);
  host.documents().addScriptCommands(*this);
}

void ScriptRunner::addCommand(const std::string& name, const std::string& usage, Command command) {
  // A name added again replaces the earlier usage and command.
  commands_[name] = {usage, std::move(command)};
}

int ScriptRunner::run(std::istream& script) {
  std::string line;
  // number counts every line, including blank and comment lines, so the reported line matches the
  // file.
  for (int number = 1; std::getline(script, line); ++number) {
    // Drops a CR so that files with CRLF endings parse like LF ones.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      // Reset for each line. runQueuedLine sets the flag, so a queued line that fails while this
      // line runs fails this line even if the exception was caught on the way out.
      queuedLineFailed_ = false;
      runLine(line);
      if (queuedLineFailed_) throw ScriptError("a command queued for a dialog failed");
    } catch (const std::exception& error) {
      host_.transcript().add("error: line " + std::to_string(number) + ": " + Transcript::oneLine(error.what()));
      return 1;
    }
  }
  return 0;
}

int ScriptRunner::runFile(const std::string& path) {
  std::ifstream script(path);
  if (!script) {
    host_.transcript().add("error: cannot read the script " + Transcript::oneLine(path));
    return 1;
  }
  return run(script);
}

void ScriptRunner::runLine(const std::string& line) {
  std::vector<std::string> words = splitWords(line);
  if (words.empty()) return;
  auto command = commands_.find(words.front());
  if (command == commands_.end()) throw ScriptError("unknown command \"" + words.front() + "\"");
  words.erase(words.begin());
  command->second.second(host_, words);
}

void ScriptRunner::runQueuedLine(const std::string& line) {
  try {
    runLine(line);
  } catch (...) {
    queuedLineFailed_ = true;
    throw;
  }
}

std::vector<std::string> ScriptRunner::usage() const {
  std::vector<std::string> lines;
  for (const auto& command : commands_)
    lines.push_back(command.first + (command.second.first.empty() ? "" : " " + command.second.first));
  return lines;
}

std::vector<std::string> ScriptRunner::splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  const size_t end = line.size();
  for (;;) {
    while (at < end && isBlank(line[at])) ++at;
    if (at == end) return words;
    std::string word;
    // An unquoted word runs to the next blank, so any quotes inside it are kept as plain
    // characters.
    if (line[at] != '"') {
      while (at < end && !isBlank(line[at])) word += line[at++];
      words.push_back(word);
      continue;
    }
    // Inside quotes, backslash-n gives a newline, and backslash-quote and backslash-backslash give
    // the character itself; any other escape keeps its backslash, so "a\tb" yields the four
    // characters a\tb.
    bool closed = false;
    for (++at; at < end && !closed;) {
      char c = line[at++];
      if (c == '"') {
        closed = true;
      } else if (c == '\\' && at < end) {
        char escaped = line[at++];
        if (escaped == 'n') word += '\n';
        else if (escaped == '"' || escaped == '\\') word += escaped;
        else word += std::string("\\") + escaped;
      } else {
        word += c;
      }
    }
    if (!closed) throw ScriptError("a quoted word has no closing quote");
    // So "a"b is an error rather than two words; an empty pair of quotes gives an empty word.
    if (at < end && !isBlank(line[at])) throw ScriptError("a blank must follow a quoted word");
    words.push_back(word);
  }
}

}  // namespace aihost
