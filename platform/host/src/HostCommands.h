// The script commands of the host's core (plug-in lifecycle, menus, clock, alerts, runtime facts).
#pragma once

namespace aihost {

class ScriptRunner;

void addHostCommands(ScriptRunner& runner);

}  // namespace aihost
