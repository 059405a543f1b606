#!/bin/sh
# Runs a test with a pseudo-terminal pair: the program's end is
# $QUOR_QML_PORT_DIR/ttyQmlLink0 (a name the serial link accepts), the far
# end $QUOR_QML_PORT_DIR/ttyQmlFar0.
set -u
dir=$(mktemp -d)
socat pty,raw,echo=0,link="$dir/ttyQmlLink0" pty,raw,echo=0,link="$dir/ttyQmlFar0" &
pid=$!
tries=0
while [ ! -e "$dir/ttyQmlLink0" ] || [ ! -e "$dir/ttyQmlFar0" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 50 ]; then
        echo "socat made no pty pair" >&2
        kill "$pid"
        rm -rf "$dir"
        exit 1
    fi
    sleep 0.1
done
QUOR_QML_PORT_DIR="$dir" "$@"
rc=$?
kill "$pid"
wait "$pid" 2>/dev/null
rm -rf "$dir"
exit "$rc"
