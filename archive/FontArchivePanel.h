// The "Typecove" panel: its width, from which the panel's size and its right-hand positions derive.
// The panel's operations are members of tcove::Plugin.
#pragma once

// Set to 240.0 when the module loads, never changed afterwards.
extern double gPanelWidth;

namespace tcove {

// The archived-document indicator's own tooltip, while the current document's record lists no fonts.
extern const char kIndicatorTooltip[];

}  // namespace tcove
