#!/bin/sh
# Runs a test on a virtual X display of its own, so that it renders with the
# platform's own fonts and style sizes (the offscreen platform has others).
# Xvfb picks a free display itself and writes its number to fd 3.
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
pid=$!
tries=0
while ! grep -q . "$dir/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "Xvfb did not come up" >&2
        kill "$pid" 2>/dev/null
        rm -rf "$dir"
        exit 1
    fi
    sleep 0.1
done
env -u QT_QUICK_BACKEND DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb "$@"
rc=$?
kill "$pid"
wait "$pid" 2>/dev/null
rm -rf "$dir"
exit "$rc"
