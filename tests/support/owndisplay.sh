#!/usr/bin/env bash
# Runs a window test binary on a virtual display of its own, so that window
# tests run side by side without one's window lying over another's screen
# shot. The X server picks a free display number itself (-displayfd), so
# parallel runs never race for one. Without Xvfb the command runs on the
# current display.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The screen is the smallest the program is made for: the window tests'
# frames are drawn by the software GL, whose time grows with the pixels.
# -noreset: the server would otherwise reset whenever the last window of a
# test closes, and the next test could find no display in that moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "owndisplay.sh: the virtual display did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "owndisplay.sh: the virtual display did not start in time" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$(head -n 1 "$dir/display")"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
