#!/bin/bash
# What a screen reader gets: runs the program under Xvfb with the accessibility bus and lists,
# through AT-SPI, every focusable control of the main window (tool bar, position bar, view) and
# of the settings dialog with its role, name and description. Fails when one has no name.
# Needs xvfb, openbox, xdotool, sox, at-spi2-core, python3-pyatspi (Debian packages).
# Usage: dbus-run-session -- tests/shell/xvfb_accessibility.sh BUILD_DIR
set -euo pipefail
build=${1:?build dir}
source "$(dirname "$0")/xvfb_screen.sh"
make_work_folder

cat > "$work/walk.py" <<'PY'
import sys, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
app = next((a for a in apps if a and 'wavedesk' in (a.name or '').lower()), None)
if app is None:
    sys.exit('the program is not on the accessibility bus')
unnamed = 0
def walk(node):
    global unnamed
    states = node.getState()
    if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
        name = node.name.strip()
        unnamed += not name
        print(f"{node.getRoleName():12s} {node.name!r:32s} {node.description!r}{'' if name else '   <-- no name'}")
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child)
walk(app)
print(f"focusable controls without a name: {unnamed}")
sys.exit(1 if unnamed else 0)
PY

export XDG_CONFIG_HOME=$work/config
sox -n -r 22050 -c 1 -b 16 "$work/voice.wav" synth 3 sine 440 vol 0.5
start_screen
/usr/libexec/at-spi-bus-launcher --launch-immediately &
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
"$build/shell/wavedesk" "$work/voice.wav" &
sleep 3
status=0
echo "== main window"
/usr/bin/python3 "$work/walk.py" || status=1
win=$(xdotool search --sync --onlyvisible --name '^WaveDesk' | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers alt+d; sleep 0.5; xdotool key c; sleep 1.5
echo "== with Denoise > Configure... open"
/usr/bin/python3 "$work/walk.py" || status=1
exit $status
