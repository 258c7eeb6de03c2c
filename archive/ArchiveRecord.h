// The font archive record stored in the current document's dictionary.
#pragma once

namespace tcove {

// The current document's dictionary holds a complete enough record to extract.
bool documentHasArchive();

}  // namespace tcove
