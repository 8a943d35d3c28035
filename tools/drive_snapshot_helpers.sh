# Helpers of the walks of drive_snapshot.sh, sourced by them. Positions are
# measured on a 1280x900 screen, where openbox places the windows at the
# same spot each run.
snapdialog() {
  xdotool mousemove 313 94 click 1
  sleep 0.7
  xdotool mousemove 405 295 click 1
  sleep 3
}
dialog_click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
closedialog() { dialog_click 629 605 2; }
# Opens the note found by a word of its text in a tab.
opennote() {
  xdotool mousemove 650 153 click 1
  xdotool key ctrl+a
  xdotool type --delay 60 "$1"
  sleep 1
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 2
}
typeline() {
  xdotool mousemove 700 740 click 1
  sleep 0.5
  xdotool key ctrl+End Return
  xdotool type --delay 40 "$1"
  sleep 0.5
}
syncall() { xdotool mousemove 1042 94 click 1; sleep "${1:-8}"; }
# Under gdb the program is gdb's child.
alive() {
  if [ -n "$(pgrep -P $pid)" ] || { [ "$under" != gdb ] && kill -0 $pid 2>/dev/null; }; then
    log "$1: running"
  else
    log "$1: THE PROGRAM IS GONE"
  fi
}
journal() {
  db="$work/$1/.local/share/TolvarNote/example/index.zns"
  sqlite3 "$db" "select tablename, type, uuid, substr([right], 1, 160) from history" >> "$out/log.txt"
  log "$1 journal: $(sqlite3 "$db" "select tablename || ' ' || type || ': ' || count(*) from history group by tablename, type" | tr '\n' ';') conflicting copies: $(sqlite3 "$db" "select count(*) from note where title like '%conflicting copy%'")"
}
# The marks a switch leaves while the snapshot shows, and the notes that
# are conflicting copies.
marks() {
  logs="$work/$1/.local/share/TolvarNote/example/logs"
  db="$work/$1/.local/share/TolvarNote/example/index.zns"
  left=""
  for mark in before-snapshot.journal showing-snapshot; do
    [ -e "$logs/$mark" ] && left="$left $mark"
  done
  log "$1 $2: marks:${left:- none}; conflicting copies: $(sqlite3 "$db" "select count(*) from note where title like '%conflicting copy%'"); journal rows: $(sqlite3 "$db" "select count(*) from history")"
}
# Switches to the older of the two snapshots (the second row).
switch_older() {
  snapdialog
  dialog_click 630 285 0.5
  dialog_click 414 219 3
  sleep 6
}
back_to_last() {
  dialog_click 556 219 3
  sleep 6
}
# A started: two snapshots, Apple pie edited and synced between them; A
# goes on running.
snapshots_on_a() {
  start A
  snapdialog
  dialog_click 270 219 4
  closedialog
  opennote apple
  typeline "Edited between the snapshots"
  xdotool key ctrl+s
  sleep 1
  syncall
  snapdialog
  dialog_click 270 219 4
  closedialog
}
# A: two snapshots, Apple pie edited and synced between them; then B takes
# the newest version.
two_snapshots() {
  snapshots_on_a
  stop

  start B
  stop
}
