#!/bin/sh
# Drives the real program under openbox on Xvfb through File › Export Current
# Note onto a name that exists once its ending is added: "meeting" with the
# note filter writes meeting.znf; "meeting" again asks whether to replace
# meeting.znf, "No" keeps it byte for byte, "Yes" replaces it.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-exportreplace).
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick's import.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-exportreplace}"
drive_work_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
drive_start "$work/app.log" 8 5 1
drive_main_window
echo "main window: \$X \$Y \$WIDTH \$HEIGHT" >> "$out/log.txt"
MX=\$X; MY=\$Y
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }

# The current note is the one chosen in the note grid: the welcome note.
xdotool mousemove \$((MX + 448)) \$((MY + 338)) click 1
sleep 1

# File › Export Current Note, the name typed, Return.
export_as() {
  xdotool mousemove \$((MX + 500)) \$((MY + 500))
  sleep 0.3
  xdotool mousemove \$((MX + 231)) \$((MY + 23))
  sleep 1
  xdotool mousemove \$((MX + 326)) \$((MY + 325)) click 1
  sleep 2
  xdotool type --delay 20 "\$1"
  shot "\$2-dialog" 0.5
  xdotool key Return
  shot "\$2-after" 1.5
}
state() { echo "\$1: \$(ls -l --time-style=+%T "$work/home/meeting.znf" 2>/dev/null | awk '{print \$5, \$6}') \$(md5sum < "$work/home/meeting.znf" 2>/dev/null | cut -c1-12)" >> "$out/log.txt"; }
export_as "$work/home/meeting" 1-first
state "after the first export"
# Something else under that name, so that a replacement shows.
printf 'kept by the user' > "$work/home/meeting.znf"
state "replaced by hand"
export_as "$work/home/meeting" 2-again
# The question's default is No.
xdotool key Return
shot 3-after-no 1
state "after No"
export_as "$work/home/meeting" 4-once-more
xdotool key alt+y
shot 5-after-yes 1.5
state "after Yes"
echo "files in home:" >> "$out/log.txt"
(cd "$work/home" && find . -maxdepth 1 -type f | sort) >> "$out/log.txt"
drive_stop
STEPS
drive_run_steps
