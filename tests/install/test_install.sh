#!/usr/bin/env bash
# `cmake --install` into a staging folder: what lands where, the validators'
# verdict on the desktop entry and metainfo, a man page that renders cleanly
# and names every command and option of --help, icons of the sizes their
# folders say, and an installed executable that finds its recognition worker
# in libexec.
# Usage: test_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >"$stage.log" 2>&1 || { cat "$stage.log" >&2; exit 1; }
rm -f "$stage.log"
root=$stage/usr/local
id=org.velkinsnap.VelkinSnap

expected=(
    bin/velkin-snap
    libexec/velkin-snap-ocr-worker
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/man/man1/velkin-snap.1
    share/icons/hicolor/scalable/apps/$id.svg
)
for size in 16 22 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
actual=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf 'usr/local/%s\n' "${expected[@]}" | sort)
if [[ $actual != "$wanted" ]]; then
    fail "installed files differ from the expected list:"
    diff <(echo "$wanted") <(echo "$actual") >&2 || true
fi
[[ -x $root/bin/velkin-snap && -x $root/libexec/velkin-snap-ocr-worker ]] || fail "executables are not executable"

desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=/usr/local/bin/velkin-snap' "$desktop" || fail "main Exec is not the installed executable"
for mode in area window screen; do
    grep -qx "Exec=/usr/local/bin/velkin-snap capture $mode" "$desktop" || fail "no action runs 'capture $mode'"
done
for line in 'GenericName=Screenshot Tool' 'Categories=Utility;Graphics;' "Icon=$id" 'Name=Capture Area' \
    'Name=Capture Window' 'Name=Capture Screen'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks '$line'"
done
grep -q '^Keywords=.*screenshot' "$desktop" || fail "desktop entry has no Keywords"

appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$stage/appstream.log" 2>&1 ||
    { cat "$stage/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
grep -q '<release version="[0-9]' "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo has no release version"

man=$root/share/man/man1/velkin-snap.1
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$man" 2>&1)
[[ -z $warnings ]] || fail "man page warnings: $warnings"
grep -q '@[A-Z_]*@' "$man" && fail "man page has an unreplaced placeholder"
rendered=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P -cbou "$man" 2>/dev/null | tr -s ' \n' ' ')
# Every option and command word of --help appears in the man page.
words=$("$root/bin/velkin-snap" --help | grep -oE -- '(--?[a-z][a-z-]*|\b(capture|screen|area|window|panel|quit|autostart|on|off|status|beautify|ocr)\b)' | sort -u)
[[ -n $words ]] || fail "--help printed no options"
for word in $words; do
    grep -qF -- "$word" <<<"$rendered" || fail "man page does not mention '$word' from --help"
done
for file in VelkinSnap.conf index.json velkin-snap.socket autostart/$id.desktop; do
    grep -qF -- "$file" <<<"$rendered" || fail "man page FILES does not name $file"
done

for size in 16 22 24 32 48 64 128 256 512; do
    png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a ${size}x${size} PNG"
done

# Installed, the executable finds the worker in libexec, not beside itself.
text=$("$root/bin/velkin-snap" ocr "$source/tests/data/ocr/tuning/dialog.png" 2>"$stage/ocr.err") ||
    { cat "$stage/ocr.err" >&2; fail "installed 'velkin-snap ocr' failed"; }
grep -qF "$(head -n1 "$source/tests/data/ocr/tuning/dialog.txt")" <<<"$text" || fail "installed ocr read: $text"

# A prefix with a space and a reserved character: Exec quotes and escapes the path.
odd=$(mktemp -d)
DESTDIR="$odd" cmake --install "$build" --prefix '/opt/Velkin Tools $1' >"$odd.log" 2>&1 ||
    { cat "$odd.log" >&2; fail "install under an unusual prefix failed"; }
rm -f "$odd.log"
odd_entry="$odd/opt/Velkin Tools \$1/share/applications/$id.desktop"
desktop-file-validate "$odd_entry" || fail "desktop-file-validate rejects the entry under an unusual prefix"
grep -qxF 'Exec="/opt/Velkin Tools \\$1/bin/velkin-snap" capture area' "$odd_entry" ||
    fail "Exec under an unusual prefix is not quoted: $(grep -m1 '^Exec=' "$odd_entry")"
rm -rf "$odd"

if ((failures)); then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "install tree checked"
