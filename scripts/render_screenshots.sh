#!/usr/bin/env bash
# Renders the editor screenshots in docs/screenshots/ (light and dark palette)
# from a sample snap with one annotation of each kind. Needs a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target editor_screenshot -j2 >/dev/null
mkdir -p docs/screenshots
export QT_QPA_PLATFORM=offscreen
build/tests/tools/editor_screenshot docs/screenshots/editor-light.png
build/tests/tools/editor_screenshot --dark docs/screenshots/editor-dark.png
echo "wrote docs/screenshots/editor-light.png docs/screenshots/editor-dark.png"
