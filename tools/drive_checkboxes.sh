#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix, a
# fresh home) under openbox on Xvfb, against tools/fake_cloud_service.py on
# 127.0.0.1, in each window theme with its own colours and with a dark and a
# light background colour picked, and takes a picture of every window with
# check boxes, radio buttons or a file chooser: the sign-in (Remember
# Password, Auto Login; "OK" after the account passed), the New NoteStore
# wizard (Add Default Categories & Tags), the Preference window's pages
# (AutoRun after system startup, Auto Sync, the note view's colours), the
# editor's find box and its options, Import From FileSystem (its options)
# and the folder chooser it opens. Pictures go to the folder given (default
# /tmp/tolvarnote-checkboxes), named <theme>-<colour>-<step>.png. THEMES
# (default "default graphite") and COLOURS (default "none #303060 #9999FF")
# choose; XVFB_SERVER (for example 11) a fixed display number. Needs a build
# in build/, xvfb-run, openbox, xdotool, ImageMagick's import, python3 and
# openssl. The clicks are placed from a window's top left corner as openbox
# places it on a 1280x1024 screen.
set -e
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
common="$tools/drive_common.sh"
. "$common"
. "$tools/drive_fake_service.sh"
drive_out "${1:-/tmp/tolvarnote-checkboxes}"
server="-a"
if [ -n "$XVFB_SERVER" ]; then server="-n $XVFB_SERVER"; fi
prefix=$(mktemp -d)
cmake --install "$build" --prefix "$prefix" >/dev/null
for theme in ${THEMES:-default graphite}; do
for colour in ${COLOURS:-none #303060 #9999FF}; do
  # A copy of the build (for its example store) and the fake service; the
  # installed program reads its settings from the home.
  fake_service_start false
  mkdir -p "$work/home/.config/TolvarNote"
  ini="$work/home/.config/TolvarNote/Settings.ini"
  { cat "$work/app/Settings.ini"; } > "$ini"
  sed -i "s/^\[Settings\]/[Settings]\napp.theme=$theme/" "$ini"
  if [ "$colour" != none ]; then sed -i "s/^\[Settings\]/[Settings]\napp.BackGroundColor=$colour/" "$ini"; fi
  name="$theme-$(echo "$colour" | tr -d '#')"
  cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
shot() { sleep "\${2:-1}"; import -window root "$out/$name-\$1.png"; }
wgeom() { eval \$(xdotool getwindowgeometry --shell "\$1" | sed "s/^/\$2/"); }
# The sign-in (the active window): both options ticked; Remember Password
# unticked (Auto Login goes with it); the account the service knows.
login=\$(xdotool getactivewindow)
wgeom \$login L
echo "login: \$LX,\$LY \${LWIDTH}x\${LHEIGHT}" >> "$out/log.txt"
shot 01-sign-in 0
xdotool mousemove --sync \$((LX + 33)) \$((LY + 135)); sleep 0.3; xdotool click 1
shot 02-sign-in-unticked
xdotool mousemove --sync \$((LX + 264)) \$((LY + 74)); sleep 0.3; xdotool click 1
xdotool type --delay 30 "$user"; xdotool key Tab; xdotool type --delay 30 "$password"
xdotool key Return; sleep 3
shot 03-signed-in 0
xdotool key Return; sleep 2
drive_main_window activate
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
# The File menu (New NoteStore, Import From FileSystem).
at 248 23; sleep 1.5
shot 04-file-menu 0
xdotool key Escape; sleep 0.5
# Tools > Preference: each page.
xdotool windowactivate --sync \$win
at 417 23; sleep 1.2; click 474 75; sleep 2
pref=\$(xdotool search --sync --onlyvisible --name 'Preference' | head -1)
wgeom \$pref P
echo "preference: \$PX,\$PY \${PWIDTH}x\${PHEIGHT}" >> "$out/log.txt"
shot 05-preference 1
for page in 2 3 4 5; do
  xdotool mousemove --sync \$((PX + 60)) \$((PY - 2 + (page - 1) * 32)); sleep 0.3; xdotool click 1
  shot 06-preference-page-\$page 1
done
# The General page's NoteView tab: its colour choices.
xdotool mousemove --sync \$((PX + 60)) \$((PY - 2)); sleep 0.3; xdotool click 1; sleep 0.5
xdotool mousemove --sync \$((PX + 450)) \$((PY - 5)); sleep 0.3; xdotool click 1
shot 07-preference-noteview 1
# Cancel closes the window.
xdotool mousemove --sync \$((PX + 772)) \$((PY + 597)); sleep 0.3; xdotool click 1; sleep 1
# File > New NoteStore: the wizard's first page, then Next.
xdotool windowactivate --sync \$win
at 248 23; sleep 1.5
click 326 98; sleep 2.5
shot 08-store-wizard 0
# A name lets Next on.
click 559 369; xdotool type --delay 30 "Drive"; sleep 0.5
xdotool key alt+n; sleep 1.5
shot 09-store-wizard-next 0
xdotool key Escape; sleep 1
# A note of Travel open in a tab, its find box.
xdotool windowactivate --sync \$win
click 88 180; sleep 1
click 450 200; sleep 0.5
xdotool key ctrl+Return; sleep 3
click 636 268; sleep 0.3
xdotool key ctrl+f
shot 10-find-box 1.5
xdotool key Escape; sleep 1
# File > Import From FileSystem; its Folder button opens the folder chooser.
xdotool windowactivate --sync \$win
at 248 23; sleep 1.5
click 353 273; sleep 3
imp=\$(xdotool search --sync --onlyvisible --name '^Import From Filesystem\$' | head -1)
wgeom \$imp I
shot 11-import-dialog 0
xdotool mousemove --sync \$((IX + 291)) \$((IY + 21)); sleep 0.3; xdotool click 1; sleep 3
shot 12-folder-chooser 0
xdotool key Escape; sleep 1
xdotool windowactivate --sync \$imp; xdotool key Escape; sleep 1
STEPS
  echo "drive_stop" >> "$work/steps.sh"
  xvfb-run $server -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
  kill "$fake" 2>/dev/null || true
  trap - EXIT
  echo "log of the program ($name): $work/app.log"
done
done
echo "pictures in $out:"
ls "$out"
