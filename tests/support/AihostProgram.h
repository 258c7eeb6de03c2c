// The aihost program this build made, run on the command line as a user runs it, with the module this
// build made.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace typecove_test {

// What a run printed and how it ended.
struct ProgramRun {
  int status = -1;  // -1 when it ended by a signal or ran past its bound
  std::string output;
  std::string errors;
};

// Runs aihost with the module and the host data folder home, then arguments, each single-quoted for the
// shell. Output and errors are kept in files of home. A run that takes more than two minutes is stopped.
inline ProgramRun runAihost(const TempFolder& home, const std::vector<std::string>& arguments) {
  std::string command = std::string("timeout -s KILL 120 '") + AIHOST_PATH + "' --plugin '" +
                        TYPECOVE_MODULE_PATH + "' --home '" + home.path() + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " >'" + home.file("out") + "' 2>'" + home.file("err") + "'";
  const int status = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(status) && WEXITSTATUS(status) != 137 ? WEXITSTATUS(status) : -1;
  run.output = readBytes(home.file("out"));
  run.errors = readBytes(home.file("err"));
  return run;
}

}  // namespace typecove_test
