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
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
(cd "$sanitize_build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

bash "$root/tools/fuzz.sh"
