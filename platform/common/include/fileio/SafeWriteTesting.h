// Seams for tests of code that replaces files: they reach the cases a test cannot make the file
// system give on demand. Process-wide; set them in a forked child or put them back afterwards.
#pragma once

namespace fileio {
namespace testing {

// Off: every replace makes a named temporary, as on a file system without unnamed ones.
void allowUnnamedTemporaries(bool allowed);

// Called in every replace once its writer has written the temporary, before it is flushed and
// named; null for none. A test stops a save there to kill it.
void setAfterWriteHook(void (*hook)());

}  // namespace testing
}  // namespace fileio
