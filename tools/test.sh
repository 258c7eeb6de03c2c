#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test twice: as built for use, then built with
# AddressSanitizer (leak checking included) and UndefinedBehaviorSanitizer in build-sanitize/ (or
# $SANITIZE_BUILD_DIR), where the first report fails its test. Last, the preferences file's fuzz
# target replays its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"

bash "$root/tools/build.sh"
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

sanitize_build=${SANITIZE_BUILD_DIR:-$root/build-sanitize}
BUILD_DIR=$sanitize_build bash "$root/tools/build.sh" -DTYPECOVE_SANITIZE=ON
# exitcode: a program the tests expect to fail with 1 cannot hide a report behind that status.
# intercept_tls_get_addr=0: the runtime of this compiler (GCC 12's libasan, like LLVM's before 17) takes a
# dynamic TLS block that malloc happened to place 16 bytes past a 4 KiB boundary for an old glibc's, reads a
# range from the two words before it, and the leak check at exit dies on it with "Tracer caught signal 11":
# about one heap layout in 128, so a program fails or passes by its input's size. The documented remedy of
# google/sanitizers#1322 (fixed upstream in LLVM, reviews.llvm.org/D147459). Leak checking stays on: those
# blocks are then plain heap blocks, scanned like any other.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=86:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
(cd "$sanitize_build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

bash "$root/tools/fuzz.sh"
