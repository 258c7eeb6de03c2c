// Suites of the host's core that belong to no single area.
#pragma once

namespace aihost {

class Host;

// "TC System Suite": clock, folders, identity, input state, one-button alert, delays, posted tasks.
void installSystemSuite(Host& host);
// "SP Plugins Suite": the plug-in's name.
void installPluginsSuite(Host& host);

}  // namespace aihost
