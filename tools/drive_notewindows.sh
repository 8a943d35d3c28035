#!/bin/sh
# Drives the installed program under openbox on Xvfb with a tray (trayer)
# and takes a picture of a note's own window from every road that makes
# one, and of each editor kind with text typed into it:
#   1. a rich note of the grid opened in a tab (Ctrl+Enter), a line typed;
#   2. Open In Window (Alt+Enter) on a note, the main window showing;
#   3. the main window hidden (Ctrl+Q), the tray's New Note;
#   4. still hidden, the new-note hot key (Meta+N);
#   5. the main window back, New Text Note (Alt+N) in the grid, a line typed;
#   6. the same plain text note in a window of its own (Alt+Enter);
#   7. the same note in a tab (Ctrl+Enter).
# Each window's text is typed into it; the archives holding each line are
# listed at the end.
# Pictures and a log go to the folder given (default
# /tmp/tolvarnote-notewindows). THEME picks the theme (default graphite).
# Needs a build in build/, xvfb-run, openbox, trayer, xdotool, ImageMagick
# and python3.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-notewindows}"
rm -f "$out"/*.png
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
log() { echo "\$*" >> "$out/log.txt"; }
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true >/dev/null 2>&1 & tray=\$!
sleep 1
drive_installed_begin "$work" "$out"
log "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}"
shot 00-main-window

# 1. A rich note of Travel in a tab, a line typed.
click 88 180; sleep 1.5
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 3
click 600 450
xdotool key ctrl+End Return
xdotool type --delay 30 "rich text typed in a tab"
shot 01-rich-in-tab
xdotool key ctrl+s; sleep 1
# Back to the list.
click 375 57; sleep 1

# 2. Open In Window with the main window showing.
click 400 200; sleep 0.5
xdotool key alt+Return; sleep 3
xdotool type --delay 30 "typed in the window opened from the list"
shot 02-open-in-window
xdotool key alt+F4; sleep 2

# 3. Hidden to the tray, the tray's New Note.
drive_main_window activate
xdotool key ctrl+q; sleep 2
xdotool mousemove --sync 1268 1010; sleep 0.5
xdotool click 3; sleep 1
shot 03a-tray-menu 0
xdotool key Down Return; sleep 3
xdotool type --delay 30 "typed in the tray's new note"
shot 03-tray-new-note
# A tool tip of the editor's tool bar: the pointer over its first button.
eval "\$(xdotool getactivewindow getwindowgeometry --shell | sed 's/^/N/')"
log "tray note window: \$NX,\$NY \${NWIDTH}x\${NHEIGHT}"
xdotool mousemove --sync \$((NX + 12)) \$((NY + 50)); sleep 2.5
shot 03b-tray-new-note-tooltip 0
xdotool key alt+F4; sleep 2

# 4. Still hidden, the hot key.
xdotool key super+n; sleep 3
xdotool type --delay 30 "typed in the hot key's new note"
shot 04-hotkey-new-note
xdotool key alt+F4; sleep 2

# 5. The main window back; a new plain text note in the grid.
xdotool mousemove --sync 1268 1010; sleep 0.5
xdotool click 3; sleep 1
xdotool key Up Up Return; sleep 3
drive_main_window activate
click 88 180; sleep 1.5
xdotool key alt+n; sleep 3
xdotool type --delay 30 "plain text typed in the grid"
shot 05-plain-in-grid
xdotool key ctrl+s; sleep 1

# 6. The same note in a window of its own.
xdotool key alt+Return; sleep 3
xdotool key ctrl+End Return
xdotool type --delay 30 "plain text typed in a window"
shot 06-plain-in-window
xdotool key alt+F4; sleep 2

# 7. The same note in a tab.
drive_main_window activate
xdotool key ctrl+Return; sleep 3
xdotool key ctrl+End Return
xdotool type --delay 30 "plain text typed in a tab"
shot 07-plain-in-tab
xdotool key ctrl+s; sleep 1
drive_stop
kill \$tray 2>/dev/null || true
STEPS
drive_run_steps
# Where each typed line is kept: rich notes in their archives, plain text
# notes in their rows.
python3 - "$work/home/.local/share/TolvarNote/example" <<'PY' | tee -a "$out/log.txt"
import glob, sqlite3, sys, zipfile
store = sys.argv[1]
lines = ["rich text typed in a tab", "typed in the window opened from the list", "typed in the tray's new note",
         "typed in the hot key's new note", "plain text typed in the grid", "plain text typed in a window",
         "plain text typed in a tab"]
bodies = []
for path in glob.glob(store + "/notes/*.znf"):
    try:
        bodies.append(zipfile.ZipFile(path).read("index.htm").decode("utf-8", "replace"))
    except Exception:
        pass
rows = [r[0] or "" for r in sqlite3.connect(store + "/index.zns").execute("SELECT content FROM note WHERE contenttype & 2")]
for line in lines:
    print('"%s": in %d archive(s), %d plain row(s)' % (line, sum(line in b for b in bodies), sum(line in r for r in rows)))
PY
