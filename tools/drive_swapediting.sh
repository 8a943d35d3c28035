#!/bin/sh
# Drives the installed program under openbox on a free Xvfb display, two
# copies A and B of the store "example", each in a home of its own, bound
# to the account "Local Cloud" of tools/fake_cloud_service.py on 127.0.0.1,
# while A types in a note and its store's database is swapped for a full
# version. The cloud answers every download of its versions slowly, so that
# A types on while the editor is closed; the previews dialog that comes up
# by itself afterwards takes no keyboard: what is typed while it is up goes
# into the note too.
# 1. A's grid cell on Travel's first note, Network > Force Download; a word
#    typed during the download, one while the previews dialog is up, one
#    once it is gone.
# 2. A's tab on "Packing list"; B's Force Upload; A clicks Sync All; the
#    same words.
# 3. The cloud refuses the full version: A's cell, Force Download, a word
#    typed during it and one after: the cell opens again with both.
# 4. A note made since the cloud's last full version: Ctrl+N in Travel, a
#    word, Sync All, a word, Force Download, words typed during it, while
#    the previews are up and after: all in the note, in its cell.
# 5. The same in a tab (Ctrl+Return on the new note).
# 6. A's note window on Travel's first note while A's automatic sync (every
#    minute) takes B's second Force Upload (B synced first; when A's own
#    rounds published meanwhile, B replaces them, and A keeps its words in
#    the note and B's version beside it as a conflicting copy): A types a
#    word a second, through the previews dialog that comes up.
# Every word and where it is found go to the log. Pictures, the program logs
# and the log go to the folder given (default /tmp/tolvarnote-swapediting).
# Needs a build in build/, Xvfb, openbox, xdotool, ImageMagick's import,
# python3, sqlite3, unzip and openssl.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="${BUILD:-$(cd "$tools/../build" && pwd)}"
. "$tools/drive_fake_service.sh"
drive_out_clean "${1:-/tmp/tolvarnote-swapediting}"
slow="$(mktemp -u)"
refuse="$(mktemp -u)"
export FAKE_SLOW_REVISIONS="$slow" FAKE_REFUSE_REVISIONS="$refuse"
fake_example_copies
fake_copies_steps auto

cat >> "$work/steps.sh" <<STEPS
# Positions from the main window's corner.
rclick() { xdotool mousemove \$((X + \$1)) \$((Y + \$2)) click 1; sleep "\${3:-1}"; }
forcedownload() { rclick 337 24 1; rclick 400 205 0; }
forceupload() { rclick 337 24 1; rclick 406 175 8; }
. "$tools/drive_noteholds.sh"
# Whether A's note \$1 holds the words \$2 in that order, one space apart;
# and whether any other note of A holds one of them (a conflicting copy).
holds() {
  case "\$(body "\$1")" in *"\$2"*) log "\$1 holds \"\$2\"" ;; *) log "\$1 does NOT hold \"\$2\": \$(body "\$1" | tail -c 300)" ;; esac
  elsewhere "\$1" "\$2"
}
dialog() { xdotool search --onlyvisible --name '^Thumbnailing' 2>/dev/null | head -1; }
keyboard() { xdotool getwindowname \$(xdotool getwindowfocus) 2>/dev/null; }
# Waits for the previews dialog (at most \$1 half seconds); says where the
# keyboard is, types \$3 at it while the dialog is up, and waits for the
# dialog to go (it closes itself).
whiledialog() {
  n=0
  while [ -z "\$(dialog)" ] && [ \$n -lt \$1 ]; do sleep 0.5; n=\$((n + 1)); done
  if [ -z "\$(dialog)" ]; then log "no previews dialog came"; return; fi
  sleep 1
  log "previews dialog up; keyboard in: \$(keyboard)"
  xdotool type --delay 60 "\$3"
  shot "\$2" 0
  n=0
  while [ -n "\$(dialog)" ] && [ \$n -lt 40 ]; do sleep 0.5; n=\$((n + 1)); done
  log "previews dialog gone; keyboard in: \$(keyboard)"
  sleep 1
}

start A
start B
eval "\$(xdotool getwindowgeometry --shell \$winA)"

# 1. The grid cell, Force Download.
on A
rclick 88 180 1.5
xdotool mousemove \$((X + 400)) \$((Y + 200)) click --repeat 2 --delay 80 1; sleep 2
rclick 400 260 0.5
xdotool key ctrl+End Return
xdotool type --delay 30 "cellfirst"
echo 4 > "$slow"
forcedownload
sleep 1.5
shot 01-cell-closed 0
xdotool type --delay 30 " cellduring"
whiledialog 60 02-cell-dialog " celldialog"
rm -f "$slow"
xdotool type --delay 30 " cellafter"
shot 03-cell-after 1
xdotool key ctrl+s; sleep 1
holds "Mountain lake weekend" "cellfirst cellduring celldialog cellafter"

# 2. A tab, B's Force Upload, Sync All.
on A
rclick 745 140 0.5
xdotool key ctrl+Return; sleep 2
rclick 500 400 0.5
xdotool key ctrl+End Return
xdotool type --delay 30 "tabfirst"
xdotool key ctrl+s; sleep 1
on B
forceupload
on A
echo 4 > "$slow"
xdotool mousemove \$((X + 981)) \$((Y + 24)) click 1; sleep 1.5
shot 04-tab-closed 0
xdotool type --delay 30 " tabduring"
whiledialog 60 05-tab-dialog " tabdialog"
rm -f "$slow"
xdotool type --delay 30 " tabafter"
shot 06-tab-after 1
xdotool key ctrl+s; sleep 1
holds "Packing list" "tabfirst tabduring tabdialog tabafter"

# 3. The cloud refuses the full version: A's cell, Force Download.
on A
rclick 88 180 1.5
xdotool mousemove \$((X + 400)) \$((Y + 200)) click --repeat 2 --delay 80 1; sleep 2
rclick 400 260 0.5
xdotool key ctrl+End Return
xdotool type --delay 30 "failfirst"
touch "$refuse"
echo 2 > "$slow"
forcedownload
sleep 1
shot 10-fail-closed 0
xdotool type --delay 30 " failduring"
sleep 6
rm -f "$slow"
shot 11-fail-reopened 0
xdotool type --delay 30 " failafter"
shot 12-fail-after 1
xdotool key ctrl+s; sleep 1
rm -f "$refuse"
holds "Mountain lake weekend" "failfirst failduring failafter"

# 4. A note made since the cloud's last full version, in its cell.
on A
rclick 88 180 1.5
xdotool key ctrl+n; sleep 2
xdotool type --delay 30 "madefirst"
shot 13-made-cell 0
xdotool mousemove \$((X + 981)) \$((Y + 24)) click 1; sleep 8
xdotool type --delay 30 " madetyped"
echo 4 > "$slow"
forcedownload
sleep 1
shot 14-made-closed 0
xdotool type --delay 30 " madeduring"
whiledialog 80 15-made-dialog " madedialog"
rm -f "$slow"
xdotool type --delay 30 " madeafter"
shot 16-made-after 1
xdotool key ctrl+s; sleep 1
holdsword madefirst "madefirst madetyped madeduring madedialog madeafter"

# 5. A note made since the cloud's last full version, in a tab.
on A
rclick 88 180 1.5
xdotool key ctrl+n; sleep 2
xdotool type --delay 30 "tabmadefirst"
xdotool mousemove \$((X + 981)) \$((Y + 24)) click 1; sleep 8
xdotool key Escape; sleep 1
xdotool key ctrl+Return; sleep 2
xdotool key ctrl+End
xdotool type --delay 30 " tabmadetyped"
shot 17-made-tab 0
echo 4 > "$slow"
forcedownload
sleep 1
shot 18-made-tab-closed 0
xdotool type --delay 30 " tabmadeduring"
whiledialog 80 19-made-tab-dialog " tabmadedialog"
rm -f "$slow"
xdotool type --delay 30 " tabmadeafter"
shot 20-made-tab-after 1
xdotool key ctrl+s; sleep 1
holdsword tabmadefirst "tabmadefirst tabmadetyped tabmadeduring tabmadedialog tabmadeafter"

# 6. A note window, B's Force Upload, A's automatic sync.
on A
rclick 88 180 1.5
rclick 400 140 0.5
xdotool key alt+Return; sleep 3
note=\$(xdotool getactivewindow)
log "note window: \$(xdotool getwindowname \$note)"
xdotool key ctrl+End Return
xdotool type --delay 30 "win0"
xdotool key ctrl+s; sleep 1
# B takes A's versions first: its Force Upload then asks nothing.
on B
xdotool mousemove \$((X + 981)) \$((Y + 24)) click 1; sleep 8
forceupload
# A's own rounds published meanwhile: B is asked, and replaces them.
q=\$(xdotool search --onlyvisible --name '^Force Upload\$' 2>/dev/null | head -1)
if [ -n "\$q" ]; then
  shot 21-B-asked 0
  # Its button Replace Them, centred on the main window.
  rclick 622 417 8
fi
shot 22-B-forceupload 0
# A's round may have taken B's version meanwhile: the note window came
# back as a new window, which took no keyboard from B. The user clicks
# on it, wherever it is now.
# (A's own windows of a note window's size: not its main window, nor the
# previews dialog.)
for w in \$(xdotool search --onlyvisible --pid \$pidA --name '' 2>/dev/null); do
  [ "\$w" = "\$winA" ] && continue
  case "\$(xdotool getwindowname \$w 2>/dev/null)" in Thumbnailing*) continue ;; esac
  geometry=\$(xdotool getwindowgeometry --shell \$w 2>/dev/null) || continue
  eval "\$geometry"
  [ "\$WIDTH" -ge 600 ] && [ "\$HEIGHT" -ge 300 ] && note=\$w
done
log "note window again: \$(xdotool getwindowname \$note 2>/dev/null)"
xdotool windowactivate --sync \$note; sleep 0.5
eval "\$(xdotool getwindowgeometry --shell \$note)"
xdotool mousemove \$((X + 300)) \$((Y + 300)) click 1; sleep 0.3
xdotool key ctrl+End
echo 3 > "$slow"
typed=""
seen=no
last=0
i=1
while [ \$i -le 90 ]; do
  if [ \$seen = no ] && [ -n "\$(dialog)" ]; then
    seen=yes
    log "previews dialog up after win\$((i - 1)); keyboard in: \$(keyboard)"
    shot 23-window-dialog 0
    rm -f "$slow"
  fi
  xdotool type --delay 40 " win\$i"; typed="\$typed win\$i"
  if [ \$seen = yes ] && [ \$i -ge \$((last + 5)) ] && [ -z "\$(dialog)" ]; then break; fi
  [ \$seen = yes ] || last=\$i
  i=\$((i + 1))
  sleep 1
done
log "keyboard in: \$(keyboard)"
shot 24-window-typed 0
xdotool key ctrl+s; sleep 1
holdsword win0 "win0\$typed"
xdotool key Escape; sleep 1

grep -i "not kept\|went away" "$out/app-A.log" | sed 's/^/A: /' >> "$out/log.txt" || true
grep -c "load db file succ" "$out/app-A.log" | sed 's/^/databases put in place on A: /' >> "$out/log.txt" || true
STEPS
fake_copies_run auto 1280x1024
rm -f "$slow" "$refuse"
