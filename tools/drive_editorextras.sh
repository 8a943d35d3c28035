#!/bin/sh
# Drives the installed program under openbox on Xvfb through: Help >
# Feedback followed at once by typing; the note list's Style set to
# Thumbnail and the program started again; a plain text note searched with
# Return three times in the search box, then Escape and Ctrl+S; a rich note
# in a tab exported as PDF and printed to a file with the caret in its text
# and again with a word selected. The PDF pages are drawn as PNG beside the
# screen pictures, and the plain note's archive and the settings are read
# back into the log. Pictures and a log go to the folder given (default
# /tmp/editorextras). Needs a build in build/, xvfb-run, openbox, xdotool,
# ImageMagick's import, pdftoppm, unzip, sqlite3 and python3.
set -e
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/editorextras}"
rm -f "$out"/*.png "$out"/*.pdf "$out/log.txt"
build="$(cd "$(dirname "$0")/../build" && pwd)"
drive_installed_copy "$build"
store="$work/home/.local/share/TolvarNote/example"

cat > "$work/steps.sh" <<STEPS
. "$common"
log() { echo "\$*" >> "$out/log.txt"; }
drive_installed_begin "$work" "$out"
log "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}"

# Help > Feedback, typed at once.
click 611 23; sleep 1
click 665 126
xdotool type --delay 30 "typed at once into the feedback"
shot 01-feedback 1
xdotool key ctrl+w; sleep 1

# The note list's Style: Thumbnail.
click 88 180; sleep 1.5
click 709 85; sleep 1
shot 02-style-menu 0
click 709 110; sleep 1.5
shot 03-thumbnail 0
log "Settings.ini: \$(grep listmode "$ini")"
drive_stop
sleep 1
drive_installed_begin "$work" "$out"
click 88 180; sleep 1.5
shot 04-thumbnail-after-restart 0

# A plain text note in Ideas searched with Return, Return, Return, then
# Escape.
click 86 204; sleep 1.5
xdotool key alt+n; sleep 2
xdotool type --delay 40 "alpha beta gamma beta delta"
xdotool key ctrl+Home; sleep 0.5
at 700 600
xdotool key ctrl+f; sleep 1.5
xdotool type --delay 40 "beta"
xdotool key Return; sleep 1
shot 05-first-return 0
xdotool key Return; sleep 1
shot 06-second-return 0
xdotool key Return; sleep 1
shot 07-third-return 0
xdotool key Escape; sleep 1
shot 08-escape 0
xdotool key ctrl+s; sleep 1.5

# A rich note in a tab: Export PDF and Print with the caret in the text,
# then with a word selected.
click 88 180; sleep 1.5
click 400 200; sleep 0.5
xdotool key ctrl+Return; sleep 3
click 458 484; sleep 0.5
shot 09-caret 0
click 528 115; sleep 2
xdotool type --delay 20 "$out/caret.pdf"; xdotool key Return; sleep 3
click 484 115; sleep 3
shot 10-print-dialog 0
xdotool key Return; sleep 3
at 411 520; xdotool click --repeat 2 --delay 80 1; sleep 0.5
shot 11-selected 0
click 528 115; sleep 2
xdotool type --delay 20 "$out/selected.pdf"; xdotool key Return; sleep 3
shot 12-after-export 0
drive_stop
STEPS
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
cp "$work/home/print.pdf" "$out/printed.pdf" 2>/dev/null || echo "no printed file" >> "$out/log.txt"
for pdf in caret selected printed; do
  [ -f "$out/$pdf.pdf" ] && pdftoppm -r 80 -png -f 1 -l 1 "$out/$pdf.pdf" "$out/pdf-$pdf"
done
uid=$(sqlite3 "$store/index.zns" "select uid from note where digest like '%alpha beta%' limit 1")
echo "plain note $uid: $(sqlite3 "$store/index.zns" "select quote(content) from note where uid = '$uid'")" >> "$out/log.txt"
echo "log of the program: $work/app.log" >> "$out/log.txt"
cat "$out/log.txt"
