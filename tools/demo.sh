#!/usr/bin/env bash
# Shows Typecove at work: builds it, then walks a user's road with the sample poster in a scratch
# folder (its own host data folder too, so nothing of the real user is touched):
# examples/demo.aihost, then the extracted zip listed by unzip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
log=$(mktemp)
echo "build: compiling Typecove and the simulated host (log: $log)"
if ! BUILD_DIR="$build" bash "$root/tools/build.sh" >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "build: failed; see $log" >&2
  exit 1
fi
rm -f "$log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
cp "$root/examples/Poster.ai" "$work/"
cd "$work"

echo
echo "demo: a scratch folder with a copy of examples/Poster.ai; the host's data folder is $work/home"
echo
"$build/platform/host/aihost" --plugin "$build/Typecove.so" --home "$work/home" run "$root/examples/demo.aihost"

echo
echo "== What Poster_fonts.zip holds, as unzip lists it:"
unzip -l Poster_fonts.zip
