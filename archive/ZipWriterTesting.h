// A seam for tests of the zip writer: a build can be stopped, and killed, while its zip is written.
#pragma once

namespace tcove {
namespace testing {

// Called each time the zip writer has written the bytes of its zip file, before that file takes its
// name; null for none. Process-wide: set it in a forked child or put it back afterwards.
void setZipWrittenHook(void (*hook)());

}  // namespace testing
}  // namespace tcove
