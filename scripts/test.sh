#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and window
# tests, and each fuzz target over its corpus (the tests labelled "fuzz").
# Headless tests use Qt's offscreen platform; window tests run on virtual
# displays of their own. Fuzzing with sanitizers is
# scripts/fuzz.sh, run by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
start=$SECONDS
./scripts/build.sh
echo "test.sh: build took $((SECONDS - start)) s"
cd build
# Twice as many tests as cores: much of a test's time is the window tests
# waiting for frames, not computing. Each window test binary brings its own
# virtual display (tests/support/owndisplay.sh).
jobs=$(($(nproc) * 2))
start=$SECONDS
status=0
ctest --output-on-failure -j "$jobs" || status=$?
echo "test.sh: tests took $((SECONDS - start)) s"
exit $status
