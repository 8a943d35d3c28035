#!/bin/sh
# Drives the real program under openbox on Xvfb through the window keys and
# the views that follow changes, on a first start: Ctrl+3 in the category
# tree shows the Date tab, filled without a Refresh, and Ctrl+1 the Category
# tab again, the centre untouched; Alt+N
# with the focus in the category tree makes a plain-text note and the status
# box counts it; Delete in the grid counts it down again; Ctrl+2 and Ctrl+1
# in the centre switch between a note tab and the list; hovering the File
# menu button opens its menu, a click on the button keeps it open and a
# second click closes it. Pictures go to the folder given (default
# /tmp/tolvarnote-keys). Needs a build in build/, xvfb-run, openbox, xdotool
# and ImageMagick's import.
set -e
out="${1:-/tmp/tolvarnote-keys}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$(cd "$(dirname "$0")/.." && pwd)"
common="$src/tools/drive_common.sh"
. "$common"
drive_work_copy "$src/build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
# A start without an account asks for a sign-in: Escape declines it.
drive_start "$work/app.log" 9 2
drive_main_window

# Getting Started, then Ctrl+3 and Ctrl+1 with the focus in the tree.
xdotool mousemove \$((X + 128)) \$((Y + 129)) click 1
sleep 1.5
xdotool key ctrl+3
sleep 1.5
import -window root "$out/1-date-tab.png"
xdotool key ctrl+1
sleep 1.5
import -window root "$out/2-ctrl1-category.png"

# Alt+N from the tree, some text.
import -window root "$out/3-two-notes.png"
xdotool key alt+n
sleep 2
xdotool type --delay 50 "Plain text from Alt+N"
sleep 1
xdotool mousemove \$((X + 129)) \$((Y + 129)) click 1
sleep 1.5
import -window root "$out/4-three-notes.png"

# The third card deleted from the grid.
xdotool mousemove \$((X + 450)) \$((Y + 470)) click 1
sleep 1
xdotool key Delete
sleep 2
import -window root "$out/5-after-delete.png"

# The Welcome card in a tab, Ctrl+1 and Ctrl+2 in the centre.
xdotool mousemove \$((X + 760)) \$((Y + 300)) click 1
sleep 1
xdotool key ctrl+Return
sleep 2.5
xdotool key ctrl+1
sleep 1.5
import -window root "$out/6-centre-ctrl1.png"
xdotool key ctrl+2
sleep 1.5
import -window root "$out/7-centre-ctrl2.png"

# The File menu: hover opens it, a click keeps it, a second click closes.
xdotool mousemove \$((X + 400)) \$((Y + 700))
sleep 0.5
xdotool mousemove \$((X + 233)) \$((Y + 23))
sleep 1.2
import -window root "$out/8-menu-hover.png"
xdotool click 1
sleep 1.2
import -window root "$out/9-menu-after-click.png"
xdotool click 1
sleep 1
import -window root "$out/10-menu-second-click.png"
kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
