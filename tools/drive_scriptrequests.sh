#!/bin/sh
# Drives scripts that ask the window for things in the installed program,
# under openbox on Xvfb (display :13 unless DISPLAY_NUMBER is given), through
# Tools > Script Editor:
#   1. "while(true){ tolvarnotegui.thumbnailNoteStore(...); }": the preview
#      dialog opens again and again; the stop box stands above it and its
#      Stop Script ends the dialog and the script.
#   2. A script busy for 2.5 s while the user types into the script editor:
#      the typed text arrives once the script ended.
#   3. A script that closes the default store and then runs on (busy 2.5 s,
#      then it opens a second script editor tab): the store is there while
#      it runs and goes once it ended, beside the new tab.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-scriptrequests). Needs a build in build/, xvfb-run,
# openbox, xdotool and ImageMagick.
set -e
out="${1:-/tmp/tolvarnote-scriptrequests}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$work/prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
run() { click \$((${RUN_X:-471})) \$((${RUN_Y:-98})); }
# Replaces the editor's text with the script given.
script() { click 600 300; xdotool key ctrl+a; xdotool type --delay 10 "\$1"; sleep 0.5; }
# Tools > Script Editor
at 417 23; sleep 1.2
click 474 52; sleep 2
shot 01-script-editor

# 1. A dialog opened in a loop; Stop Script on the box above it.
script "while(true){ tolvarnotegui.thumbnailNoteStore(tolvarnotestore['default']); }"
run
shot 02-dialog-loop 3
box=\$(xdotool search --onlyvisible --name '^Script Running\$' | head -1)
echo "1. stop box over the dialog: \$box" >> "$out/log.txt"
if [ -n "\$box" ]; then
  eval "\$(xdotool getwindowgeometry --shell \$box | sed 's/^/B/')"
  echo "   box at \$BX,\$BY size \$BWIDTH x \$BHEIGHT" >> "$out/log.txt"
  shot 03-stop-box-on-dialog 0.3
  # The Stop Script button sits at the box's lower right.
  xdotool mousemove --window \$box \$((BWIDTH - 62)) \$((BHEIGHT - 26)); sleep 0.3
  xdotool click 1
  echo "   Stop Script clicked at \$(date +%T.%N)" >> "$out/log.txt"
fi
shot 04-stopped 0.5
echo "   box visible 0.5 s later: \$(xdotool search --onlyvisible --name '^Script Running\$' | wc -l)" >> "$out/log.txt"
shot 04b-stopped-later 2
echo "   dialogs left: \$(xdotool search --onlyvisible --name 'Thumbnail|Preview' 2>/dev/null | wc -l)" >> "$out/log.txt"
echo "   stop box left: \$(xdotool search --onlyvisible --name '^Script Running\$' | wc -l)" >> "$out/log.txt"

# 2. Keys typed while a script runs reach the editor after it. The preview
# run showed the note list: back to the script editor's tab.
drive_main_window activate
click ${EDITOR_TAB_X:-514} ${EDITOR_TAB_Y:-56}; sleep 1
script "var e = Date.now() + 2500; while (Date.now() < e) {} // "
run
sleep 0.3
xdotool type --delay 40 'typed while running, also after the stop box showed'
shot 05-typed-while-running 0.2
shot 06-after-the-run 3

# 3. A script that closes the default store runs on to its end.
script "tolvarnotegui.closeNoteStore(tolvarnotestore['default']); var e = Date.now() + 2500; while (Date.now() < e) {} tolvarnotegui.onOpenScriptEditor();"
shot 07-close-store-script 0.3
run
shot 08-store-still-open-while-running 1
shot 09-store-closed-after 3
top -b -n 1 -p \$pid | tail -2 >> "$out/log.txt"
drive_stop
STEPS
rm -f "$out/log.txt"
xvfb-run -n "${DISPLAY_NUMBER:-13}" -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
grep -i "script" "$work/app.log" | tail -8 || true
