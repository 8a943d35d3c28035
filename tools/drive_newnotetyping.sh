#!/bin/sh
# Drives the installed program under openbox on Xvfb through the roads that
# make a note, each followed at once by typing (no pause between the command
# and the keys), while the grid's cell editor holds typed text on another
# note: the new-note hot key, Ctrl+N in the category tree, the title row's
# menu by mouse and by Down+Return, File > New Note, a template whose script
# takes 400 ms, New Note under a tag whose script takes 400 ms, and Ctrl+N
# in a category whose script runs 40 s while 12,000 characters are typed.
# The note archives are then searched for every line, which must be whole
# in a note of its own; the status line after the long script is kept.
# Pictures and a log go to the folder given (default /tmp/keys). Needs a
# build in build/, xvfb-run, openbox, xdotool, ImageMagick's import, unzip
# and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/keys}"
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
drive_installed_copy "$build"
store="$work/home/.local/share/TolvarNote/example/index.zns"
long=$(python3 -c "print(('abcdefghi ' * 1200)[:12000])")

# A first start unpacks the example store; then the scripts go in.
cat > "$work/first.sh" <<STEPS
. "$common"
drive_installed_begin "$work" "$out"
drive_stop
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/first.sh"
python3 - "$store" "$ini" "$work/home/.local/share/TolvarNote/NoteTemplates/en/slow.znt" <<'PY'
import hashlib, os, sqlite3, sys, zipfile
store, ini, template = sys.argv[1:4]
quick = "(function () { var end = Date.now() + 400; while (Date.now() < end) {} })"
slow = "(function () { var end = Date.now() + 40000; while (Date.now() < end) {} })"
db = sqlite3.connect(store)
db.execute("UPDATE tag SET script=? WHERE name='To do'", (quick,))
db.execute("UPDATE category SET script=? WHERE name='Ideas'", (slow,))
root = db.execute("SELECT value FROM setting WHERE key='root_id'").fetchone()[0]
db.commit()
digests = [hashlib.sha256(s.encode()).hexdigest() for s in (quick, slow)]
with open(ini, "a") as f:
    f.write("\n[ApprovedScripts]\n%s=%s\n" % (root, ", ".join(digests)))
os.makedirs(os.path.dirname(template), exist_ok=True)
with zipfile.ZipFile(template, "w") as z:
    z.writestr("tolvarnote_template.json", '{ "templeName" : "Slow", "templeIcon" : "icon.png" }')
    z.writestr("index.htm", "<h1>Slow heading</h1><p>Slow body</p>")
    z.writestr("tolvarnote_template.js", quick)
PY

cat > "$work/steps.sh" <<STEPS
. "$common"
drive_installed_begin "$work" "$out"
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot 00-main-window

drive_edit_first "edited before the hot key"
xdotool key super+n type --delay 30 "line after the hot key"
shot 01-after-hot-key 3

drive_edit_first "edited before Ctrl+N in the tree"
click 88 180
xdotool key ctrl+n type --delay 30 "line after Ctrl+N in the tree"
shot 02-after-ctrl-n-tree 3

drive_edit_first "edited before the title menu by mouse"
click 200 20 3; sleep 1
shot 03a-title-menu 0
xdotool mousemove_relative 20 12 click 1 type --delay 30 "line after the title menu by mouse"
shot 03-after-title-menu-mouse 3

drive_edit_first "edited before the title menu by keys"
click 200 20 3; sleep 1
xdotool key Down Return type --delay 30 "line after the title menu by keys"
shot 04-after-title-menu-keys 3

drive_edit_first "edited before File New Note"
click 249 23; sleep 1
shot 05a-file-menu 0
at 308 250; xdotool click 1 type --delay 30 "line after File New Note"
shot 05-after-file-menu 3

drive_edit_first "edited before the template"
# File > New Note From Templates > Slow, the user's own template.
click 249 23; sleep 1
click 361 400; sleep 1.5
shot 06a-template-menu 0
at 575 476; xdotool click 1 type --delay 30 "line after the template"
shot 06-after-template 3

drive_edit_first "edited before the tag"
click 160 56; sleep 1
shot 07a-tag-panel 1
click 88 \$TAG_ROW; sleep 1.5
at 400 200; xdotool click 1; sleep 1
shot 07b-tag-chosen 0
xdotool key ctrl+n type --delay 30 "line after the tag"
shot 07-after-tag 3
click 71 56; sleep 1

# Ideas runs a 40 s script for a new note; 12,000 characters typed meanwhile.
click 88 204; sleep 1.5
xdotool key ctrl+n type --delay 1 "$long"
shot 08a-typed-during-script 0
sleep 45
shot 08-after-long-script 5
sleep 20
shot 09-after-long-script-later 1
click 88 180; sleep 2
shot 10-travel-listed
drive_stop
STEPS
rm -f "$out/log.txt"
DISPLAY= TAG_ROW="${TAG_ROW:-156}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
# Which archive holds which line.
for archive in $(find "$work/home" -name '*.znf' 2>/dev/null); do
  body=$(unzip -p "$archive" index.htm 2>/dev/null || true)
  for line in "edited before the hot key" "line after the hot key" "edited before Ctrl+N in the tree" \
      "line after Ctrl+N in the tree" "edited before the title menu by mouse" "line after the title menu by mouse" \
      "edited before the title menu by keys" "line after the title menu by keys" "edited before File New Note" \
      "line after File New Note" "edited before the template" "line after the template" \
      "edited before the tag" "line after the tag"; do
    case "$body" in
      *"$line"*) echo "$(basename "$archive"): $line" >> "$out/log.txt" ;;
    esac
  done
  kept=$(printf '%s' "$body" | python3 -c "import re, sys; print(max([0] + [len(m) for m in re.findall('abcdefghi[a-i ]*', sys.stdin.read())]))")
  if [ "$kept" -gt 0 ]; then
    echo "$(basename "$archive"): $kept characters of the long typing" >> "$out/log.txt"
  fi
done
grep -o '[0-9]* typed characters were not kept' "$work/app.log" >> "$out/log.txt" || true
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
