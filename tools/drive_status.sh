#!/bin/sh
# Drives the real program under openbox on Xvfb through the views that must
# follow the selection: the status bar while a text note's tab is open, after
# the tab is closed and after another category is chosen; the property panel
# after a category is chosen; the category tree after pooled notes are moved
# and pasted (its open rows stay open); and the title row at 1000 px, where
# minimise, maximise and close stay in reach. Pictures go to the folder given
# (default /tmp/tolvarnote-status). Needs a build in build/, xvfb-run,
# openbox, xdotool and ImageMagick's import. DISPLAYNUM picks the display
# (default: the first free one).
set -e
out="${1:-/tmp/tolvarnote-status}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
# A start without an account asks for a sign-in: Escape declines it.
drive_start "$work/app.log" 8 5 1
drive_main_window
xdotool windowsize \$win 1150 750
sleep 1
eval \$(xdotool getwindowgeometry --shell \$win)
# at X Y [xdotool commands…]: moves the pointer into the window and runs the rest there.
at() { ax=\$1; ay=\$2; shift 2; xdotool mousemove \$((X + ax)) \$((Y + ay)) "\$@"; }
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# Travel, then its plain text note "Packing list" opened in a tab; the caret
# at the end of its text.
at 150 180 click 1; sleep 1.2
at 790 400 click 1; sleep 0.5
xdotool key ctrl+Return; sleep 2
at 600 300 click 1; sleep 0.3
xdotool key End
shot 1-text-tab-caret
# The tab closed (Ctrl+W): the status names the browsed category again.
xdotool key ctrl+w
shot 2-tab-closed 1.5
# Ideas chosen: status and property panel speak of Ideas.
at 150 205 click 1
shot 3-ideas-chosen 1.5

# Recipes opened in the tree; Travel's notes put in the pool (Ctrl+S in the
# tree), moved to Ideas with the pool's "Move to Category", then pasted back
# into Travel: the tree keeps Recipes open and Travel current.
at 35 154 click 1; sleep 0.8
at 150 204 click 1; sleep 1
xdotool key ctrl+s
shot 4-pooled 1.5
at 286 336 click 1; sleep 1
at 285 412 click 1
shot 5-moved-to-ideas 1.5
at 205 335 click 1
shot 6-pasted-into-travel 1.5

# The title row at 1000 px: the menus fold into "»", the window buttons stay.
xdotool windowsize \$win 1000 700
shot 7-title-1000px 1.5
kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
if [ -n "$DISPLAYNUM" ]; then
  xvfb-run -n "$DISPLAYNUM" -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
fi
echo "log of the program: $work/app.log"
echo "pictures in $out:"
ls "$out"
