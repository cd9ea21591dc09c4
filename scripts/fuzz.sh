#!/usr/bin/env bash
# Fuzzes the readers of outside files, for longer searches than the tests
# make (they only replay each corpus): builds the fuzz targets with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# ./build-fuzz, then runs each one over its seed corpus and fuzzes it:
# FUZZ_RUNS inputs from a fixed seed (repeatable, the default, 20000), or for
# FUZZ_SECONDS seconds from a random seed when that is set. Inputs that fail
# are kept in build-fuzz/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${FUZZ_SECONDS:-}" ]; then
  budget=(-max_total_time="$FUZZ_SECONDS")
else
  budget=(-runs="${FUZZ_RUNS:-20000}" -seed=1)
fi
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
  if ! "$target" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=0 -artifact_prefix="$work/" "$work" "$corpus" >"$work.log" 2>&1; then
    tail -n 40 "$work.log"
    mkdir -p build-fuzz/crashes
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* build-fuzz/crashes/ 2>/dev/null || true
    echo "fuzz: $name FAILED (inputs kept in build-fuzz/crashes)"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
