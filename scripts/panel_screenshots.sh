#!/usr/bin/env bash
# Renders the tray panel (empty, with ten recent snaps and recording a shortcut, light and dark
# palettes, at twice the pixel density) into docs/screenshots/.
set -euo pipefail

cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target panel_screenshot >/dev/null
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/tests/tools/panel_screenshot docs/screenshots
