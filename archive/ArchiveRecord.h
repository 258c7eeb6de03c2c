// The font archive record stored in the current document's dictionary.
#pragma once

namespace tcove {

// The current document's dictionary holds a complete enough record to extract.
bool documentHasArchive();

// The current document's record is complete, and its computer identifier is not this computer's.
bool documentHasArchiveFromAnotherComputer();

}  // namespace tcove
