# Sourced by the scripts that drive the program under Xvfb: a work folder, a 1280x800 virtual screen
# with a window manager on a display of its own (both gone with the script, and its jobs with
# them), and the steps the screenshot scripts are written in; shot writes to "$out".
make_work_folder() {
    work=$(mktemp -d)
    trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
}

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
