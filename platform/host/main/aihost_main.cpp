// aihost: the simulated host on the command line.
//
//   aihost [--plugin PATH] [--home DIR] [--version N] [--machine-id ID] [--user NAME] [--org ORG] run SCRIPT
//   aihost [OPTIONS] archive DOC | extract DOC [--password P] | info DOC
//
// run: runs SCRIPT (one host action a line, see HostCommands.cpp and each area's commands) and prints
// the transcript as it goes. Exit status: 0 when every line ran, 1 after a failing line or a module that
// cannot be loaded, 2 for a wrong command line.
// archive, extract, info: the everyday jobs on one document (MainJobs.h); 0 only when the job did what it
// says (an archive built and saved, or nothing to archive; the zip written; the record printed), 1
// otherwise.
//
// Without --plugin the host loads the Typecove.so beside the aihost program when there is one, else the
// one this build made (AIHOST_DEFAULT_PLUGIN); when neither exists no plug-in is loaded and `start`
// fails. A plug-in still running when the script ends is quit, as a host quits at exit; then every
// misuse the host noticed is listed on standard error.
//
// A host that starts the plug-in (run's `start`, archive, extract) holds its data folder's user folder
// until it ends; a second one on the same data folder says on standard error that it waits, and waits
// (UserFolderLock.h). info never starts the plug-in, so it never waits. What the host tells beside the
// transcript goes to standard error as it comes.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "aihost/Host.h"
#include "aihost/MainJobs.h"
#include "aihost/ScriptRunner.h"
#include "aihost/Transcript.h"

namespace {

const char* const kUsage =
    "usage: aihost [--plugin PATH] [--home DIR] [--version N] [--machine-id ID] [--user NAME] [--org ORG] "
    "run SCRIPT\n"
    "       aihost [OPTIONS] archive DOC | extract DOC [--password P] | info DOC\n";

struct CommandLine {
  aihost::HostOptions options;
  std::string plugin;
  std::string password;  // extract only
  std::vector<std::string> words;  // the subcommand and its operands
  bool help = false;
};

bool parseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  const std::map<std::string, std::string*> textOptions = {
      {"--plugin", &line.plugin},          {"--home", &line.options.home},
      {"--machine-id", &line.options.machineId}, {"--user", &line.options.userName},
      {"--org", &line.options.organization},    {"--password", &line.password}};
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

// Runs body on a host with the plug-in loaded; a plug-in still running afterwards is quit.
int withHost(const CommandLine& line, const std::function<int(aihost::Host&)>& body) {
  aihost::Host host(line.options);
  host.transcript().echoTo(&std::cout);
  host.tellTo(&std::cerr);
  const std::string plugin = line.plugin.empty() ? defaultPlugin() : line.plugin;
  std::string error;
  if (!plugin.empty() && !host.loadModule(plugin, error)) {
    host.transcript().add("error: " + aihost::Transcript::oneLine(error));
    return 1;
  }
  const int status = body(host);
  if (host.started()) host.quit();
  for (const std::string& problem : host.problems())
    std::cerr << "aihost: problem: " << aihost::Transcript::oneLine(problem) << "\n";
  return status;
}

int run(const CommandLine& line, const std::string& script) {
  return withHost(line, [&](aihost::Host& host) { return aihost::ScriptRunner(host).runFile(script); });
}

// The job of archive, extract or info on the document named after it; empty for any other word.
std::function<int(aihost::Host&)> documentJob(const CommandLine& line) {
  const std::string& job = line.words[0];
  const std::string document = line.words[1];
  const std::string password = line.password;
  if (job == "archive") {
    return [document](aihost::Host& host) { return aihost::archiveDocument(host, document, std::cerr); };
  }
  if (job == "extract") {
    return [document, password](aihost::Host& host) {
      return aihost::extractDocument(host, document, password, std::cerr);
    };
  }
  if (job == "info") {
    return [document](aihost::Host& host) { return aihost::describeDocument(host, document, std::cerr); };
  }
  return {};
}

void printHelp(const CommandLine& line) {
  std::cout << kUsage << "\nscript commands:\n";
  aihost::Host host(line.options);
  aihost::ScriptRunner runner(host);
  for (const std::string& usage : runner.usage()) std::cout << "  " << usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit (ulimit -f) then fails with EFBIG like any failed write, and says
  // why, where the signal's default would end the host without a word, its workspace left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  CommandLine line;
  std::string error;
  if (!parseCommandLine(argc, argv, line, error)) {
    std::cerr << "aihost: " << aihost::Transcript::oneLine(error) << "\n" << kUsage;
    return 2;
  }
  if (line.help) {
    printHelp(line);
    return 0;
  }
  // --password belongs to extract alone.
  if (line.words.size() == 2 && (line.password.empty() || line.words[0] == "extract")) {
    if (line.words[0] == "run") return run(line, line.words[1]);
    if (const auto job = documentJob(line)) return withHost(line, job);
  }
  std::cerr << kUsage;
  return 2;
}
