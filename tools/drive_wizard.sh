#!/bin/sh
# Drives the real program through its first start and a note's history,
# under openbox on Xvfb, against tools/fake_cloud_service.py on 127.0.0.1
# (web service, an OAuth provider and its file service kept in a temporary
# folder): the first-run wizard's sign-in, look and cloud pages, a cloud
# storage added from the wizard and bound to the example store, two
# snapshots of the store with an edit between them, and the note history
# dialog putting the older version back.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-wizard).
# Needs a build in build/, Xvfb, openbox, xdotool, ImageMagick's import,
# python3 and openssl.
set -e
out="${1:-/tmp/tolvarnote-wizard}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
files=$(mktemp -d)
fake_service_start true "$files"

cat > "$work/steps.sh" <<'STEPS'
set -e
. "$COMMON"
cd "$WORK/app"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/xdg"
drive_openbox
./tolvarnote >"$WORK/app.log" 2>&1 & pid=$!
sleep 8
shot() { sleep "${2:-1.5}"; import -window root "$OUT/$1.png"; }
# Window-relative clicks: the client area of the active window (the dialog
# just opened), then offsets from its top-left corner.
at() {
  eval $(xdotool getwindowgeometry --shell "$(xdotool getactivewindow)")
}
# (getwindowgeometry answers 21 pixels below the client area's top under
# openbox; the offsets are from the top as seen in the pictures.)
click() { xdotool mousemove $(($X + $1)) $(($Y - 21 + $2)) click ${3:-1}; sleep 0.4; }

# Sign-in page: a wrong password first, then the right one.
at
echo "wizard: $X $Y $WIDTH $HEIGHT" >> "$OUT/log.txt"
shot 67-wizard-1-login 0.5
click 305 145; xdotool type --delay 30 "$USER_NAME"
click 305 177; xdotool type --delay 30 wrong-pass
click 528 177
shot 67-wizard-2-login-failed 2
click 305 177; xdotool key ctrl+a; xdotool type --delay 30 "$PASSWORD"
click 528 177
shot 67-wizard-3-login-ok 2
xdotool key alt+n
# Appearance page: the second theme restyles the wizard and the main window.
shot 67-wizard-4-appearance
click 243 150
shot 67-wizard-5-theme-chosen
xdotool key alt+n
shot 67-wizard-6-cloud
# Config: a Baidu-style account through the provider's page.
click $(($WIDTH - 80)) 193
shot 67-wizard-7-add-storage 2.5
at
click 753 69; click 776 97
sleep 3
click 65 334
shot 67-wizard-8-authorised 4
# Bind the example store to it: its menu, "Add to Store", the store.
click 43 57 3; sleep 0.5
click 111 69; sleep 0.8
click 296 69
sleep 5
click 756 582
# Back and forward: the cloud page lists the store now on the cloud.
at
xdotool key alt+b; sleep 0.8; xdotool key alt+n
shot 67-wizard-9-cloud-stores
xdotool key alt+f
sleep 2

# Two snapshots with an edit between them, another edit, then the history.
snapshot() {
  xdotool mousemove 313 94 click 1; sleep 0.8
  xdotool mousemove 405 295 click 1; sleep 2
  at
  click 50 20
  sleep 4
  [ -n "$1" ] && shot "$1" 0.5
  click 408 406
}
edit() {
  xdotool mousemove 500 250 click --repeat 2 --delay 80 1; sleep 2.5
  xdotool mousemove 372 260 click 1; sleep 0.3
  xdotool key ctrl+Home; xdotool type --delay 40 "$1"
  xdotool mousemove 820 400 click 1; sleep 1.5
}
snapshot
edit "Edited after the first snapshot. "
xdotool mousemove 1050 94 click 1; sleep 6
snapshot 67-snapshots
edit "Second edit. "
xdotool mousemove 500 300 click 1; sleep 1
xdotool mousemove 417 94 click 1; sleep 0.8
xdotool mousemove 469 120 click 1
shot 67-history-1-opened 4
at
# The older version: shown on the right, then put back from its menu.
click 586 500
shot 67-history-2-older 2
click 586 500 3; sleep 0.6
xdotool key Down Return
shot 67-history-3-replaced 2
xdotool key Escape
shot 67-history-4-note-list 1.5
sleep 1
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
kill $wm 2>/dev/null || true
STEPS
COMMON="$tools/drive_common.sh" WORK="$work" OUT="$out" USER_NAME="$user" PASSWORD="$password" \
  xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "Settings.ini:" >> "$out/log.txt"
cat "$work/app/Settings.ini" >> "$out/log.txt"
echo "cloud files:" >> "$out/log.txt"
(cd "$files" && find . -path '*snapshots*' | sort) >> "$out/log.txt"
grep -i "history\|snapshot" "$work/app.log" >> "$out/log.txt" || true
echo "pictures in $out"
