#!/usr/bin/env bash
# aihost archive / info / extract on a copy of the sample poster, checked with unzip.
# Usage: bash archive_extract.sh AIHOST MODULE SOURCE_DIR
set -euo pipefail

aihost=$1
module=$2
source_dir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir "$home"
cp "$source_dir/examples/Poster.ai" "$work/"
cd "$work"

machine=7c1e5a90-2b3d-4f6e-8a9b-0c1d2e3f4a5b
host() { "$aihost" --plugin "$module" --home "$home" --machine-id "$machine" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# "NAME SIZE" of each file, sorted, as unzip lists the zip and as info lists the record's zip.
unzip_listing() { unzip -l "$1" | awk '/^-+/ { inside = !inside; next } inside { print $4, $1 }' | sort; }
info_listing() { awk '/^  zip: / { inside = 1; next } inside && /^    / { print $1, $2 }' "$1" | sort; }

# --- archive: the panel's Update, then a save
host archive Poster.ai >archive.out || fail "archive exited $?"
grep -qx 'font list:' archive.out || fail "archive printed no font list"
grep -qx '  DejaVu Sans Bold' archive.out || fail "DejaVu Sans Bold is not in the font list"
grep -q '^file written: .*/Poster.ai$' archive.out || fail "the document was not saved"

# --- info: the record as saved in the file, never the password
host info Poster.ai >info.out || fail "info exited $?"
grep -qx 'record: 5 entries' info.out || fail "the record is not complete"
grep -qx '  require password: no' info.out || fail "a password is required"
grep -qx "  computer: $machine" info.out || fail "the record names another computer"
stored_size=$(sed -n 's/^  \[2\] binary, \([0-9]*\) bytes$/\1/p' info.out)
[ -n "$stored_size" ] || fail "info shows no zip"

# --- extract without a password: the zip beside the document is the stored one
host extract Poster.ai >extract.out || fail "extract exited $?"
grep -q "^alert: Typecove has saved the fonts .* named: Poster_fonts.zip$" extract.out || fail "no success alert"
[ "$(stat -c %s Poster_fonts.zip)" = "$stored_size" ] || fail "the zip's size differs from the record's"
unzip -tq Poster_fonts.zip >/dev/null || fail "unzip -t finds the zip broken"
[ "$(unzip_listing Poster_fonts.zip)" = "$(info_listing info.out)" ] || fail "the zip holds other files than info lists"
unzip_listing Poster_fonts.zip | grep -q '^DejaVuSans.ttf ' || fail "DejaVuSans.ttf is missing from the zip"
cp Poster_fonts.zip first.zip
host extract Poster.ai >/dev/null || fail "a second extract exited $?"
cmp -s first.zip Poster_fonts.zip || fail "a second extraction wrote other bytes"

# --- a password set in the panel protects the archive
cat >protect.aihost <<'EOF'
start
open Poster.ai
choose "Typecove"
type "#8" in "Typecove" "s3cret word"
click-window "Typecove"
save
quit
EOF
host run protect.aihost >/dev/null || fail "the protecting script failed"
host info Poster.ai >info.out || fail "info exited $?"
grep -qx '  require password: yes' info.out || fail "no password is required"
grep -qx '  password: stored' info.out || fail "no password is stored"
! grep -q 's3cret' info.out || fail "info shows the password"

rm -f Poster_fonts.zip
if host extract Poster.ai >extract.out 2>extract.err; then fail "extract without --password succeeded"; fi
grep -q -- '--password' extract.err || fail "extract did not ask for --password"
[ ! -e Poster_fonts.zip ] || fail "a file was written without the password"

if host extract Poster.ai --password wrong >extract.out 2>/dev/null; then fail "a wrong password succeeded"; fi
grep -qx 'alert: The password is incorrect.' extract.out || fail "no alert on a wrong password"
[ ! -e Poster_fonts.zip ] || fail "a file was written with a wrong password"

host extract Poster.ai --password "s3cret word" >extract.out || fail "extract with the password exited $?"
unzip -tq Poster_fonts.zip >/dev/null || fail "unzip -t finds the protected zip broken"
[ "$(unzip_listing Poster_fonts.zip)" = "$(info_listing info.out)" ] || fail "the protected zip differs from info"

# --- a password set while the rebuild fails (the host's user folder is a file) protects the kept zip
mkdir kept
cp "$source_dir/examples/Poster.ai" kept/
(cd kept && host archive Poster.ai >/dev/null && host extract Poster.ai >/dev/null) ||
  fail "the archive to keep was not made"
mv kept/Poster_fonts.zip kept.zip
blocked_home="$work/blocked-home"
mkdir -p "$blocked_home/aihost"
printf 'not a folder' >"$blocked_home/aihost/User Folder"
(cd kept && "$aihost" --plugin "$module" --home "$blocked_home" --machine-id "$machine" run ../protect.aihost \
  >protect.out) || fail "the protecting script failed with the user folder blocked"
grep -qx 'alert: Please report bug 868: Cannot create workspace to gather font files' kept/protect.out ||
  fail "the blocked rebuild showed no alert"
host info kept/Poster.ai >info.out || fail "info exited $?"
grep -qx 'record: 5 entries' info.out || fail "the kept archive's record is not complete"
grep -qx '  require password: yes' info.out || fail "the kept archive asks for no password"
if host extract kept/Poster.ai --password wrong >/dev/null 2>&1; then fail "a wrong password opened the kept zip"; fi
[ ! -e kept/Poster_fonts.zip ] || fail "a file was written with a wrong password"
host extract kept/Poster.ai --password "s3cret word" >/dev/null || fail "extract of the kept zip exited $?"
cmp -s kept.zip kept/Poster_fonts.zip || fail "the kept zip came out with other bytes"

# --- on another computer the panel does not show the password, so rebuilding would drop it: refused
cp Poster.ai Poster.before
if "$aihost" --plugin "$module" --home "$home" --machine-id "another-computer" archive Poster.ai \
    >/dev/null 2>archive.err; then fail "archive on another computer dropped the password"; fi
grep -q 'set on another computer' archive.err || fail "archive did not say why it refused"
cmp -s Poster.ai Poster.before || fail "the refused archive changed the document"

# --- a document without text: nothing to archive, done, and the file keeps what it had
printf '{"formatVersion": 1}\n' >Empty.ai
cp Empty.ai Empty.before
host archive Empty.ai >archive.out || fail "archive of a document without text exited $?"
grep -qx 'nothing to archive: the document has no text; it was not saved' archive.out ||
  fail "archive did not say there was nothing to archive"
cmp -s Empty.ai Empty.before || fail "the document without an archive was changed"
if host extract Empty.ai >/dev/null 2>extract.err; then fail "extract of a document without archive succeeded"; fi
grep -q 'no font archive' extract.err || fail "extract did not say why it failed"

# --- wrong command lines
set +e
host archive Poster.ai --password x >/dev/null 2>&1; status=$?
set -e
[ "$status" = 2 ] || fail "--password outside extract gave $status, not 2"
if host info Missing.ai >/dev/null 2>&1; then fail "info on a missing document succeeded"; fi

# --- the demo's two scripts run to their end: the designer protects and archives, the print shop extracts
mkdir -p studio/home printshop/home
cp "$source_dir/examples/Poster.ai" studio/
(cd studio && "$aihost" --plugin "$module" --home "$PWD/home" run "$source_dir/examples/demo.aihost" >demo.out) ||
  fail "demo.aihost failed"
cp studio/Poster.ai printshop/
(cd printshop && "$aihost" --plugin "$module" --home "$PWD/home" --machine-id "$machine" \
  run "$source_dir/examples/demo-printshop.aihost" >demo.out) || fail "demo-printshop.aihost failed"
grep -qx 'problems: none' printshop/demo.out || fail "the print shop's host noticed a misuse"
cmp -s studio/Poster_fonts.zip printshop/Poster_fonts.zip || fail "the print shop got another zip than the designer"

echo "archive_extract: ok"
