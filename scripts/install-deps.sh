#!/usr/bin/env bash
# Installs the Debian packages that building and testing Hortane need, and
# only those that are missing. Quiet when nothing is missing.
set -euo pipefail

packages=(
  # compilers and build tools: clang builds the tree (scripts/build.sh), g++
  # stays for builds that choose it
  clang g++ cmake ninja-build ccache mold pkg-config
  # Qt 6 (Core, Gui, Widgets) and its tools
  qt6-base-dev qt6-base-dev-tools
  # SVG rendering: the interface icons are drawn as SVG and rasterised by the
  # content generator
  qt6-svg-dev
  # the GLU polygon tessellator (outlines with holes)
  libglu1-mesa-dev
  # the hardware device: OpenGL and EGL through the vendor-neutral libraries,
  # with Mesa (software GL, llvmpipe) for headless drawing and tests
  libgl-dev libopengl-dev libegl-dev libegl-mesa0 libgl1-mesa-dri
  # 3-D sound of the walkthrough
  libopenal-dev
  # the plant legend's spreadsheet export (.xlsx)
  libxlsxwriter-dev
  # the spreadsheet tests unzip the written workbooks
  zlib1g-dev
  # movies: FFmpeg's encoders and containers; the tests read the written
  # movies back with ffprobe
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  # publishing: the upload (libcurl), the password in the desktop's secret
  # store (libsecret), the service's pages (Qt WebEngine); the tests run a
  # local FTP-over-TLS server
  libcurl4-openssl-dev libsecret-1-dev qt6-webengine-dev python3-pyftpdlib python3-openssl
  # printed PDF files are checked with qpdf
  qpdf
  # glyph outlines of 3-D text
  libfreetype-dev libfontconfig-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # reference libraries the tests and benchmarks compare the polygon boolean
  # and the straight skeleton with; the programs never link them
  libpolyclipping-dev libcgal-dev
  # a 3DS writer of another hand that the model importer's tests read
  lib3ds-dev
  # fuzzing the file readers (scripts/fuzz.sh): libFuzzer and the sanitizers
  libclang-rt-14-dev
  # window tests run on a virtual display
  xvfb xauth
  # the hand-off test drives the picture editor's own process with synthetic input
  xdotool
  # the screen-saver blocker's tests start a private session bus (the Qt
  # D-Bus and network modules come with qt6-base-dev)
  dbus-daemon
  # fonts for text in the offscreen and virtual displays
  fontconfig fonts-dejavu-core
  # "Arial", the default face of designs, resolves to its metric-compatible
  # free counterpart through fontconfig's aliases
  fonts-liberation
  # a decimal-comma locale, to prove file numbers keep the point
  locales
  # the install test checks the desktop entries
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
