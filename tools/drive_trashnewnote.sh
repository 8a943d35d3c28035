#!/bin/sh
# Drives the installed program under openbox on Xvfb, the category tree
# showing its note counts:
#  1. a note made from a user template whose script takes 400 ms (Create >
#     New Note From Templates) while the grid's editor is open on another
#     note, a line typed after it;
#  2. New Note chosen with the mouse from the title row's menu (a right
#     click on the tool bar), its entry lying over the Edit menu button, a
#     line typed after it;
#  3. a note deleted, opened from the Trash, typed into and saved with
#     Ctrl+S (it stays in the trash, nothing is said), then restored (the
#     tree counts the trash and Travel anew).
# The archives and the note rows are then searched for every line.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-trashnewnote). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, unzip and sqlite3. DISPLAY_NUM picks the
# display (default 13).
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-trashnewnote}"
rm -f "$out"/*.png "$out/log.txt"
drive_installed_copy "$build"
printf 'treeview.showNoteNum=true\n' >> "$ini"
slow="$work/home/.local/share/TolvarNote/NoteTemplates/en/slow"
mkdir -p "$slow"
printf '{ "templeName": "Slow Agenda", "templeIcon": "icon.png" }\n' > "$slow/tolvarnote_template.json"
printf '<html><body><h1>Agenda</h1><p>&nbsp;</p></body></html>\n' > "$slow/index.htm"
cat > "$slow/tolvarnote_template.js" <<'JS'
// Takes 400 ms before it names the note.
(function (template) {
    var end = new Date().getTime() + 400;
    while (new Date().getTime() < end) {}
    this.name = 'Slow agenda';
    this.saveNote(true);
})
JS
drive_xvfb 13
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"

drive_edit_first "edited before the slow template"
# Create > New Note From Templates > Slow Agenda.
click 680 20; sleep 1
shot 01-create-menu 0
at 760 170; at 779 180; sleep 1.5
# Along the entry's row into the sub-menu, then down to the last template.
at 960 180; at 1000 255; sleep 0.5
shot 02-templates-menu 0
xdotool click 1; sleep 2.5
shot 03-after-slow-template 0
xdotool type --delay 30 "line after the slow template"
shot 04-typed-after-slow-template

drive_edit_first "edited before the title-row menu"
click 200 20 3; sleep 1
shot 05-title-row-menu 0
# The entry lies over the Edit menu button; chosen with the mouse.
at 272 28; xdotool click 1; sleep 2.5
shot 06-after-mouse-new-note 0
xdotool type --delay 30 "line after the mouse-chosen New Note"
shot 07-typed-after-mouse-new-note

# Packing list to the trash; opened from the Trash and typed into.
click 88 180; sleep 1.5
at 700 200; xdotool click 3; sleep 1
xdotool key Up Up Up Return; sleep 1.5
at 600 700; sleep 0.5
at 88 230; sleep 0.5
shot 08-deleted
click 88 250; sleep 1.5
shot 09-trash
at 400 200; xdotool click --repeat 2 --delay 80 1; sleep 2
click 400 260; sleep 0.5
xdotool key ctrl+End
xdotool type --delay 30 " typed in the trash"
xdotool key ctrl+s; sleep 2
shot 10-saved-in-trash
click 88 250; sleep 1.5
shot 11-trash-again
at 400 200; xdotool click 3; sleep 1
shot 12-trash-menu 0
xdotool key Down Return; sleep 1.5
shot 13-restored 0
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
DISPLAY="$display" sh "$work/steps.sh"
store="$work/home/.local/share/TolvarNote/example"
sqlite3 "$store/index.zns" "SELECT title, noteflag FROM note ORDER BY title" >> "$out/log.txt"
for archive in "$store"/notes/*.znf; do
  body=$(unzip -p "$archive" index.htm 2>/dev/null || true)
  for line in "edited before the slow template" "line after the slow template" \
      "edited before the title-row menu" "line after the mouse-chosen New Note" "typed in the trash"; do
    case "$body" in
      *"$line"*) echo "$(basename "$archive"): $line" >> "$out/log.txt" ;;
    esac
  done
done
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
