#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one over its seed corpus,
# then fuzzes each for a short while (FUZZ_SECONDS, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHORTANE_FUZZ=ON -DHORTANE_BUILD_TESTS=OFF -DHORTANE_BUILD_BENCH=OFF \
    -DHORTANE_BUILD_PROGRAMS=OFF >/dev/null
fi
cmake --build build-fuzz
status=0
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  corpus=tests/fuzz/corpus/$name
  work=$(mktemp -d)
  echo "fuzz: $name"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=0 "$work" "$corpus" >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    echo "fuzz: $name FAILED"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
