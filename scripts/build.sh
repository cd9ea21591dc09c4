#!/usr/bin/env bash
# Configures (once) and builds the whole tree in ./build.
#
# The compiler is clang, which builds this tree in less than half the time
# gcc takes; CC and CXX choose another. A developer's build keeps debug
# information (RelWithDebInfo); in CI (CI set) the build goes without it
# (Release, the same optimisation) and without the benchmarks, which CI
# never runs. HORTANE_BUILD_TYPE chooses another build type.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${CI:-}" in
  "" | false | 0) default_type=RelWithDebInfo bench=ON ;;
  *) default_type=Release bench=OFF ;;
esac
build_type=${HORTANE_BUILD_TYPE:-$default_type}
if [ ! -f build/build.ninja ]; then
  CC=${CC:-clang} CXX=${CXX:-clang++} \
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DHORTANE_BUILD_BENCH="$bench" >/dev/null
fi
cmake --build build
