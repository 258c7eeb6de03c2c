#!/usr/bin/env bash
# Speed of the archive against the everyday tools, on this machine, in one run (not part of CI).
# Builds a release build of its own, makes the benchmark documents in a temporary folder and prints,
# side by side, the medians of paired runs and their ratios:
#   archive   aihost archive of a document using the 22 DejaVu faces   vs  zip -q -6 -j of the same files
#   extract   aihost extract of that document's archive                 vs  unzip of the same zip
#   10,000    aihost archive of 100 frames x 100 runs over the 22 faces vs  the 22-run document
#   100,000   aihost archive of 1,000 frames x 100 runs over the 22 faces vs  the 22-run document
#   memory    peak resident size of the 100,000-run archive     vs  the 22-run one (the difference a run)
#   refresh   one 3-second panel refresh after a 10,000-run build (mean over 1000 refreshes)
# Usage: tools/bench.sh [RUNS]   (RUNS paired runs, 5 by default; BENCH_BUILD_DIR picks the build folder)
# To see a 2-core machine: taskset -c 0,1 tools/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
build=${BENCH_BUILD_DIR:-$root/build-bench}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release && cmake --build "$build" -j"$(nproc)" --target aihost typecove; } \
  >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
aihost=$build/platform/host/aihost
plugin=$build/Typecove.so

# The DejaVu faces: file and full name, one a line.
fc-list : file fullname | grep '/dejavu/' | sed 's/: :fullname=/\t/' | sort >"$work/faces"
faces=$(wc -l <"$work/faces")
[ "$faces" -gt 0 ] || { echo "bench: no DejaVu fonts (run tools/setup.sh)" >&2; exit 1; }
mapfile -t fontFiles < <(cut -f1 "$work/faces")
fontBytes=$(cat "${fontFiles[@]}" | wc -c)

# A document of FRAMES text frames of RUNS runs each, the runs cycling through the faces (no two
# neighbours share a font, so each is a run of its own).
document() {
  awk -F'\t' -v frames="$1" -v runs="$2" '{ name[n++] = $2 } END {
    printf "{\n  \"formatVersion\": 1,\n  \"textFrames\": [\n"
    for (i = 0; i < frames; i++) {
      printf "    {\"runs\": ["
      for (j = 0; j < runs; j++) {
        printf "%s{\"font\": \"%s\", \"text\": \"run %d \"}", (j ? ", " : ""), name[k % n], k
        k++
      }
      printf "]}%s\n", (i < frames - 1 ? "," : "")
    }
    printf "  ]\n}\n"
  }' "$work/faces"
}
document 1 "$faces" >"$work/small.ai"
document 100 100 >"$work/large.ai"
document 1000 100 >"$work/huge.ai"

# Runs a command in a fresh folder holding a copy of the document; prints its wall time in
# microseconds. The host gets a fresh data folder, so no run finds an earlier run's trash.
timed() {
  local doc=$1
  shift
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  [ -n "$doc" ] && cp "$work/$doc" "$dir/doc.ai"
  [ -f "$work/archived.ai" ] && cp "$work/archived.ai" "$dir/archived.ai"
  [ -f "$work/archived.zip" ] && cp "$work/archived.zip" "$dir/archived.zip"
  local start=${EPOCHREALTIME/./}
  (cd "$dir" && "$@" >/dev/null 2>&1) || { echo "bench: failed: $*" >&2; exit 1; }
  local end=${EPOCHREALTIME/./}
  rm -rf "$dir"
  echo $((end - start))
}

# Runs a command in a fresh folder holding a copy of the document, as timed does; prints the peak
# resident size of the command's process in kilobytes (getrusage of the child, by a helper of our own).
cat >"$work/peak.c" <<'C'
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
/* peak FILE COMMAND...: runs COMMAND and writes the peak resident size of its process to FILE. */
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
  FILE* out = fopen(argv[1], "w");
  if (!out || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 || fclose(out) != 0) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
C
cc -O1 -o "$work/peak" "$work/peak.c" || { echo "bench: cannot build the peak-memory helper" >&2; exit 1; }
peakKb() {
  local doc=$1
  shift
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp "$work/$doc" "$dir/doc.ai"
  (cd "$dir" && "$work/peak" "$dir/peak" "$@" >/dev/null 2>&1) || { echo "bench: failed: $*" >&2; exit 1; }
  cat "$dir/peak"
  rm -rf "$dir"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

host() { "$aihost" --plugin "$plugin" --home "$PWD/home" "$@"; }
export -f host
export aihost plugin

# The archived document and its zip, for the extraction.
(cd "$work" && cp small.ai archived.ai && "$aihost" --plugin "$plugin" --home "$work/home" archive archived.ai \
  >/dev/null && "$aihost" --plugin "$plugin" --home "$work/home" extract archived.ai >/dev/null &&
  mv archived_fonts.zip archived.zip && rm -rf home)

# Microseconds per panel refresh (the 3-second status timer) after a build of the large document: the
# host runs a script fed line by line, and the clock is read around the advance alone.
refreshTime() {
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp "$work/large.ai" "$dir/doc.ai"
  coproc HOST { cd "$dir" && exec "$aihost" --plugin "$plugin" --home "$dir/home" run /dev/stdin 2>&1; }
  local to=${HOST[1]} from=${HOST[0]} pid=$HOST_PID line start end
  waitFor() { while IFS= read -r line <&"$from"; do [ "$line" = "$1" ] && return 0; done; return 1; }
  printf '%s\n' start "advance 100" 'choose "Typecove"' 'open "doc.ai"' \
    'click "Update font archive" in "Typecove"' "echo bench-ready" >&"$to"
  waitFor bench-ready || { echo "bench: the refresh run failed" >&2; exit 1; }
  start=${EPOCHREALTIME/./}
  printf '%s\n' "advance $((3 * refreshes))" "echo bench-done" >&"$to"
  waitFor bench-done || { echo "bench: the refresh run failed" >&2; exit 1; }
  end=${EPOCHREALTIME/./}
  printf 'quit\n' >&"$to"
  exec {to}>&-
  wait "$pid" || true
  rm -rf "$dir"
  echo $(((end - start) / refreshes))
}
refreshes=1000

declare -a archive zip extract unzip small large huge hugeSmall refresh smallPeak hugePeak
for ((i = 0; i < runs; i++)); do
  archive+=("$(timed small.ai bash -c 'host archive doc.ai')")
  zip+=("$(timed small.ai zip -q -6 -j out.zip "${fontFiles[@]}")")
  extract+=("$(timed "" bash -c 'host extract archived.ai')")
  unzip+=("$(timed "" unzip -q -o archived.zip -d out)")
  small+=("$(timed small.ai bash -c 'host archive doc.ai')")
  large+=("$(timed large.ai bash -c 'host archive doc.ai')")
  hugeSmall+=("$(timed small.ai bash -c 'host archive doc.ai')")
  huge+=("$(timed huge.ai bash -c 'host archive doc.ai')")
  smallPeak+=("$(peakKb small.ai bash -c 'exec "$aihost" --plugin "$plugin" --home "$PWD/home" archive doc.ai')")
  hugePeak+=("$(peakKb huge.ai bash -c 'exec "$aihost" --plugin "$plugin" --home "$PWD/home" archive doc.ai')")
  refresh+=("$(refreshTime)")
done

m() { local -n values=$1; printf '%s\n' "${values[@]}" | median; }
mArchive=$(m archive) mZip=$(m zip) mExtract=$(m extract) mUnzip=$(m unzip)
mSmall=$(m small) mLarge=$(m large) mRefresh=$(m refresh)
mHuge=$(m huge) mHugeSmall=$(m hugeSmall) mSmallPeak=$(m smallPeak) mHugePeak=$(m hugePeak)

echo "bench: $(nproc) cores, $runs paired runs, $faces faces ($fontBytes bytes), medians"
printf '%-34s %12s   %-30s %12s   %7s  (target)\n' "" "time" "" "time" "ratio"
printf '%-34s %12s   %-30s %12s   %7s  (<= 1.0x)\n' "archive, 22-run document" "$(ms "$mArchive")" \
  "zip -q -6 -j, same files" "$(ms "$mZip")" "$(ratio "$mArchive" "$mZip")"
printf '%-34s %12s   %-30s %12s   %7s  (<= 1.5x)\n' "extract" "$(ms "$mExtract")" "unzip, same zip" \
  "$(ms "$mUnzip")" "$(ratio "$mExtract" "$mUnzip")"
printf '%-34s %12s   %-30s %12s   %7s  (<= 2x)\n' "archive, 10,000-run document" "$(ms "$mLarge")" \
  "archive, 22-run document" "$(ms "$mSmall")" "$(ratio "$mLarge" "$mSmall")"
printf '%-34s %12s   %-30s %12s   %7s  (<= 6x)\n' "archive, 100,000-run document" "$(ms "$mHuge")" \
  "archive, 22-run document" "$(ms "$mHugeSmall")" "$(ratio "$mHuge" "$mHugeSmall")"
printf '%-34s %12s   %-30s %12s   %7s  (< 1 KB a run)\n' "peak memory, 100,000-run document" \
  "$(mb "$mHugePeak")" "22-run document" "$(mb "$mSmallPeak")" \
  "$(awk -v a="$mHugePeak" -v b="$mSmallPeak" 'BEGIN { printf "%.2f KB", (a - b) / 100000 }')"
printf '%-34s %12s   (after a 10,000-run build, mean of %d refreshes)    (< 1 ms)\n' "panel refresh, each" \
  "$(awk -v us="$mRefresh" 'BEGIN { printf "%.3f ms", us / 1000 }')" "$refreshes"
