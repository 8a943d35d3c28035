#!/bin/sh
# Drives the installed program under openbox on a free Xvfb display, two
# copies A and B of the store "example" on tools/fake_cloud_service.py (as
# drive_swapediting.sh), A syncing by itself every minute: A's note window
# on Travel's first note has the keyboard, A's main window is minimised and
# an xterm lies beneath the note window. B (A held meanwhile) takes A's
# versions and forces its own; then A types a word a second while its
# round takes B's version slowly: the note window closes, and what is typed
# while it is away waits for it (none of it reaches the xterm beneath); the
# window opened again takes the keyboard back, in front: every word, those
# typed while it was away too, is in the note in order, and the xterm gets
# nothing.
# Each word, where the keyboard was and what the xterm got go to the log;
# pictures and the program logs to the folder given (default
# /tmp/tolvarnote-swapkeyboard). Needs what drive_swapediting.sh needs, and
# xterm.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-swapkeyboard}"
slow="$(mktemp -u)"
export FAKE_SLOW_REVISIONS="$slow"
fake_example_copies
fake_copies_steps auto

cat >> "$work/steps.sh" <<STEPS
# Positions from the main window's corner.
rclick() { xdotool mousemove \$((X + \$1)) \$((Y + \$2)) click 1; sleep "\${3:-1}"; }
. "$tools/drive_noteholds.sh"
start A
start B
xterm -fa Monospace -fs 10 -geometry 80x20+700+600 -e sh -c 'cat > $out/xterm.txt' &
sleep 2
xt=\$(xdotool search --class xterm | head -1)
kb() { f=\$(xdotool getwindowfocus 2>/dev/null); n=\$(xdotool getwindowname \$f 2>/dev/null); [ "\$f" = "\$xt" ] && n=xterm; [ "\$f" = "\$winA" ] && n="A main"; echo "\$f \$n"; }
eval "\$(xdotool getwindowgeometry --shell \$winA)"
on A
rclick 88 180 1.5
rclick 400 140 0.5
xdotool key alt+Return; sleep 3
note=\$(xdotool getactivewindow)
log "note window: \$note \$(xdotool getwindowname \$note)"
xdotool key ctrl+End Return
xdotool type --delay 30 "win0"
xdotool key ctrl+s; sleep 1
# A held while B, on its own machine, takes A's versions and forces its own.
kill -STOP \$pidA
eval "\$(xdotool getwindowgeometry --shell \$winB)"
on B
xdotool mousemove \$((X + 981)) \$((Y + 24)) click 1; sleep 8
xdotool mousemove \$((X + 337)) \$((Y + 24)) click 1; sleep 1
xdotool mousemove \$((X + 406)) \$((Y + 175)) click 1; sleep 8
q=\$(xdotool search --onlyvisible --name '^Force Upload\$' 2>/dev/null | head -1)
if [ -n "\$q" ]; then xdotool mousemove \$((X + 622)) \$((Y + 417)) click 1; sleep 8; fi
shot 29-B 0
xdotool windowminimize \$winB; sleep 0.5
echo 3 > "$slow"
swaps0=\$(grep -c "load db file succ" "$out/app-A.log")
kill -CONT \$pidA
# A's main window minimised; the xterm clicked, then A's note window: the
# xterm is beneath it.
xdotool windowminimize \$winA; sleep 1
xdotool mousemove 1100 950 click 1; sleep 0.5
log "xterm clicked; keyboard in: \$(kb)"
xdotool windowactivate \$note; sleep 1
xdotool key ctrl+End
log "typing in: \$(kb)"
shot 30-before 0
typed=""
i=1
after=0
away=0
while [ \$i -le 110 ]; do
  xdotool type --delay 40 " win\$i"
  typed="\$typed win\$i"
  opens=\$((\$(grep -c "load db file succ" "$out/app-A.log") - swaps0))
  k=\$(kb)
  log "win\$i -> \$k (swaps: \$opens)"
  case "\$k" in *xterm) away=\$((away + 1)); [ \$away = 1 ] && shot 31-away 0 ;; esac
  if [ "\$opens" -gt 0 ]; then
    after=\$((after + 1))
    [ \$after = 1 ] && shot 32-reopened 0
    [ \$after -ge 15 ] && break
  fi
  i=\$((i + 1))
  sleep 1
done
rm -f "$slow"
shot 33-typed 0
xdotool key ctrl+s; sleep 1
# Every word is in the note, those typed while the window was away too.
holdsword win0 "\$(echo \$typed)"
xdotool windowactivate --sync \$xt; xdotool key Return ctrl+d; sleep 0.5
log "xterm got: \$(cat $out/xterm.txt)"
grep -i "not kept\|went away\|open again\|could not" "$out/app-A.log" | sed 's/^/A: /' >> "$out/log.txt" || true
STEPS
fake_copies_run auto 1280x1024
rm -f "$slow"
