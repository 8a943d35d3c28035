#!/bin/sh
# Drives the installed program under openbox on Xvfb through small roads a
# person takes: F2 on a category with the new name typed at once, View ›
# Show Note Num and a restart (the counts stay), Backup NoteStore into a deep
# folder and the pointer on the status line (the whole line as a tip), Create
# Link at a caret and typing after it, Export Current Note with no note
# chosen, and an ENEX file whose left-out notes are named. Pictures and a log
# go to the folder given (default /tmp/tolvarnote-quickfixes). Needs a build
# in build/, xvfb-run, openbox, xdotool and ImageMagick's import.
set -e
src="$(cd "$(dirname "$0")/.." && pwd)"
common="$src/tools/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-quickfixes}"
drive_installed_copy "$src/build"
deep="$work/home/Backups of my notes kept on this machine/every week of the year/latest copy"
mkdir -p "$deep"
python3 - "$work/home/three.enex" <<'PY'
import sys
nested = '<b>' * 600 + '</b>' * 600
notes = ('<note><title>Twice</title><title>Other</title></note>'
         '<note><title>Fine</title><content><![CDATA[<en-note><div>fine</div></en-note>]]></content></note>'
         '<note><title>Deep one</title><tag>' + nested + '</tag></note>'
         '<note><title>Outer</title><note><title>Inner</title></note></note>')
open(sys.argv[1], 'w').write('<?xml version="1.0" encoding="UTF-8"?>\n<en-export>' + notes + '</en-export>\n')
PY
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
# Absolute points of the main window as openbox places it on 1280x1024.
pt() { xdotool mousemove --sync "\$1" "\$2"; sleep 0.3; }
menu_file() { pt 312 156; xdotool click 1; sleep 1; }

# F2 on Travel, the new name typed at once.
pt 153 311; xdotool click 1; sleep 1
xdotool key F2 && xdotool type --delay 0 "Journeys"
shot 1-f2-typed 0.5
xdotool key Return
shot 2-f2-done

# The view menu's Show Note Num.
pt 243 214; xdotool click 1; sleep 1
shot 3-view-menu 0.3
pt 330 238; xdotool click 1
shot 4-note-num
echo "setting: \$(grep showNoteNum "$ini")" >> "$out/log.txt"

# Backup NoteStore into a deep folder; the pointer on the status line.
pt 80 236; xdotool click 1; sleep 1
pt 180 236; xdotool click 1; sleep 0.5
xdotool key ctrl+b; sleep 2
xdotool type --delay 10 "$deep"; xdotool key Return; sleep 3
pt 150 867; pt 157 867; sleep 1.5
shot 5-backup-hover

# Create Link at a caret in an open note, then typing.
pt 164 311; xdotool click 1; sleep 1.5
pt 500 330; xdotool click --repeat 2 --delay 80 1; sleep 2
pt 653 252; xdotool click 1; sleep 2
pt 800 651; xdotool click 1; sleep 0.5
xdotool key End space
pt 527 246; xdotool click 1; sleep 1.5
xdotool type --delay 20 "example.com/trip"; xdotool key Return; sleep 1.5
xdotool type --delay 30 "ok"
shot 6-link-at-caret
xdotool key ctrl+s; sleep 1

# Export Current Note with no note chosen (My Favorite is empty).
pt 176 361; xdotool click 1; sleep 1.5
menu_file; pt 405 457; xdotool click 1
shot 7-export-no-note 1.5
xdotool key Return; sleep 0.5

# Import EverNote File into Ideas: three notes left out, each named.
pt 150 336; xdotool click 1; sleep 1
menu_file; pt 407 432; xdotool click 1; sleep 2
xdotool type --delay 10 "$work/home/three.enex"; xdotool key Return
shot 8-enex-named 3
xdotool key Return; sleep 6; xdotool key Escape; sleep 1

# A restart keeps the note counts.
kill \$pid; wait \$pid 2>/dev/null || true
"$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 & pid=\$!
sleep 8; xdotool key Escape; sleep 2; xdotool key Escape
shot 9-restart-counts 1
drive_stop
STEPS
drive_run_steps
echo "pictures in $out:"
ls "$out"
