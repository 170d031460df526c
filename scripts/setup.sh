#!/usr/bin/env bash
# Installs what Velkin Snap needs to build, run and test on Debian 12, then
# builds it into build/. Only missing packages are installed.
set -euo pipefail

cd "$(dirname "$0")/.."

packages=(
    # build
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libqt6svg6 libgl-dev
    qt6-image-formats-plugins
    libxcb1-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-xfixes0-dev libxcb-keysyms1-dev libxcb-xkb-dev
    libxcb-ewmh-dev libxcb-icccm4-dev
    libpng-dev libtesseract-dev tesseract-ocr-eng
    # the plain tesseract command, the baseline of the text-recognition benchmark
    tesseract-ocr
    # the baseline of the capture-to-editor benchmark
    scrot
    # tests and benchmarks: a private X server, window manager, tray, D-Bus, input and clipboard tools
    xvfb openbox tint2 dbus dbus-x11 xdotool xclip x11-utils xcompmgr picom
    # old X clients that name no process (xlogo, xeyes) for the window-list tests;
    # xterms, two windows of one class, for the overlay's badge test
    x11-apps xterm
    libbenchmark-dev libgtest-dev fonts-dejavu-core
    # the fonts of the text-recognition samples (scripts/make_ocr_samples.sh)
    fonts-liberation2 fonts-noto-core fonts-noto-mono
    # the tray icon on a desktop without its own theme
    hicolor-icon-theme
    # setxkbmap: the hot-key tests switch keyboard layouts
    x11-xkb-utils
    # the Wayland tests: a headless compositor, the desktop portal (grim takes
    # the wlroots portal's screenshots; the gtk one supplies the Access dialog
    # the portal needs before it offers screenshots), PipeWire for the wlroots
    # portal, input and clipboard tools, and Qt's Wayland platform
    sway xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk grim pipewire wtype wl-clipboard
    qt6-wayland libwayland-dev
    # the panel tests read the panel as a screen reader does (AT-SPI)
    at-spi2-core gir1.2-atspi-2.0 python3-gi
    # the decoder fuzz targets: clang with libFuzzer
    clang libclang-rt-14-dev
    # icons rendered from the SVG at build time; installing and packaging, and
    # the validators and tools their tests run
    librsvg2-bin desktop-file-utils appstream groff-base file dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
# VELKIN_BUILD_DIR and VELKIN_CMAKE_ARGS let scripts/test.sh make a sanitizer build beside the usual one.
build_dir=${VELKIN_BUILD_DIR:-build}
read -r -a extra_args <<<"${VELKIN_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra_args[@]}"
cmake --build "$build_dir" -j"$jobs"
