#!/usr/bin/env bash
# Renders the plug-in's PNG images (resources/png/<id>.png) from the SVG sources in resources/svg.
# Dark-interface variants are the same drawings with resources/svg/dark.css applied.
# Needs rsvg-convert (librsvg2-bin) and, for the logo's text, the DejaVu fonts.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
svg="$root/resources/svg"
png="$root/resources/png"
mkdir -p "$png"

# render SOURCE VARIANT ID WIDTH HEIGHT
render() {
  local style=()
  if [ "$2" = dark ]; then style=(--stylesheet "$svg/dark.css"); fi
  rsvg-convert "${style[@]}" --width "$4" --height "$5" --output "$png/$3.png" "$svg/$1.svg"
}

# Ids by scale, light then dark. Within a set the 150 % image takes the id after the 200 % one.
while read -r source variant id width height; do
  render "$source" "$variant" "$id" "$width" "$height"
done <<'TABLE'
panel-icon light 16700 23 23
panel-icon light 16701 46 46
panel-icon dark  16704 23 23
panel-icon dark  16705 46 46
switch-off light 24000 30 16
switch-off light 24002 45 24
switch-off light 24001 60 32
switch-off light 24003 90 48
switch-off light 24004 120 64
switch-off dark  24005 30 16
switch-off dark  24007 45 24
switch-off dark  24006 60 32
switch-off dark  24008 90 48
switch-off dark  24009 120 64
switch-on  light 24010 30 16
switch-on  light 24012 45 24
switch-on  light 24011 60 32
switch-on  light 24013 90 48
switch-on  light 24014 120 64
switch-on  dark  24015 30 16
switch-on  dark  24017 45 24
switch-on  dark  24016 60 32
switch-on  dark  24018 90 48
switch-on  dark  24019 120 64
archived   light 25000 23 22
archived   light 25002 35 32
archived   light 25001 46 43
archived   dark  25005 23 22
archived   dark  25007 35 32
archived   dark  25006 46 43
help       light 20000 24 24
help       light 20002 35 35
help       light 20001 46 46
help       dark  20005 24 24
help       dark  20007 35 35
help       dark  20006 46 46
logo       light 16500 300 104
TABLE
