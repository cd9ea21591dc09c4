#!/usr/bin/env bash
# Builds the model tests and the window tests in a build of their own
# (build-memcheck/) and runs them under Valgrind's memcheck: reads of
# uninitialised values, reads and writes outside blocks, bad frees and
# definite leaks fail a binary. Prints one line a binary; Valgrind's report
# of each is kept in build-memcheck/memcheck/<binary>.log, the tests' own
# output in <binary>.out. Not part of CI: under Valgrind a binary runs some
# twenty to fifty times slower, the window tests' software GL slower still.
#
#   scripts/memcheck.sh                         every model and window binary
#   scripts/memcheck.sh core_tests 'app_tests:StreamInTheProgram.*'
#                                               some binaries, some of their
#                                               tests (binary:gtest filter)
#
# The build is optimised as the developer build is (MEMCHECK_BUILD_TYPE,
# default RelWithDebInfo), with its debug information in the form Valgrind
# reads; set MEMCHECK_BUILD_TYPE=Debug for reports without inlining. It
# builds only the binaries it runs. Known noise of
# the system's libraries (font configuration, Mesa, X) is suppressed by
# scripts/memcheck.supp. The exit status is 1 when any binary failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${MEMCHECK_DIR:-build-memcheck}
type=${MEMCHECK_BUILD_TYPE:-RelWithDebInfo}
if ! command -v valgrind >/dev/null 2>&1; then
  echo "memcheck.sh: valgrind is not installed" >&2
  exit 2
fi

# The model layers' test binaries (the scene core and the scene objects,
# headless) and the window tests (whole programs on a display of their own).
model=(geometry_tests core_tests plan_tests terrain_tests general_tests buildings_tests
       paving_tests water_tests plants_tests models_tests photo_tests)
window=(app_tests)

# What to run: "binary" or "binary:filter" each.
if [ $# -gt 0 ]; then
  runs=("$@")
else
  runs=("${model[@]}" "${window[@]}")
fi
targets=()
for run in "${runs[@]}"; do targets+=("${run%%:*}"); done

if [ ! -f "$dir/build.ninja" ]; then
  # Debug information in DWARF 4: Valgrind 3.19 cannot read clang's default
  # DWARF 5 (it refuses the binary).
  CC=${CC:-clang} CXX=${CXX:-clang++} \
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DHORTANE_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS=-gdwarf-4 -DCMAKE_CXX_FLAGS=-gdwarf-4 >/dev/null || exit 2
fi
nice -n 5 cmake --build "$dir" --target "${targets[@]}" || exit 2

logs="$root/$dir/memcheck"
mkdir -p "$logs"
# The binaries as CTest runs them: "name<TAB>window<TAB>folder<TAB>binary
# <TAB>VAR=value..." a line, from the first shard of each.
list=$(cd "$dir" && ctest --show-only=json-v1 | python3 -c '
import json, sys
seen = set()
for test in json.load(sys.stdin)["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = props.get("ENVIRONMENT", [])
    if not any(e.startswith("GTEST_TOTAL_SHARDS=") for e in env):
        continue
    command = test.get("command")
    if not command:  # a binary this build has not made
        continue
    name = command[-1].rsplit("/", 1)[-1]
    if name in seen:
        continue
    seen.add(name)
    kept = [e for e in env if not e.startswith(("GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX="))]
    window = "1" if command[0].endswith("owndisplay.sh") else "0"
    print("\t".join([name, window, props.get("WORKING_DIRECTORY", "."), command[-1]] + kept))
')

valgrind=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full
          --show-leak-kinds=definite --errors-for-leak-kinds=definite --num-callers=30
          --suppressions="$root/scripts/memcheck.supp" --gen-suppressions=all)
status=0
for run in "${runs[@]}"; do
  name=${run%%:*}
  filter=
  if [[ "$run" == *:* ]]; then filter=${run#*:}; fi
  line=$(grep -P "^\Q$name\E\t" <<<"$list" | head -n 1)
  if [ -z "$line" ]; then
    printf '%-18s NOT A TEST BINARY\n' "$name"
    status=1
    continue
  fi
  IFS=$'\t' read -r -a fields <<<"$line"
  folder=${fields[2]}
  binary=${fields[3]}
  environment=("${fields[@]:4}")
  arguments=()
  if [ -n "$filter" ]; then arguments+=("--gtest_filter=$filter"); fi
  command=("${valgrind[@]}" "--log-file=$logs/$name.log" "$binary" "${arguments[@]}")
  if [ "${fields[1]}" = 1 ]; then command=("$root/tests/support/owndisplay.sh" "${command[@]}"); fi
  start=$SECONDS
  (cd "$folder" && env "${environment[@]}" "${command[@]}") >"$logs/$name.out" 2>&1
  result=$?
  seconds=$((SECONDS - start))
  errors=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$logs/$name.log" | tail -n 1)
  definite=$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$logs/$name.log" | tail -n 1)
  if [ "$result" -eq 0 ]; then
    verdict=PASS
  elif [ "$result" -eq 99 ]; then
    verdict=ERRORS
    status=1
  else
    verdict="FAIL (exit $result)"
    status=1
  fi
  printf '%-18s %-16s errors %-4s definitely lost %-8s bytes %6d s%s\n' "$name" "$verdict" \
    "${errors:-?}" "${definite:-0}" "$seconds" "${filter:+  ($filter)}"
done
exit $status
