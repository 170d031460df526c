#!/usr/bin/env bash
# Renders the editor screenshots in docs/screenshots/ (light and dark palette)
# from a sample snap with one annotation of each kind, with a mark selected, a
# crop being chosen and numbered steps, and, given the X display of a running
# desktop, from a real capture of that desktop taken as the app takes it.
# Needs a build in build/.
#
#   scripts/render_screenshots.sh [--desktop DISPLAY]
set -euo pipefail
cd "$(dirname "$0")/.."
desktop=""
if [[ ${1:-} == --desktop ]]; then
    desktop=${2:?"--desktop needs an X display, e.g. :95"}
fi
targets=(editor_screenshot)
[[ -n $desktop ]] && targets+=(desktop_editor_screenshot)
cmake --build build --target "${targets[@]}" -j2 >/dev/null
mkdir -p docs/screenshots
export QT_QPA_PLATFORM=offscreen
build/tests/tools/editor_screenshot docs/screenshots/editor-light.png
build/tests/tools/editor_screenshot --dark docs/screenshots/editor-dark.png
for scene in selected crop steps findings; do
    build/tests/tools/editor_screenshot --$scene docs/screenshots/editor-$scene-light.png
    build/tests/tools/editor_screenshot --dark --$scene docs/screenshots/editor-$scene-dark.png
done
echo "wrote docs/screenshots/editor-{,selected-,crop-,steps-,findings-}{light,dark}.png"
if [[ -n $desktop ]]; then
    DISPLAY=$desktop build/tests/tools/desktop_editor_screenshot docs/screenshots/editor-desktop-light.png
    DISPLAY=$desktop build/tests/tools/desktop_editor_screenshot --dark docs/screenshots/editor-desktop-dark.png
    echo "wrote docs/screenshots/editor-desktop-light.png docs/screenshots/editor-desktop-dark.png"
fi
