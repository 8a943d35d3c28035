#!/bin/sh
# Drives the real program under openbox on Xvfb through a save the disk
# cannot take while the save every minute runs: the program runs from a
# small tmpfs; a note is opened in a tab and typed into; the disk is filled
# and Ctrl+S warns; the warning stays up for more than a minute, so that the
# editor's save every minute runs (and fails) meanwhile; room is made, and
# Return answers the warning. The editor still holds the text as not saved:
# Ctrl+W then writes it into the note's archive as the tab closes. Pictures
# and a log go to the folder given (default /tmp/tolvarnote-keptwords).
# Needs root (for the tmpfs), a build in build/, xvfb-run, openbox, xdotool,
# ImageMagick's import, sqlite3 and unzip.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-keptwords}"
drive_tmpfs_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_tmpfs_begin "$work"
# A start without an account asks for a sign-in: Escape declines it.
drive_start "$work/app.log" 8 5 1
drive_main_window

# "Mountain lake weekend" found by a word of its text, opened in its tab.
drive_open_found ridge
# Into the page, at its end, a line of its own.
xdotool mousemove \$((X + WIDTH / 2)) \$((Y + HEIGHT / 2)) click 1
sleep 0.5
xdotool key ctrl+End
xdotool type --delay 40 "Typed while the disk was full"
sleep 0.5
import -window root "$out/1-typed.png"

# The disk fills; Ctrl+S cannot write, and says so.
dd if=/dev/zero of="$work/disk/filler" bs=1M 2>/dev/null || true
xdotool key ctrl+s
sleep 2
import -window root "$out/2-save-failed.png"
# The warning stays up past the save every minute; then there is room
# again, and Return answers it.
sleep 65
rm -f "$work/disk/filler"
import -window root "$out/3-minute-later.png"
xdotool key Return
sleep 1
import -window root "$out/4-answered.png"
uid=\$(sqlite3 example/index.zns "select uid from note where title = 'Mountain lake weekend'")
if unzip -p "example/notes/\$uid.znf" index.htm | grep -q "Typed while the disk was full"; then
  echo "archive holds the typed text before the close" >> "$out/log.txt"
else
  echo "archive lacks the typed text before the close" >> "$out/log.txt"
fi
# The tab closes; what it holds is written first.
xdotool key ctrl+w
sleep 2
import -window root "$out/5-closed.png"
if unzip -p "example/notes/\$uid.znf" index.htm | grep -q "Typed while the disk was full"; then
  echo "archive holds the typed text after the close" >> "$out/log.txt"
else
  echo "archive lacks the typed text after the close" >> "$out/log.txt"
fi
drive_stop
STEPS
drive_run_steps
