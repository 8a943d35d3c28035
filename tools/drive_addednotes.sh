#!/bin/sh
# Drives the installed program under openbox on Xvfb through the example
# store:
#  1. Travel's property page (Ctrl+P): a script line typed in its script box,
#     Escape (the page asks), Escape in the question (the page stays, the
#     keyboard in the box), a few more words, Escape and Return (Apply: the
#     page closes, the script is stored); Ctrl+P and Escape at once (nothing
#     changed: the page closes unasked); Ctrl+P, a name typed in the Name
#     field, Escape and Discard (the page closes, the name is not stored).
#  2. The tag Travel's list (Tag tab), then the example's day (Date tab):
#     the first note opened in two windows (Alt+Return twice), a word typed
#     in each, Ctrl+S in one then the other: the conflicting copy is told
#     of, the list stays the tag's (the day's), no cell opens on the copy;
#     both windows closed, a word typed in the list goes into no note.
# Pictures and a log (the stored script and name, and which notes hold the
# words typed) go to the folder given (default /tmp/tolvarnote-addednotes).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# sqlite3 and unzip. The clicks assume the default window place on a
# 1280x1024 screen.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
common="$tools/drive_common.sh"
. "$common"
drive_out_clean "${1:-/tmp/tolvarnote-addednotes}"
build="$(cd "$tools/../build" && pwd)"
stores=""

drive_installed_run "$build" "$out" <<'STEPS'
db=$(find "$HOME" -name index.zns | head -1)
q() { sqlite3 "$db" "$1"; }
# Which notes' bodies (archive or content column) hold the word.
holders() {
  for uid in $(q "select uid from note"); do
    if unzip -p "$(dirname "$db")/notes/$uid.znf" index.htm 2>/dev/null | grep -q "$1" \
      || [ "$(q "select count(*) from note where uid = '$uid' and content like '%$1%'")" != 0 ]; then
      q "select title from note where uid = '$uid'"
    fi
  done
}

# 1. Travel's property page.
xdotool key ctrl+p; sleep 2
click 604 504; sleep 0.5
xdotool type --delay 30 "var seen = 1;"
shot 01-script-typed 0.5
xdotool key Escape
shot 02-escape-asks 1
xdotool key Escape
shot 03-escape-in-question-keeps-page 1
xdotool type --delay 30 " var more = 2;"
shot 04-typing-goes-on 0.5
xdotool key Escape; sleep 1
xdotool key Return
shot 05-applied-and-closed 1.5
log "Travel's script after Apply: $(q "select script from category where name = 'Travel'")"
xdotool key ctrl+p; sleep 2
shot 06-page-again 0
xdotool key Escape
shot 07-unchanged-closes-unasked 1
xdotool key ctrl+p; sleep 2
click 572 190; sleep 0.5
xdotool key End; xdotool type --delay 30 " Trips"
xdotool key Escape
shot 08-name-question 1
xdotool mousemove --sync 536 519; sleep 0.3; xdotool click 1
shot 09-discarded-and-closed 1
log "Travel's name after Discard: $(q "select name from category where script like '%seen%'")"

# The first card of the list shown opened in two windows, a word typed in
# each (PREFIXsecond, PREFIXfirst), Ctrl+S in one then the other; both
# windows closed, PREFIXafter typed in the list. Pictures NN-PREFIX-*.
two_windows() {
  shot "$2-$1-list" 0
  click 400 150; sleep 0.5
  xdotool key alt+Return; sleep 2.5
  first=$(xdotool getactivewindow)
  xdotool windowactivate --sync "$win"; sleep 0.5
  xdotool key alt+Return; sleep 2.5
  second=$(xdotool getactivewindow)
  log "$1: note windows $first $second"
  xdotool key ctrl+End; xdotool type --delay 30 " $1second"
  xdotool windowactivate --sync "$first"; sleep 0.5
  xdotool key ctrl+End; xdotool type --delay 30 " $1first"
  xdotool windowactivate --sync "$second"; sleep 0.5
  xdotool key ctrl+s; sleep 1
  xdotool windowactivate --sync "$first"; sleep 0.5
  xdotool key ctrl+s
  shot "$2-$1-copy-told" 1.5
  xdotool key Return; sleep 1
  xdotool windowactivate --sync "$win"; sleep 0.5
  shot "$2-$1-list-behind-stays" 0.5
  xdotool windowactivate --sync "$first"; sleep 0.3; xdotool key ctrl+w; sleep 1
  xdotool windowactivate --sync "$second"; sleep 0.3; xdotool key ctrl+w; sleep 1
  xdotool windowactivate --sync "$win"; sleep 1
  xdotool type --delay 30 "$1after"
  shot "$2-$1-typed-after-closing" 1
  log "$1: conflicting copies: $(q "select title from note where title like '%conflicting copy%'" | tr '\n' ';')"
  for word in "$1first" "$1second" "$1after"; do
    log "$1: notes holding $word: $(holders "$word" | tr '\n' ';')"
  done
}

# 2. The tag Travel's list (Tag tab).
click 166 57; sleep 1.5
click 90 178; sleep 1.5
two_windows tag 10

# 3. The day's list (Date tab, the example's day).
click 248 56; sleep 1.5
click 90 118; sleep 1
xdotool key Right; sleep 0.5; xdotool key Down; sleep 0.3; xdotool key Right; sleep 0.5
click 103 165; sleep 1.5
two_windows day 20
STEPS
