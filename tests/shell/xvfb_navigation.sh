#!/bin/bash
# Drives the program under Xvfb with a window manager through a ten-hour recording and takes
# screenshots: End, a click in the middle of the overview, Ctrl+wheel, the wheel, Home, Play all
# (into SDL's dummy output) with the overview's play mark, Space to stop.
# Usage: tests/shell/xvfb_navigation.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=${1:?build dir}
out=${2:?output dir}
mkdir -p "$out"
source "$(dirname "$0")/xvfb_screen.sh"
make_work_folder

export XDG_CONFIG_HOME=$work/config SDL_AUDIODRIVER=dummy
# Ten hours at 1000 frames a second in 8 bits: 36 MB, a tone whose loudness wanders.
sox -n -r 1000 -c 1 -b 8 "$work/ten-hours-1000-1-8.wav" synth 36000 sine 37 tremolo 0.0004 90
sox -n -r 8000 -c 1 -b 16 "$work/one-minute-8000-1-16.wav" synth 60 sine 150 tremolo 1.3 80

start_screen

"$build/shell/wavedesk" "$work/ten-hours-1000-1-8.wav" &
app=$!
sleep 3
shot 01-ten-hours

# Screen positions on the maximized 1280x800 window: the upper document window's overview strip,
# its waveform and the tool bar's Play all button.
: "${OVERVIEW_Y:=113}" "${WAVE_Y:=260}" "${PLAY_ALL_X:=320}" "${TOOLBAR_Y:=53}"

keys End
shot 02-end
xdotool mousemove 640 "$OVERVIEW_Y" click 1; sleep 0.8
shot 03-middle-from-the-overview
xdotool mousemove 640 "$WAVE_Y"; sleep 0.3
xdotool keydown ctrl click 4 click 4 keyup ctrl; sleep 0.8
shot 04-ctrl-wheel-zoomed-in
xdotool click 5 click 5; sleep 0.8
shot 05-wheel-forward
keys Home
shot 06-home
xdotool mousemove "$PLAY_ALL_X" "$TOOLBAR_Y" click 1; sleep 4
shot 07-playing
keys space
shot 08-stopped

# A minute of sound: the play mark visibly moves along the overview.
"$build/shell/wavedesk" "$work/one-minute-8000-1-16.wav" &
second=$!
sleep 3
xdotool mousemove "$PLAY_ALL_X" "$TOOLBAR_Y" click 1; sleep 5
shot 09-minute-playing-5s
sleep 10
shot 10-minute-playing-15s
kill "$app" "$second" 2>/dev/null || true
