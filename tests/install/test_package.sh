#!/usr/bin/env bash
# `cpack -G DEB` as the README says, into a scratch folder: the package's
# control fields (library dependencies from dpkg-shlibdeps, plus what the app
# loads without linking) and its file list under /usr.
# Usage: test_package.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
debs=("$out"/*.deb)
((${#debs[@]} == 1)) || { echo "expected one package, got: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "velkin-snap_${version}_${arch}.deb" ]] || fail "package file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velkin-snap ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), project $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == graphics ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ $(field Description) == *"screenshot"* ]] || fail "Description: $(field Description)"
depends=$(field Depends)
# Linked libraries (found by dpkg-shlibdeps, with versions) and the rest.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libpng16-16 libxcb1 \
    libtesseract5 qt6-qpa-plugins tesseract-ocr-eng hicolor-icon-theme; do
    names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -qE 'libqt6core6 \(>= [0-9]' <<<"$depends" || fail "library dependencies carry no versions: $depends"

id=org.velkinsnap.VelkinSnap
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
wanted=$(
    {
        printf '%s\n' usr/bin/velkin-snap usr/libexec/velkin-snap-ocr-worker "usr/share/applications/$id.desktop" \
            "usr/share/metainfo/$id.metainfo.xml" usr/share/man/man1/velkin-snap.1 \
            "usr/share/icons/hicolor/scalable/apps/$id.svg"
        for size in 16 22 24 32 48 64 128 256 512; do
            echo "usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
    } | sort
)
if [[ $files != "$wanted" ]]; then
    fail "package files differ from the expected list:"
    diff <(echo "$wanted") <(echo "$files") >&2 || true
fi

dpkg-deb -x "$deb" "$out/root"
grep -qx 'Exec=/usr/bin/velkin-snap' "$out/root/usr/share/applications/$id.desktop" || fail "desktop Exec is not /usr/bin"
for binary in usr/bin/velkin-snap usr/libexec/velkin-snap-ocr-worker; do
    file "$out/root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done

if ((failures)); then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"
