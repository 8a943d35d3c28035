#!/bin/sh
# Drives the installed program under openbox on Xvfb through every road that
# makes a note while the grid's cell editor is open on another note: the
# new-note hot key (Meta+N), the tool bar's menu (the tray menu's New Note),
# Ctrl+N with the focus in the search box, the category tree's New Note and
# a template opened from outside by a second start. After each road a line
# is typed; the note archives are then searched for every line, which must
# be in a note of its own and the edit left in the first note.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-newnoteroads). Needs a build in build/, Xvfb, openbox,
# xdotool, ImageMagick's import, unzip and python3. DISPLAY_NUM picks the
# display (default 12); THEME the theme (default graphite).
set -e
out="${1:-/tmp/tolvarnote-newnoteroads}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_installed_copy "$build"
python3 - "$work/outside/Shopping.znt" <<'PY'
import os, sys, zipfile
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('tolvarnote_template.json', '{ "templeName" : "Shopping", "templeIcon" : "icon.png" }')
    z.writestr('index.htm', '<p>Shopping list</p>')
PY
display=":${DISPLAY_NUM:-12}"
Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 & xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 2
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$work/prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
# The sign-in a first start asks for, then the example store's previews.
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
shot 00-main-window

drive_edit_first "edited before the hot key"
shot 01-grid-editor-open
xdotool key super+n; sleep 2.5
xdotool type --delay 30 "line after the hot key"
shot 02-after-hot-key

drive_edit_first "edited before the tool bar menu"
click 200 20 3; sleep 1
shot 03-tool-bar-menu 0
xdotool key Down Return; sleep 2.5
xdotool type --delay 30 "line after the tray menu"
shot 04-after-tray-menu

drive_edit_first "edited before Ctrl+N"
# The search box takes the focus; Ctrl+N there is the window's New Note.
click 600 85; sleep 0.5
shot 05a-search-box-focused 0
xdotool key ctrl+n; sleep 2.5
xdotool type --delay 30 "line after Ctrl+N outside the grid"
shot 05-after-ctrl-n

drive_edit_first "edited before the tree menu"
click 88 180 3; sleep 1
shot 06-tree-menu 0
xdotool key \$TREE_KEYS; sleep 2.5
xdotool type --delay 30 "line after the tree's New Note"
shot 07-after-tree-new-note

drive_edit_first "edited before the template"
"$work/prefix/bin/tolvarnote" "$work/outside/Shopping.znt" >>"$work/app2.log" 2>&1 || true
sleep 3
xdotool type --delay 30 "line after the template"
shot 08-after-template

# Travel again: every editor written.
click 88 180; sleep 2
shot 09-travel-listed
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
DISPLAY="$display" TREE_KEYS="${TREE_KEYS:-Down Down Down Return}" sh "$work/steps.sh"
# Which archive holds which line.
for archive in $(find "$work/home" "$work/prefix" -name '*.znf' 2>/dev/null); do
  body=$(unzip -p "$archive" index.htm 2>/dev/null || true)
  for line in "edited before the hot key" "line after the hot key" "edited before the tool bar menu" \
      "line after the tray menu" "edited before Ctrl+N" "line after Ctrl+N outside the grid" \
      "edited before the tree menu" "line after the tree's New Note" "edited before the template" \
      "line after the template" "Shopping list"; do
    case "$body" in
      *"$line"*) echo "$(basename "$archive"): $line" >> "$out/log.txt" ;;
    esac
  done
done
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
