# Sourced by the scripts that drive the program under Xvfb: a 1280x800 virtual screen with a window
# manager on a display of its own (stopped with the script's jobs), and the steps the screenshot
# scripts are written in; shot writes to "$out".
start_screen() {
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
    sleep 1
    export DISPLAY=$display
    openbox &
    sleep 1
}

shot() { import -window root "$out/$1.png"; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.7; }
