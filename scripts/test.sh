#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and window
# tests, and each fuzz target over its corpus (the tests labelled "fuzz").
# Headless tests use Qt's offscreen platform; window tests get a virtual
# display when there is no real one. Fuzzing with sanitizers is
# scripts/fuzz.sh, run by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
start=$SECONDS
./scripts/build.sh
echo "test.sh: build took $((SECONDS - start)) s"
cd build
# Twice as many tests as cores: most of a test's time is its process
# starting and the window tests waiting for frames, not computing.
jobs=$(($(nproc) * 2))
start=$SECONDS
status=0
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j "$jobs" || status=$?
else
  # -noreset: the display server would otherwise reset whenever the last
  # window test closes, and a test starting in that moment finds no display.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" || status=$?
fi
echo "test.sh: tests took $((SECONDS - start)) s"
exit $status
