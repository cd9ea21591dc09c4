#!/usr/bin/env bash
# Configures (once) and builds the whole tree in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_type=${HORTANE_BUILD_TYPE:-RelWithDebInfo}
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
fi
cmake --build build
