#!/bin/sh
# Drives the installed program under openbox on Xvfb (display $DISPLAY_NO,
# default :38), two copies A and B of the store "example", each in a home of
# its own, bound to the account "Local Cloud" of tools/fake_cloud_service.py
# on 127.0.0.1, while A types in a note and its store's database is swapped
# for a full version. The cloud answers the full version's download slowly,
# so that A types on while the editor is closed:
# 1. A's grid cell on Travel's first note, Network > Force Download; a word
#    typed during the download; the previews dialog that follows gets "zz"
#    and Return; a word typed once it is gone.
# 2. A's tab on "Packing list"; B's Force Upload; A clicks Sync All; the
#    same words.
# 3. A's note window on Travel's first note while A's automatic sync (every
#    minute) takes B's second Force Upload (B synced first): A types a word
#    a second; what is typed while a previews dialog is up is the dialog's.
# 4. The cloud refuses the full version: A's cell, Force Download, a word
#    typed during it and one after: the cell opens again with both.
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
# The text of A's note titled \$1, without markup, on one line.
body() {
  uid=\$(sqlite3 "\$dbA" "select uid from note where title = '\$1' and noteflag != 1 limit 1")
  f="$work/A/.local/share/TolvarNote/example/notes/\$uid.znf"
  if [ -f "\$f" ]; then unzip -p "\$f" index.htm 2>/dev/null; else sqlite3 "\$dbA" "select content from note where uid = '\$uid'"; fi \
    | sed 's/<[^>]*>/ /g; s/&nbsp;/ /g' | tr -s ' \n' '  '
}
# Whether A's note \$1 holds the words \$2 in that order, one space apart.
holds() {
  case "\$(body "\$1")" in *"\$2"*) log "\$1 holds \"\$2\"" ;; *) log "\$1 does NOT hold \"\$2\": \$(body "\$1" | tail -c 300)" ;; esac
  case "\$(body "\$1")" in *zz*) log "  \$1 holds zz" ;; esac
}
dialog() { xdotool search --onlyvisible --name '^Thumbnailing' 2>/dev/null | head -1; }
# Waits for the previews dialog (at most \$1 half seconds); then "zz" and
# Return are typed at the keyboard, and it is waited for to go.
intodialog() {
  n=0
  while [ -z "\$(dialog)" ] && [ \$n -lt \$1 ]; do sleep 0.5; n=\$((n + 1)); done
  if [ -z "\$(dialog)" ]; then log "no previews dialog came"; return; fi
  sleep 1
  log "keyboard in: \$(xdotool getwindowname \$(xdotool getwindowfocus))"
  shot "\$2" 0
  xdotool type --delay 60 "zz"; xdotool key Return
  n=0
  while [ -n "\$(dialog)" ] && [ \$n -lt 30 ]; do sleep 0.5; n=\$((n + 1)); done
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
intodialog 40 02-cell-dialog
rm -f "$slow"
xdotool type --delay 30 " cellafter"
shot 03-cell-after 1
xdotool key ctrl+s; sleep 1
holds "Mountain lake weekend" "cellfirst cellduring cellafter"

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
intodialog 40 05-tab-dialog
rm -f "$slow"
xdotool type --delay 30 " tabafter"
shot 06-tab-after 1
xdotool key ctrl+s; sleep 1
holds "Packing list" "tabfirst tabduring tabafter"

# 3. A note window, B's Force Upload, A's automatic sync.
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
xdotool windowactivate --sync \$note; sleep 0.5
echo 3 > "$slow"
typed=""
seen=no
last=0
i=1
while [ \$i -le 90 ]; do
  if [ -n "\$(dialog)" ]; then
    seen=yes
    log "previews dialog up after win\$((i - 1))"
    intodialog 1 07-window-dialog
    rm -f "$slow"
    shot 08-window-after-dialog 0
  fi
  xdotool type --delay 40 " win\$i"; typed="\$typed win\$i"
  if [ \$seen = yes ] && [ \$i -ge \$((last + 5)) ]; then break; fi
  [ \$seen = yes ] || last=\$i
  i=\$((i + 1))
  sleep 1
done
shot 09-window-typed 0
xdotool key ctrl+s; sleep 1
holds "Mountain lake weekend" "win0\$typed"
xdotool key Escape; sleep 1

# 4. The cloud refuses the full version: A's cell, Force Download.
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
grep -c "load db file succ" "$out/app-A.log" | sed 's/^/databases put in place on A: /' >> "$out/log.txt" || true
STEPS
fake_copies_run "${DISPLAY_NO:-:38}" 1280x1024
rm -f "$slow" "$refuse"
