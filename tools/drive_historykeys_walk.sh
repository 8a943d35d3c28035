# A walk for drive_snapshot.sh (WALK=tools/drive_historykeys_walk.sh): on A,
# two snapshots with Apple pie edited and synced between them; then Apple
# pie opened in a tab, a line typed and not saved, Network > Note History,
# a right click on the older row > Replace With > replace; Escape closes
# the dialog and a line is typed at once, then Ctrl+S. The line must be in
# the tab's note. Three tries.
. "$tools/drive_snapshot_helpers.sh"

snapshots_on_a
log "A Apple pie saved: $(body A 'Apple pie')"

xdotool mousemove 225 127 click 1
sleep 1
xdotool mousemove 148 275 click 1
sleep 2
xdotool mousemove 660 300 click 1
sleep 1
xdotool mousemove 560 127 click 1
sleep 1
for try in 1 2 3; do
  typeline "Typed and not saved $try"
  xdotool mousemove 418 94 click 1
  sleep 0.7
  xdotool mousemove 468 120 click 1
  sleep 5
  shot k$try-1-history 0
  xdotool mousemove 800 609 click 3
  sleep 1
  xdotool mousemove 840 620 click 1
  sleep 1.5
  xdotool mousemove 682 453 click 1
  sleep 2
  shot k$try-2-replaced 0
  if [ "$PROBE" = 1 ]; then
    xdotool key Escape
    sleep 2
    log "try $try, focus after Escape: $(xdotool getwindowfocus getwindowname 2>&1)"
    xdotool type --delay 30 " typed after escape $try"
  else
    xdotool key Escape type --delay 30 " typed after escape $try"
  fi
  shot k$try-3-typed 1
  xdotool key ctrl+s
  sleep 1
  log "try $try, A Apple pie after Ctrl+S in the tab: $(body A 'Apple pie')"
done
stop
