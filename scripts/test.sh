#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a short run of each
# fuzz target over its corpus, then the unit and window tests. Headless tests
# use Qt's offscreen platform; window tests get a virtual display when there
# is no real one.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
./scripts/fuzz.sh
cd build
jobs=$(nproc)
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j "$jobs"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
fi
