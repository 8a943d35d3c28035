#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix, a
# fresh home) under openbox on Xvfb in the graphite theme with its own
# colours and with a dark and a light background colour picked
# (app.BackGroundColor), and takes a picture of the dialogs and questions
# read there: the first start's sign-in (its "Sign Up" link) answered with
# an account no service knows, so the status bar's network box tells the
# failure in red; the category tree's "Delete" of Travel (a category with
# notes) and the store's "Unload" question; Import From FileSystem with its
# progress after a folder of notes was imported. With the theme's own
# colours it also opens File > New Note From Templates and makes a note from
# each template. Pictures go to the folder given (default
# /tmp/tolvarnote-dialogs), named <theme>-<colour>-<step>.png. THEMES
# (default "graphite") and COLOURS (default "none #303060 #9999FF") choose.
# Needs a build in build/, xvfb-run, openbox, xdotool and ImageMagick's
# import. The clicks are placed from the window's top left corner as openbox
# places it on a 1280x1024 screen.
set -e
# Where the import dialog's Folder and Start buttons are, from its top left.
FOLDERX=${FOLDERX:-291} FOLDERY=${FOLDERY:-21} STARTX=${STARTX:-463} STARTY=${STARTY:-82}
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-dialogs}"
prefix=$(mktemp -d)
cmake --install "$build" --prefix "$prefix" >/dev/null
# A folder of notes to import.
notes=$(mktemp -d)
for i in 1 2 3 4 5 6; do
  printf '<html><body><h1>Imported %s</h1><p>A note from the file system.</p></body></html>\n' "$i" \
    > "$notes/imported-$i.htm"
done
for theme in ${THEMES:-graphite}; do
for colour in ${COLOURS:-none #303060 #9999FF}; do
  work=$(mktemp -d)
  drive_make_home "$work/home" "$work/xdg"
  mkdir -p "$work/home/.config/TolvarNote"
  ini="$work/home/.config/TolvarNote/Settings.ini"
  printf '[Settings]\napp.theme=%s\n' "$theme" > "$ini"
  if [ "$colour" != none ]; then printf 'app.BackGroundColor=%s\n' "$colour" >> "$ini"; fi
  name="$theme-$(echo "$colour" | tr -d '#')"
  cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
shot() { sleep "\${2:-1}"; import -window root "$out/$name-\$1.png"; }
# The sign-in a first start asks for: an account no service knows.
shot 01-sign-in 0
xdotool type --delay 30 "ann"; xdotool key Tab; xdotool type --delay 30 "not-a-password"
xdotool key Return; sleep 6
xdotool key Escape; sleep 2
xdotool key Escape; sleep 1
drive_main_window activate
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
shot 02-window
# Travel, a category with notes: Delete asks; Escape answers no.
click 88 180; sleep 1
xdotool key Delete
shot 03-delete-question 1.5
xdotool key Escape; sleep 1
# Ctrl+U: the store's unload question.
click 88 180; sleep 0.5
xdotool key ctrl+u
shot 04-unload-question 1.5
xdotool key Escape; sleep 1
# File > Import From FileSystem; its Folder button; the folder of notes
# typed into the folder chooser; Start.
xdotool windowactivate --sync \$win
at 248 23; sleep 1.5
shot 05-file-menu 0
click 353 273; sleep 3
imp=\$(xdotool search --sync --onlyvisible --name '^Import From Filesystem\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$imp | sed 's/^/I/')
echo "import dialog: \$IX,\$IY \${IWIDTH}x\${IHEIGHT}" >> "$out/log.txt"
shot 06-import-dialog
xdotool mousemove --sync \$((IX + $FOLDERX)) \$((IY + $FOLDERY)); sleep 0.3; xdotool click 1; sleep 3
shot 07-folder-chooser
xdotool key ctrl+a; xdotool type --delay 20 "$notes"; sleep 0.5; xdotool key Return; sleep 2
xdotool mousemove --sync \$((IX + $STARTX)) \$((IY + $STARTY)); sleep 0.3; xdotool click 1; sleep 4
shot 08-import-progress
xdotool windowactivate --sync \$imp; xdotool key Escape; sleep 1
STEPS
  if [ "$colour" = none ]; then cat >> "$work/steps.sh" <<STEPS
# File > New Note From Templates, and a note from each of its templates.
xdotool windowactivate --sync \$win
click 88 180; sleep 1
at 248 23; sleep 1.5
click 360 399; sleep 1.5
shot 09-templates-menu 0
for item in 0 1 2; do
  xdotool windowactivate --sync \$win
  at 248 23; sleep 1.5
  click 360 399; sleep 1.5
  xdotool mousemove --sync \$((X + 560)) \$((Y + 399)); sleep 0.2
  xdotool mousemove --sync \$((X + 600)) \$((Y + 399 + item * 24)); sleep 0.5; xdotool click 1; sleep 3
  shot 1\$item-note-from-template-\$item 1
done
STEPS
  fi
  echo "drive_stop" >> "$work/steps.sh"
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
  echo "log of the program ($name): $work/app.log"
done
done
echo "pictures in $out:"
ls "$out"
