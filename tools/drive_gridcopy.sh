#!/bin/sh
# Drives the real program under openbox on Xvfb through the grid's in-place
# editor and a window on one note, and through an edit held in the grid's
# editor while the disk is full. The program runs from a small tmpfs.
# 1. "Mountain lake weekend" (the first card of "Travel") is opened in a
#    window (Alt+Return) and in place (double click); both are typed in, the
#    window saves first; Ctrl+S in the grid's editor keeps the window's text
#    beside the note as a conflicting copy and says so. The grid lists the
#    copy and its editor stays on the note: the next line typed and saved
#    goes into the note, not the copy.
# 2. A line typed in the grid's editor of the same note while the disk is
#    full; a click on the plain note "Packing list", which is then opened in
#    place: the rich note's edit cannot be written, the program says so as
#    its cell is left, and the edit stays in its editor. Double-clicking the
#    rich note again shows that editor with the edit; with room, Ctrl+S
#    writes it.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-gridcopy). Needs root (for the tmpfs), a build in build/,
# xvfb-run, openbox, xdotool, ImageMagick's import, sqlite3 and unzip. The
# clicks assume the default window place on a 1280x1024 screen.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-gridcopy}"
drive_tmpfs_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_tmpfs_begin "$work"
drive_start "$work/app.log" 8 3
drive_main_window
main=\$win

body() {
  uid=\$(sqlite3 example/index.zns "select uid from note where title = '\$1'")
  unzip -p "example/notes/\$uid.znf" index.htm
}
has() {
  if body "\$1" | grep -q "\$2"; then echo "\$1 holds \"\$2\"" >> "$out/log.txt"; else echo "\$1 lacks \"\$2\"" >> "$out/log.txt"; fi
}
# Types a line at the end of the grid's editor, clicked at x, y.
grid_line() {
  xdotool windowactivate --sync \$main
  xdotool mousemove \$1 \$2 click 1
  sleep 0.5
  xdotool key ctrl+End Return
  xdotool type --delay 40 "\$3"
  sleep 0.5
}

# 1. The grid's editor and a window on one note.
xdotool mousemove 150 310 click 1
sleep 1.5
xdotool mousemove 420 260 click 1
sleep 0.5
xdotool key alt+Return
sleep 2.5
note=\$(xdotool search --onlyvisible --name '^TolvarNote\$' | grep -v "^\$main\$" | head -1)
xdotool windowactivate --sync \$main
sleep 0.5
xdotool mousemove 420 260 click --repeat 2 --delay 80 1
sleep 2
grid_line 500 330 "Typed in the grid"
import -window root "$out/1-grid-typed.png"
xdotool windowactivate --sync \$note
eval \$(xdotool getwindowgeometry --shell \$note)
xdotool mousemove \$((X + 400)) \$((Y + 380)) click 1
sleep 0.5
xdotool key ctrl+End Return
xdotool type --delay 40 "Typed in the window"
xdotool key ctrl+s
sleep 1
xdotool mousemove \$((X + 785)) \$((Y + 19)) click 1
sleep 1
xdotool windowactivate --sync \$main
xdotool mousemove 500 330 click 1
sleep 0.3
xdotool key ctrl+s
sleep 1.5
import -window root "$out/2-grid-save-tells.png"
xdotool key Return
sleep 1.5
import -window root "$out/3-copy-listed-editor-stays.png"
# The copy takes the first cell; the editor stays on the note, in the next.
grid_line 815 376 "Typed after the copy"
xdotool key ctrl+s
sleep 1.5
import -window root "$out/4-saved-after-copy.png"
copy=\$(sqlite3 example/index.zns "select title from note where title like 'Mountain lake weekend (conflicting copy %'")
echo "copy: \$copy" >> "$out/log.txt"
has "Mountain lake weekend" "Typed in the grid"
has "Mountain lake weekend" "Typed after the copy"
has "\$copy" "Typed in the window"
has "\$copy" "Typed after the copy"

# 2. An edit held while the disk is full, shown again.
grid_line 815 376 "Held while the disk was full"
import -window root "$out/4a-held-typed.png"
dd if=/dev/zero of="$work/disk/filler" bs=1M 2>/dev/null || true
sleep 1
import -window root "$out/4b-disk-full.png"
# "Packing list", below the copy: a click on it leaves the rich note's cell,
# whose edit cannot be written: the program says so (OK), the edit stays in
# its editor, and "Packing list" is scrolled to the top, where a double
# click opens it in place.
xdotool mousemove 512 585 click 1
sleep 1.5
import -window root "$out/5-leaving-warns.png"
xdotool key Return
sleep 1.5
import -window root "$out/5a-told.png"
xdotool mousemove 512 300 click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/6-plain-open.png"
# Back to the top row; "Mountain lake weekend" again, beside the copy.
xdotool mousemove 700 700 click 4 click 4 click 4
sleep 1
xdotool mousemove 830 300 click 1
sleep 0.5
xdotool click --repeat 2 --delay 80 1
sleep 2
import -window root "$out/7-held-edit-shown.png"
rm -f "$work/disk/filler"
xdotool mousemove 815 376 click 1
sleep 0.3
xdotool key ctrl+s
sleep 2
import -window root "$out/8-written.png"
has "Mountain lake weekend" "Held while the disk was full"
drive_stop
STEPS
drive_run_steps
