#!/usr/bin/env bash
# on-x-display.sh [--wm] PROGRAM [ARGS...]
# Runs PROGRAM on the xcb platform of an X server of its own (Xvfb on a free
# display), with openbox as window manager when --wm is given. Exits 77 (the
# tests' skip code) with a message when no X server can start here.
set -uo pipefail

with_wm=0
if [ "${1:-}" = "--wm" ]; then with_wm=1; shift; fi
[ $# -ge 1 ] || { echo "usage: on-x-display.sh [--wm] PROGRAM [ARGS...]" >&2; exit 2; }

skip() { echo "SKIPPED: $*: the gui tests need an X server" >&2; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"

pids=()
scratch=$(mktemp -d) || exit 1
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
}
trap stop_all EXIT

# Xvfb picks a free display itself and writes its number to the pipe.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
pids+=($!)
display=""
read -r -t 30 display <"$scratch/display"
if [ -z "$display" ]; then
    cat "$scratch/xvfb.log" >&2
    skip "Xvfb did not start"
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$scratch"

if [ "$with_wm" = 1 ]; then
    command -v openbox >/dev/null || { echo "openbox is not installed (./run installs it)" >&2; exit 1; }
    # The system's default configuration, whatever the user keeps in theirs.
    XDG_CONFIG_HOME="$scratch/config" openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    pids+=($!)
    # The window manager announces itself on the root window once it runs.
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "${pids[-1]}" 2>/dev/null || { cat "$scratch/openbox.log" >&2; exit 1; }
        sleep 0.1
    done
    export WENDRA_WINDOW_MANAGER=openbox
fi

"$@"
