// Writing the current document's font archive beside it as a zip file.
#pragma once

namespace tcove {

// Extracts the current document's archive, checking a required password against the shared setting.
void extractArchive();

}  // namespace tcove
