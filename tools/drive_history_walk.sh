# A walk for drive_snapshot.sh (WALK=tools/drive_history_walk.sh): on A,
# two snapshots with Apple pie edited and synced between them; then Apple
# pie opened in a tab, a line typed and not saved, Network > Note History,
# a right click on the older row > Replace With: the question is answered
# keep editing (the archive and the tab keep their texts), then asked again
# and answered replace (the older version in the archive and the tab).
. "$tools/drive_snapshot_helpers.sh"

snapshots_on_a
log "A Apple pie saved: $(body A 'Apple pie')"

# Apple pie the list's current note (through its tag), then the line
# typed in its tab and Note History opened at once, before the save every
# minute can write it.
xdotool mousemove 225 127 click 1
sleep 1
xdotool mousemove 148 275 click 1
sleep 2
xdotool mousemove 660 300 click 1
sleep 1
shot h1-current 0
xdotool mousemove 560 127 click 1
sleep 1
typeline "Typed and not saved"
shot h2-typed 0
xdotool mousemove 418 94 click 1
sleep 0.7
xdotool mousemove 468 120 click 1
sleep 5
shot h3-history 0
# The older row, right-clicked > Replace With: asked, keep editing.
xdotool mousemove 800 609 click 3
sleep 1
xdotool mousemove 840 620 click 1
sleep 1.5
shot h4-question 0
log "A Apple pie while asked: $(body A 'Apple pie')"
xdotool mousemove 802 453 click 1
sleep 1.5
shot h5-kept 0
log "A Apple pie after keep editing: $(body A 'Apple pie')"
# Asked again: replace.
xdotool mousemove 800 609 click 3
sleep 1
xdotool mousemove 840 620 click 1
sleep 1.5
shot h6-asked-again 0
xdotool mousemove 682 453 click 1
sleep 2
shot h7-replaced 0
log "A Apple pie after replace: $(body A 'Apple pie')"
xdotool key Escape
sleep 1.5
shot h8-tab 0
xdotool key ctrl+s
sleep 1
log "A Apple pie after Ctrl+S in the tab: $(body A 'Apple pie')"
stop
