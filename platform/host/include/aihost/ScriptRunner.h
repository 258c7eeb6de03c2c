// `aihost run SCRIPT`: one host action a line; every area adds its own commands.
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace aihost {

class Host;

// Thrown by a command whose words or situation are wrong; the runner reports it with the line number.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptRunner {
 public:
  // args are the words after the command; "double quoted" words may hold blanks, \" and \\ and \n.
  using Command = std::function<void(Host& host, const std::vector<std::string>& args)>;

  explicit ScriptRunner(Host& host);
  void addCommand(const std::string& name, const std::string& usage, Command command);
  // Runs every line; blank lines and lines starting with # are skipped. Returns 0, or 1 after the
  // first failing line (reported on the transcript as "error: line N: ...").
  int run(std::istream& script);
  int runFile(const std::string& path);
  // One line, throwing ScriptError.
  void runLine(const std::string& line);
  // A queued line (run later, inside a modal dialog) that failed; the running script then stops after
  // its current line.
  void runQueuedLine(const std::string& line);
  // Lines "name usage" of every command, for --help.
  std::vector<std::string> usage() const;

  static std::vector<std::string> splitWords(const std::string& line);

 private:
  Host& host_;
  std::map<std::string, std::pair<std::string, Command>> commands_;
  bool queuedLineFailed_ = false;
};

}  // namespace aihost
