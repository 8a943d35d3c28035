#!/bin/sh
# Drives the real program under openbox on Xvfb through making notes and
# setting a category icon: with the tag "Travel" chosen, Ctrl+N in the note
# grid makes a note next to the current one, tagged and with its editor open
# (again from inside that editor); Ctrl+N in the category tree stays the
# window's; Set Icon opens the picker with the built-in folder picture and
# the CustomIcons pictures. Pictures and a log go to the folder given
# (default /tmp/tolvarnote-newnote). Needs a build in build/, xvfb-run,
# openbox, xdotool, ImageMagick's import and sqlite3.
set -e
out="${1:-/tmp/tolvarnote-newnote}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
src="$(cd "$(dirname "$0")/.." && pwd)"
common="$src/tools/drive_common.sh"
. "$common"
drive_work_copy "$src/build"
mkdir -p "$work/app/CustomIcons"
for icon in favorite lock wiki; do
  cp "$src/resources/icons/silk/32x32/actions/$icon.png" "$work/app/CustomIcons/"
done
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
# A start without an account asks for a sign-in: Escape declines it.
drive_start "$work/app.log" 8 5 1
drive_main_window

# Category Travel, then the Tag panel's "Travel", then the second note.
xdotool mousemove \$((X + 88)) \$((Y + 179)) click 1
sleep 1.5
xdotool mousemove \$((X + 156)) \$((Y + 57)) click 1
sleep 1.5
xdotool mousemove \$((X + 89)) \$((Y + 179)) click 1
sleep 1.5
xdotool mousemove \$((X + 761)) \$((Y + 288)) click 1
sleep 1
import -window root "$out/1-current-note.png"
xdotool key ctrl+n
sleep 2
xdotool type --delay 50 "Sunrise photos from the ridge"
sleep 1
import -window root "$out/2-new-note-beside.png"
# Ctrl+N again, from inside the new note's editor.
xdotool key ctrl+n
sleep 2
import -window root "$out/3-again-from-editor.png"

# Category panel, Ideas: Ctrl+N in the tree is the window's New Note.
xdotool mousemove \$((X + 61)) \$((Y + 57)) click 1
sleep 1
xdotool mousemove \$((X + 86)) \$((Y + 203)) click 1
sleep 1
xdotool key ctrl+n
sleep 2
# Set Icon (Ctrl+I in the tree): the built-in folder, then CustomIcons.
xdotool mousemove \$((X + 86)) \$((Y + 203)) click 1
sleep 1
xdotool key ctrl+i
sleep 2
import -window root "$out/4-set-icon.png"
xdotool key Escape
sleep 1
sqlite3 example/index.zns "select c.name, n.categoryseq, ifnull(n.title, ''), n.digest,
  (select group_concat(t.name) from metadata m join tag t on t.uid = m.startuid where m.endUid = n.uid)
  from note n join category c on c.uid = n.categoryId where c.name in ('Travel', 'Ideas')
  order by c.name, n.categoryseq" >> "$out/log.txt"
kill \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
