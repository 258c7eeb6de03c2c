#!/usr/bin/env bash
# Shows Typecove at work: builds it, then walks the sample poster's road in scratch folders, each
# computer with its own host data folder, so nothing of the real user is touched: the designer
# protects and archives it (examples/demo.aihost), `aihost info` shows the record the file carries,
# and a print shop extracts the fonts in extract-only mode (examples/demo-printshop.aihost); unzip
# lists the zip it got.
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
aihost() { "$build/platform/host/aihost" --plugin "$build/Typecove.so" "$@"; }

# The designer's computer: a scratch folder with the poster, and its own host data folder.
mkdir -p "$work/studio/home"
cp "$root/examples/Poster.ai" "$work/studio/"
cd "$work/studio"
echo
echo "demo: the designer's computer, a scratch folder with a copy of examples/Poster.ai"
echo
aihost --home "$work/studio/home" run "$root/examples/demo.aihost"

echo
echo "== What the saved poster now holds, as 'aihost info Poster.ai' shows it (never the password):"
aihost --home "$work/studio/home" info Poster.ai

# The print shop: another computer, with its own identifier and data folder, gets the saved poster.
mkdir -p "$work/printshop/home"
cp Poster.ai "$work/printshop/"
cd "$work/printshop"
echo
echo "demo: the poster is sent to a print shop, another computer with a folder of its own"
echo
aihost --home "$work/printshop/home" --machine-id 5e8a3f12-7c4b-4d9e-a1f0-2b6c8d4e9a73 \
  run "$root/examples/demo-printshop.aihost"

echo
echo "== What the print shop's Poster_fonts.zip holds, as unzip lists it:"
unzip -l Poster_fonts.zip
