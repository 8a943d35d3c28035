#!/bin/sh
# Drives the real program under openbox on Xvfb through an edit in the note
# grid's in-place editor that the disk cannot take: the program runs from a
# small tmpfs; the category "Travel" is browsed and its first card opened
# in place with a double click and typed into; the disk is filled; closing
# the cell's editor warns that the changes are kept, and the editor stays;
# a click on another category asks whether to keep editing (the default,
# taken with Return): the grid stays on "Travel" with the edit. With room
# again Ctrl+S writes the text into the note's archive, and the other
# category is shown without a question. Pictures and a log go to the folder
# given (default /tmp/tolvarnote-gridfullsave). Needs root (for the tmpfs),
# a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# sqlite3 and unzip. The clicks assume the default window place on a
# 1280x1024 screen.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-gridfullsave}"
drive_tmpfs_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_tmpfs_begin "$work"
# A start without an account asks for a sign-in: Escape declines it.
drive_start "$work/app.log" 8 3
drive_main_window
import -window root "$out/1-started.png"

# The category "Travel"; its first card opened in place and typed into.
xdotool mousemove 150 310 click 1
sleep 1.5
xdotool mousemove 420 260 click 1
sleep 0.5
xdotool click --repeat 2 --delay 80 1
sleep 2
xdotool mousemove 500 330 click 1
sleep 0.5
xdotool key ctrl+End Return
xdotool type --delay 40 "Typed in the grid while the disk was full"
sleep 0.5
import -window root "$out/2-typed.png"

# The disk fills; closing the cell's editor cannot write and says so.
dd if=/dev/zero of="$work/disk/filler" bs=1M 2>/dev/null || true
# The close button at the right end of the cell editor's tool bar.
xdotool mousemove 631 253 click 1
sleep 2
import -window root "$out/3-close-warns.png"
xdotool key Return
sleep 1
import -window root "$out/4-editor-stays.png"

# Another category ("Ideas"): the question; Return keeps editing.
xdotool mousemove 150 336 click 1
sleep 2
import -window root "$out/5-category-asks.png"
xdotool key Return
sleep 1.5
import -window root "$out/6-kept.png"

# Room again: Ctrl+S writes; the other category then shows at once.
rm -f "$work/disk/filler"
xdotool mousemove 500 330 click 1
sleep 0.3
xdotool key ctrl+s
sleep 2
import -window root "$out/7-saved.png"
uid=\$(sqlite3 example/index.zns "select uid from note where digest like '%Typed in the grid while the disk%'")
if [ -n "\$uid" ] && unzip -p "example/notes/\$uid.znf" index.htm | grep -q "Typed in the grid while the disk was full"; then
  echo "archive holds the typed text" >> "$out/log.txt"
else
  echo "archive lacks the typed text" >> "$out/log.txt"
fi
xdotool mousemove 150 336 click 1
sleep 2
import -window root "$out/8-other-category.png"
drive_stop
STEPS
drive_run_steps
