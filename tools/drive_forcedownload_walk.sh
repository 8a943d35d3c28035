# The walk of drive_forcedownload.sh, appended to its steps script.
# Positions are measured from the main window's corner on a 1280x1024
# screen.
# 1. The grid's cell editor: Travel's first note, a line typed, then
# Network > Force Download.
drive_edit_first "Typed in the grid before Force Download"
shot 02-grid-typed 0
force_download 03-network-menu
sleep 6
shot 04-grid-after-download 0
xdotool key Return; sleep 1
shot 05-grid-after-box 0
log "after Force Download from the grid's editor:"
stored "Typed in the grid before Force Download"
# 2. A tab: Packing list (a plain text note) opened with Ctrl+Return, a
# line typed at its end, then Network > Force Download.
click 745 140; sleep 0.5
xdotool key ctrl+Return; sleep 2
click 500 400; sleep 0.5
xdotool key ctrl+End Return
xdotool type --delay 30 "Typed in a tab before Force Download"
shot 06-tab-typed 0.5
force_download 07-tab-network-menu
sleep 6
shot 08-tab-after-download 0
xdotool key Return; sleep 1
shot 09-tab-after-box 0
log "after Force Download from a tab:"
stored "Typed in a tab before Force Download"
# 3. A note window: Mountain lake weekend opened with Alt+Return, a line
# typed at its end; the main window's Network > Force Download.
click 88 180; sleep 1.5
click 400 140; sleep 0.5
xdotool key alt+Return; sleep 3
note=$(xdotool getactivewindow)
log "note window: $(xdotool getwindowname "$note")"
xdotool key ctrl+End Return
xdotool type --delay 30 "Typed in a note window before Force Download"
shot 10-window-typed 0.5
xdotool windowactivate --sync "$win"; sleep 0.5
force_download 11-window-network-menu
sleep 6
shot 12-window-after-download 0
xdotool key Return; sleep 1
shot 13-window-after-box 0
log "after Force Download with a note window open:"
stored "Typed in a note window before Force Download"
# 4. The disk full: Packing list found by the search box and opened in a
# tab, a line typed; Force Download says the line could not be saved and
# asks; Escape keeps editing. With room on the disk again, Ctrl+S.
click 567 83; sleep 0.5
xdotool key ctrl+a; xdotool type --delay 40 "Passport"; sleep 1.5
xdotool key Down; sleep 0.3; xdotool key Return; sleep 2
click 500 400; sleep 0.5
xdotool key ctrl+End Return
xdotool type --delay 30 "Typed with the disk full"
shot 14-full-typed 0.5
# Only ever the store's own small disk.
swaps=$(grep -c 'load db file succ' "$work/app.log" || true)
if mountpoint -q "$data"; then dd if=/dev/zero of="$data/filler" bs=64k 2>/dev/null || true; fi
force_download 15-full-network-menu
shot 16-full-save-failed 3
xdotool key Return
shot 17-full-question 2
xdotool key Escape
shot 18-full-kept-editing 4
log "with the disk full, after keep editing: free on the store's disk: $(df -k --output=avail "$data" | tail -1) KB; databases put in place since: $(( $(grep -c 'load db file succ' "$work/app.log" || true) - swaps ))"
stored "Typed with the disk full"
if mountpoint -q "$data"; then rm -f "$data/filler"; fi
click 500 400; sleep 0.5
xdotool key ctrl+s
shot 19-full-saved 2
log "after Ctrl+S with room on the disk:"
stored "Typed with the disk full"
