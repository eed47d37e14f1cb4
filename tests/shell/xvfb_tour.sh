#!/bin/bash
# Drives the program under Xvfb with a window manager as a new user would and takes screenshots:
# start, open two recordings, switch windows, step the width spin, press the unit button, About, exit.
# Usage: tests/shell/xvfb_tour.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
mkdir -p "$out"
source "$(dirname "$0")/xvfb_screen.sh"
make_work_folder

export XDG_CONFIG_HOME=$work/config
sox -n -r 22050 -c 1 -b 16 "$work/tone-22050-1-16.wav" synth 3 sine 440 vol 0.5
sox -n -r 44100 -c 1 -b 16 "$work/sweep-44100-1-16.wav" synth 2 sine 100-2000 vol 0.5
echo "plain text, not a recording" > "$work/notes.txt"

start_screen
typepath() { xdotool type --delay 20 "$1"; sleep 0.3; xdotool key Return; sleep 1.2; }

"$build/shell/wavedesk" &
app=$!
sleep 2.5
win=$(xdotool search --sync --onlyvisible --name '^WaveDesk' | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5
shot 01-start

keys ctrl+o
shot 02-open-dialog
typepath "$work/tone-22050-1-16.wav"
shot 03-one-file

keys ctrl+o
typepath "$work/sweep-44100-1-16.wav"
shot 04-two-files

keys ctrl+o
typepath "$work/notes.txt"
shot 05-not-a-wave
keys Return

# Screen positions on the maximized 1280x800 window: the title bars of the two document windows,
# the width spin's arrows and the unit button.
: "${UPPER_TITLE_X:=300}" "${UPPER_TITLE_Y:=80}" "${LOWER_TITLE_X:=300}" "${LOWER_TITLE_Y:=415}"
: "${SPIN_X:=604}" "${SPIN_UP_Y:=750}" "${SPIN_DOWN_Y:=759}" "${UNITS_X:=48}" "${UNITS_Y:=755}"

xdotool mousemove "$UPPER_TITLE_X" "$UPPER_TITLE_Y" click 1; sleep 0.5
shot 05a-upper-active
xdotool mousemove "$LOWER_TITLE_X" "$LOWER_TITLE_Y" click 1; sleep 0.5
shot 05b-lower-active

if [[ -n "${SPIN_X:-}" ]]; then
    xdotool mousemove "$SPIN_X" "$SPIN_UP_Y" click 1; sleep 0.5
    shot 06-spin-up
    xdotool mousemove "$SPIN_X" "$SPIN_DOWN_Y" click 1; sleep 0.3
    xdotool mousemove "$SPIN_X" "$SPIN_DOWN_Y" click 1; sleep 0.5
    shot 07-spin-down-twice
fi
if [[ -n "${UNITS_X:-}" ]]; then
    xdotool mousemove "$UNITS_X" "$UNITS_Y" click 1; sleep 0.5
    shot 08-seconds
fi

keys alt+h
shot 09-help-menu
keys Return
sleep 0.8
shot 10-about
keys Return

keys alt+e
shot 11-edit-menu
keys Escape Escape

keys alt+f
shot 12-file-menu
keys x
sleep 1
if kill -0 "$app" 2>/dev/null; then
    echo "still running after File > Exit" >&2
    kill "$app"
fi
wait "$app" || echo "wavedesk ended with status $?" >&2
cat "$XDG_CONFIG_HOME"/wavedesk.INI > "$out/profile.ini" 2>/dev/null || echo "no profile written" > "$out/profile.ini"

# A second start shows the recent files in the File menu.
"$build/shell/wavedesk" &
app=$!
sleep 2.5
keys alt+f
shot 13-restart-file-menu
keys Escape
xdotool key alt+F4; sleep 1
kill "$app" 2>/dev/null || true
