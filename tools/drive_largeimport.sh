#!/bin/sh
# Imports large and deeply nested files into the installed program under
# openbox on Xvfb, one program run for each file, and measures each run with
# /usr/bin/time -v: an ENEX file through File > Import EverNote File, a page
# or text file through File > Import From FileSystem (a folder holding only
# that file, Remain Folder Structure off). An ENEX import has ended when its
# preview dialog shows, a folder import when the program has used no
# processor time for five seconds; the program's resident peak is taken
# then, and again at the program's end. A first run without an import gives
# the program's own peak. Figures, pictures and a
# log go to the folder given (default /tmp/tolvarnote-largeimport).
#   drive_largeimport.sh [OUT] FILE...
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-largeimport}"
shift
rm -f "$out"/*.png "$out/log.txt" "$out/figures.txt"
FOLDERX=${FOLDERX:-291} FOLDERY=${FOLDERY:-21} STARTX=${STARTX:-463} STARTY=${STARTY:-102}
KEEPX=${KEEPX:-38} KEEPY=${KEEPY:-102}
drive_installed_copy "$build"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at "\$1" "\$2"; xdotool click "\${3:-1}"; }
drive_openbox
# The processor time of the program so far, in clock ticks.
ticks() { awk '{ print \$14 + \$15 }' /proc/\$app/stat; }
# The program's resident peak so far, in kB.
hwm() { awk '/^VmHWM/ { print \$2 }' /proc/\$app/status; }
# Waits for the end of an import: a window named PATTERN shows (the ENEX
# import opens the preview dialog when it is done), or, without one, the
# program has used no processor time for five seconds. Sets took (seconds
# from the call to that end) and peak (the resident peak then, in kB).
wait_done() {
  start=\$(date +%s.%N); last=\$(ticks); since=\$start
  while :; do
    sleep 0.5
    if [ -n "\$1" ] && xdotool search --onlyvisible --name "\$1" >/dev/null 2>&1; then
      since=\$(date +%s.%N); break
    fi
    now=\$(ticks)
    if [ "\$now" != "\$last" ]; then last=\$now; since=\$(date +%s.%N); continue; fi
    if [ -z "\$1" ] && [ \$(echo "\$(date +%s.%N) - \$since > 5" | bc) = 1 ]; then break; fi
  done
  peak=\$(hwm)
  took=\$(echo "\$since - \$start" | bc)
}
# One run of the program: started under time, the sign-in and the
# example's previews declined, the main window raised.
begin() {
  /usr/bin/time -v -o "$out/time-\$1.txt" "$work/prefix/bin/tolvarnote" >>"$work/app.log" 2>&1 &
  sleep 8
  app=\$(pgrep -n -f "^$work/prefix/bin/tolvarnote")
  xdotool key Escape; sleep 3; xdotool key Escape; sleep 2
  drive_main_window activate
}
end() {
  kill \$app; sleep 3
  echo "\$1: at the program's end (/usr/bin/time -v) \$(grep -E 'Maximum resident' "$out/time-\$1.txt" | tr -d '\t')" >> "$out/figures.txt"
}
begin idle
wait_done
echo "idle: resident peak \$peak kB" >> "$out/figures.txt"
end idle
n=0
for file in $*; do
  n=\$((n + 1))
  name=\$(basename "\$file")
  begin "\$name"
  case "\$name" in
  *.enex)
    at 248 23; sleep 1.5
    click 353 298; sleep 3
    xdotool key ctrl+a; xdotool type --delay 10 "\$file"; sleep 0.5
    shot "\$n-\$name-chosen" 0.5
    xdotool key Return ;;
  *)
    folder="$work/source-\$n"; mkdir -p "\$folder"; ln "\$file" "\$folder/" 2>/dev/null || cp "\$file" "\$folder/"
    at 248 23; sleep 1.5
    click 353 273; sleep 3
    imp=\$(xdotool search --sync --onlyvisible --name '^Import From Filesystem\$' | head -1)
    eval \$(xdotool getwindowgeometry --shell \$imp | sed 's/^/I/')
    xdotool mousemove --sync \$((IX + $KEEPX)) \$((IY + $KEEPY)); sleep 0.3; xdotool click 1; sleep 0.5
    xdotool mousemove --sync \$((IX + $FOLDERX)) \$((IY + $FOLDERY)); sleep 0.3; xdotool click 1; sleep 3
    xdotool key ctrl+a; xdotool type --delay 10 "\$folder"; sleep 0.5; xdotool key Return; sleep 2
    shot "\$n-\$name-listed" 0.5
    xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1 ;;
  esac
  case "\$name" in
  *.enex) wait_done '^Thumbnailing...\$' ;;
  *) wait_done ;;
  esac
  shot "\$n-\$name-done" 0
  echo "\$name: imported in \$took s, resident peak then \$peak kB" >> "$out/figures.txt"
  if kill -0 \$app 2>/dev/null; then echo "\$name: program running" >> "$out/log.txt"; else echo "\$name: PROGRAM ENDED" >> "$out/log.txt"; fi
  end "\$name"
done
STEPS
drive_run_steps
cat "$out/figures.txt"
