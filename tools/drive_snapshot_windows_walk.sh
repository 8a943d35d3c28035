# A walk of drive_snapshot.sh (WALK=tools/drive_snapshot_windows_walk.sh):
# a note window, then a grid cell, through a switch to the older snapshot
# and Back to Last from the snapshots dialog, an xterm beside. Logs where
# the keyboard is and the window stacking after each (the top last); the
# note window comes back in front with the keyboard it had, the cell as a
# cell. Positions from the main window's corner (X, Y).
. "$tools/drive_snapshot_helpers.sh"
two_snapshots
start A
xterm -fa Monospace -fs 10 -geometry 60x10+780+700 -e sh -c "cat > $out/xterm.txt" &
sleep 2
xt=$(xdotool search --class xterm | head -1)
drive_main_window activate
main=$(xdotool getactivewindow)
eval "$(xdotool getwindowgeometry --shell $main)"
MX=$X MY=$Y
rc() { xdotool mousemove $((MX + $1)) $((MY + $2)) click 1; sleep "${3:-1}"; }
kb() { f=$(xdotool getwindowfocus 2>/dev/null); n=$(xdotool getwindowname $f 2>/dev/null); [ "$f" = "$xt" ] && n=xterm; [ "$f" = "$main" ] && n="main window"; echo "$f $n"; }
# Stacking, top last.
stack() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //'; }
rc 88 180 1.5
rc 400 140 0.5
shot s1-cell 0
xdotool key alt+Return; sleep 3
note=$(xdotool getactivewindow)
log "note window: $note; keyboard in: $(kb)"
xdotool key ctrl+End Return
xdotool type --delay 40 "winbefore"
xdotool key ctrl+s; sleep 1
shot s2-window 0
# The snapshots dialog from the main window's menu, the older snapshot.
switch_older
shot s3-switched 0
log "after the switch (dialog up): keyboard in: $(kb); stacking: $(stack)"
closedialog
sleep 1
shot s4-switched-closed 0
log "dialog closed: keyboard in: $(kb); stacking: $(stack)"
xdotool type --delay 40 " afterswitch"
log "typed afterswitch into: $(kb)"
snapdialog
back_to_last
shot s5-back 0
closedialog
sleep 1
shot s6-back-closed 0
log "Back, dialog closed: keyboard in: $(kb); stacking: $(stack)"
xdotool type --delay 40 " afterback"
log "typed afterback into: $(kb)"
xdotool key ctrl+s; sleep 1
shot s7-typed 0
# A grid cell: the note window closed, the cell of the first note, typed.
xdotool key Escape; sleep 1
on_main() { xdotool windowactivate --sync $main; sleep 0.5; }
on_main
xdotool mousemove $((MX + 400)) $((MY + 200)) click --repeat 2 --delay 80 1; sleep 2
rc 400 260 0.5
xdotool key ctrl+End Return
xdotool type --delay 40 "cellbefore"
shot s8-cell-typed 0
switch_older
closedialog
sleep 1
shot s9-cell-switched 0
log "cell, switched, dialog closed: keyboard in: $(kb)"
xdotool type --delay 40 " cellafter"
xdotool key ctrl+s; sleep 1
shot s10-cell-typed 0
snapdialog
back_to_last
closedialog
sleep 1
shot s11-cell-back 0
log "cell, Back: keyboard in: $(kb)"
log "xterm: $(cat $out/xterm.txt 2>/dev/null)"
grep -i "open again\|could not\|not kept" "$out/app-A.log" | sed 's/^/A: /' >> "$out/log.txt" || true
stop
