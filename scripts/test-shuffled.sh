#!/usr/bin/env bash
# Runs each test binary of the build once, whole (no shards), serially, with
# its tests in a random order (GoogleTest's --gtest_shuffle), in the
# environment CTest gives its shards: HORTANE_TEST_DATA, the virtual display
# of its own for the window binaries, Qt's offscreen platform for the
# others. A test that passes only after some other test, or fails only after
# one, shows here where the sharded run of scripts/test.sh hides it. Prints
# one line a binary; the output of each binary is kept in
# build/test-shuffled/<binary>.log. Not part of CI: it runs every binary in
# one process and one after the other.
#
#   scripts/test-shuffled.sh [binary-name...]   (all test binaries when none)
#   SEED=n scripts/test-shuffled.sh ...         (the order of an earlier run)
#
# Builds nothing: run scripts/build.sh (or build the binaries) first. The
# exit status is 1 when any binary failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "test-shuffled.sh: no configured build in $build" >&2
  exit 2
fi
logs="$root/$build/test-shuffled"
mkdir -p "$logs"

# The binaries with the command and environment of their first shard, as
# CTest has them: "name<TAB>window(0/1)<TAB>folder<TAB>binary<TAB>VAR=value..."
# a line, the folder being the one CTest starts the binary in.
# The test binaries are the tests registered with shard variables; the fuzz
# replays are not GoogleTest programs and are left out.
list=$(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, sys
seen = set()
for test in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = props.get("ENVIRONMENT", [])
    if not any(e.startswith("GTEST_TOTAL_SHARDS=") for e in env):
        continue
    command = test.get("command")
    if not command:  # a binary this build has not made
        name = test["name"].split(".")[0] + "_tests"
        if name not in seen:
            seen.add(name)
            print("\t".join([name, "0", ".", ""]))
        continue
    window = command[0].endswith("owndisplay.sh")
    binary = command[-1]
    name = binary.rsplit("/", 1)[-1]
    if name in seen:
        continue
    seen.add(name)
    kept = [e for e in env if not e.startswith(("GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX="))]
    folder = props.get("WORKING_DIRECTORY", ".")
    print("\t".join([name, "1" if window else "0", folder, binary] + kept))
')
if [ -z "$list" ]; then
  echo "test-shuffled.sh: CTest lists no test binaries in $build" >&2
  exit 2
fi

wanted=" $* "
status=0
while IFS=$'\t' read -r -a fields; do
  name=${fields[0]}
  window=${fields[1]}
  folder=${fields[2]}
  # Tabs count as white space to read: a binary not built, the last field
  # and empty, is not there at all.
  binary=${fields[3]:-}
  environment=("${fields[@]:4}")
  if [ $# -gt 0 ] && [[ "$wanted" != *" $name "* ]]; then
    continue
  fi
  log="$logs/$name.log"
  if [ -z "$binary" ] || [ ! -x "$binary" ]; then
    printf '%-22s NOT BUILT\n' "$name"
    status=1
    continue
  fi
  arguments=(--gtest_shuffle)
  if [ -n "${SEED:-}" ]; then arguments+=("--gtest_random_seed=$SEED"); fi
  command=("$binary" "${arguments[@]}")
  if [ "$window" = 1 ]; then command=("$root/tests/support/owndisplay.sh" "${command[@]}"); fi
  start=$SECONDS
  (cd "$folder" && env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX \
     "${environment[@]}" "${command[@]}") >"$log" 2>&1
  result=$?
  seconds=$((SECONDS - start))
  seed=$(sed -n 's/^Note: Randomizing tests. orders with a seed of \([0-9]*\).*/\1/p' "$log" | head -n 1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
  if [ "$result" -eq 0 ]; then
    printf '%-22s PASS  %4s tests  seed %-6s %5d s\n' "$name" "${passed:-?}" "${seed:-?}" "$seconds"
  else
    status=1
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$log" | sort -u | grep -v '^[0-9]' |
             tr '\n' ' ')
    printf '%-22s FAIL  exit %d  seed %-6s %5d s  %s\n' "$name" "$result" "${seed:-?}" "$seconds" \
      "${failed:-(see $log)}"
  fi
done <<<"$list"
exit $status
