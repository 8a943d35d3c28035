#!/bin/sh
# Drives the installed program (cmake --install into a temporary prefix, a
# fresh home, the first start's sign-in declined) under openbox on Xvfb in
# each window theme and background colour chosen as Custom UI keeps it
# (app.BackGroundColor), and takes a picture of each place whose text stands
# on the theme's or the chosen ground: the main window (title row, status
# bar), the File menu, Help > About with its Thanks page, an empty
# category's list and the Preference window's pages. Pictures go to the
# folder given (default /tmp/tolvarnote-colours), named
# <theme>-<colour>-<step>.png (colour "none" for the theme's own). THEMES
# (default "graphite default") and COLOURS (default "none #9999FF #303060")
# choose. Needs a build in build/, xvfb-run, openbox, xdotool and
# ImageMagick's import. The clicks are placed from the window's top left
# corner as openbox places it on a 1280x1024 screen. On a busy machine the
# About window may open late: its picture then lacks it and Thanks is missing.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-colours}"
prefix=$(mktemp -d)
cmake --install "$build" --prefix "$prefix" >/dev/null
for theme in ${THEMES:-graphite default}; do
for colour in ${COLOURS:-none #9999FF #303060}; do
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
# The sign-in a first start asks for, then the example store's previews.
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
at() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; }
click() { at \$1 \$2; xdotool click \${3:-1}; }
shot() { sleep "\${2:-1}"; import -window root "$out/$name-\$1.png"; }
shot 1-window
# The File menu opens on hover.
at 248 23; shot 2-file-menu 1.5
xdotool key Escape; at 600 600; sleep 0.5
# Help > About TolvarNote, then its Thanks page.
at 611 23; sleep 1.5; click 686 150
shot 3-about 2
about=\$(xdotool search --onlyvisible --name '^About TolvarNote\$' | head -1)
if [ -n "\$about" ]; then
  eval \$(xdotool getwindowgeometry --shell \$about | sed 's/^/A/')
  xdotool mousemove --sync \$((AX + 160)) \$((AY + 128)); sleep 0.3; xdotool click 1
  shot 4-about-thanks 1
  xdotool key Escape; sleep 0.5
fi
xdotool windowactivate --sync \$win
# A new category under Travel (the tree's menu, Add Child): its empty list.
click 100 180 3; sleep 1
xdotool key Down Return; sleep 1
xdotool key Return; sleep 1.5
click 130 204; sleep 1.5
shot 5-empty-category 1
# Tools > Preference, the General page.
xdotool windowactivate --sync \$win
at 417 23; sleep 1.2; click 474 75; sleep 2
shot 6-preference 1
# Its other pages.
pref=\$(xdotool search --sync --onlyvisible --name 'Preference' | head -1)
eval \$(xdotool getwindowgeometry --shell \$pref | sed 's/^/P/')
for page in 2 3 4 5; do
  xdotool mousemove --sync \$((PX + 60)) \$((PY - 2 + (page - 1) * 32)); sleep 0.3; xdotool click 1
  shot 7-preference-page-\$page 1
done
drive_stop
STEPS
  xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
  echo "log of the program ($name): $work/app.log"
done
done
echo "pictures in $out:"
ls "$out"
