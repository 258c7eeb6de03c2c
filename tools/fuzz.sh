#!/usr/bin/env bash
# Fuzzes the preferences file's reader and writer (tests/fuzz/PreferencesFuzzTarget.cpp), built with
# clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ (or
# $FUZZ_BUILD_DIR).
#   tools/fuzz.sh              replays the seed corpus tests/fuzz/corpus/preferences (seconds)
#   tools/fuzz.sh --minutes N  runs a campaign of N minutes from the seeds; the inputs it finds are
#                              kept in build-fuzz/corpus, a crashing input in build-fuzz/crash-*
# Exits non-zero on the first crash, hang or failed round trip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

minutes=
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes=${2:?--minutes needs a number}; shift 2 ;;
    *) echo "usage: tools/fuzz.sh [--minutes N]" >&2; exit 2 ;;
  esac
done

bash "$root/tools/setup.sh"
mkdir -p "$build"
kit=$root/platform/kit
target=$build/preferences_fuzzer
clang++-14 -std=c++17 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$kit/include" "$kit/src/JsonNode.cpp" "$kit/src/JsonReader.cpp" "$kit/src/JsonWriter.cpp" \
  "$root/tests/fuzz/PreferencesFuzzTarget.cpp" -o "$target"

seeds=$root/tests/fuzz/corpus/preferences
options=(-dict="$root/tests/fuzz/preferences.dict" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/")
if [ -z "$minutes" ]; then
  # -runs=0: every seed is run once, then libFuzzer stops.
  "$target" "${options[@]}" -runs=0 "$seeds"
  echo "fuzz: every seed read, wrote and read back without a fault"
else
  mkdir -p "$build/corpus"
  "$target" "${options[@]}" -max_total_time=$((minutes * 60)) -print_final_stats=1 "$build/corpus" "$seeds"
fi
