// The aihost program this build made, run on the command line as a user runs it, with the module this
// build made.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"

extern char** environ;

namespace typecove_test {

// What a run printed and how it ended.
struct ProgramRun {
  int status = -1;  // -1 when it ended by a signal or ran past its bound
  std::string output;
  std::string errors;
};

// aihost started in the background, as a script starts several side by side: with the module and the
// host data folder home, then arguments, each single-quoted for the shell; its output and errors are kept
// in files of home named after tag. A run that takes more than two minutes is stopped. Under a
// fileSizeLimit (bytes; 0 for none) it may write no larger file, as under `ulimit -f`.
class AihostRun {
 public:
  AihostRun(const TempFolder& home, const std::vector<std::string>& arguments, const std::string& tag = "",
            uint64_t fileSizeLimit = 0)
      : output_(home.file("out" + tag)), errors_(home.file("err" + tag)) {
    std::string command = "timeout -s KILL 120 ";
    if (fileSizeLimit > 0) command += "prlimit --fsize=" + std::to_string(fileSizeLimit) + " ";
    command += std::string("'") + AIHOST_PATH + "' --plugin '" + TYPECOVE_MODULE_PATH + "' --home '" +
               home.path() + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " >'" + output_ + "' 2>'" + errors_ + "'";
    char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), command.data(), nullptr};
    if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~AihostRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  AihostRun(const AihostRun&) = delete;
  AihostRun& operator=(const AihostRun&) = delete;

  // True while it runs.
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == 0) return true;
    ended_ = ended == pid_ ? status : -1;
    pid_ = -1;
    return false;
  }
  // What it wrote to standard error so far.
  std::string errorsSoFar() const { return readBytes(errors_); }

  // Waits for it to end.
  ProgramRun wait() {
    int status = ended_;
    if (pid_ > 0) {
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    ProgramRun run;
    run.status = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
    run.output = readBytes(output_);
    run.errors = readBytes(errors_);
    return run;
  }

 private:
  std::string output_;
  std::string errors_;
  pid_t pid_ = -1;
  int ended_ = -1;
};

// Runs aihost as AihostRun starts it and waits for it to end.
inline ProgramRun runAihost(const TempFolder& home, const std::vector<std::string>& arguments,
                            uint64_t fileSizeLimit = 0) {
  return AihostRun(home, arguments, "", fileSizeLimit).wait();
}

}  // namespace typecove_test
