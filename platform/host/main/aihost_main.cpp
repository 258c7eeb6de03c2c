// aihost: the simulated host on the command line.
//
//   aihost [--plugin PATH] [--home DIR] [--version N] [--machine-id ID] [--user NAME] [--org ORG] run SCRIPT
//
// Runs SCRIPT (one host action a line, see HostCommands.cpp and each area's commands) and prints the
// transcript as it goes. Exit status: 0 when every line ran, 1 after a failing line or a module that
// cannot be loaded, 2 for a wrong command line.
//
// Without --plugin the host loads the Typecove.so beside the aihost program when there is one, else the
// one this build made (AIHOST_DEFAULT_PLUGIN); when neither exists no plug-in is loaded and `start`
// fails. A plug-in still running when the script ends is quit, as a host quits at exit; then every
// misuse the host noticed is listed on standard error.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "aihost/Host.h"
#include "aihost/ScriptRunner.h"
#include "aihost/Transcript.h"

namespace {

const char* const kUsage =
    "usage: aihost [--plugin PATH] [--home DIR] [--version N] [--machine-id ID] [--user NAME] [--org ORG] "
    "run SCRIPT\n";

struct CommandLine {
  aihost::HostOptions options;
  std::string plugin;
  std::vector<std::string> words;  // the subcommand and its operands
  bool help = false;
};

bool parseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  const std::map<std::string, std::string*> textOptions = {
      {"--plugin", &line.plugin},          {"--home", &line.options.home},
      {"--machine-id", &line.options.machineId}, {"--user", &line.options.userName},
      {"--org", &line.options.organization}};
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help" || word == "-h") {
      line.help = true;
      continue;
    }
    if (word.rfind("--", 0) != 0) {
      line.words.push_back(word);
      continue;
    }
    if (i + 1 == argc) {
      error = word + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    auto text = textOptions.find(word);
    if (text != textOptions.end()) {
      *text->second = value;
    } else if (word == "--version") {
      char* end = nullptr;
      const long version = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end || version < 0 || version > 1000) {
        error = "--version needs a major version number";
        return false;
      }
      line.options.majorVersion = static_cast<int32_t>(version);
    } else {
      error = "unknown option " + word;
      return false;
    }
  }
  return true;
}

std::string defaultPlugin() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto beside = program.parent_path() / "Typecove.so";
    if (std::filesystem::exists(beside, error)) return beside.string();
  }
#ifdef AIHOST_DEFAULT_PLUGIN
  if (std::filesystem::exists(AIHOST_DEFAULT_PLUGIN, error)) return AIHOST_DEFAULT_PLUGIN;
#endif
  return "";
}

int run(const CommandLine& line, const std::string& script) {
  aihost::Host host(line.options);
  host.transcript().echoTo(&std::cout);
  const std::string plugin = line.plugin.empty() ? defaultPlugin() : line.plugin;
  std::string error;
  if (!plugin.empty() && !host.loadModule(plugin, error)) {
    host.transcript().add("error: " + error);
    return 1;
  }
  aihost::ScriptRunner runner(host);
  const int status = runner.runFile(script);
  if (host.started()) host.quit();
  for (const std::string& problem : host.problems()) std::cerr << "aihost: problem: " << problem << "\n";
  return status;
}

void printHelp(const CommandLine& line) {
  std::cout << kUsage << "\nscript commands:\n";
  aihost::Host host(line.options);
  aihost::ScriptRunner runner(host);
  for (const std::string& usage : runner.usage()) std::cout << "  " << usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    std::cerr << "aihost: " << error << "\n" << kUsage;
    return 2;
  }
  if (line.help) {
    printHelp(line);
    return 0;
  }
  if (line.words.size() == 2 && line.words[0] == "run") return run(line, line.words[1]);
  std::cerr << kUsage;
  return 2;
}
