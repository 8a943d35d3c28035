#!/bin/sh
# Drives the real program under openbox on Xvfb in each window theme and
# takes a picture of every panel a person reads: the main window, a tool bar
# menu, the category tree's menu, a note open in a tab with its tag buttons
# and the object pool filled by Select Notes, the editor's find box and the
# menu of its search field. Pictures go to the folder given (default
# /tmp/tolvarnote-themes), named <theme>-<step>.png. Needs a build in build/,
# xvfb-run, openbox, xdotool and ImageMagick's import. The clicks are placed
# from the window's top left corner as openbox places it on a 1280x1024
# screen. THEMES (default "default graphite") chooses the themes; XVFB_SERVER
# (for example 72) a fixed display number instead of a free one.
set -e
out="${1:-/tmp/tolvarnote-themes}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "$(dirname "$0")/../build" && pwd)"
themes="${THEMES:-default graphite}"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
server=""
if [ -n "$XVFB_SERVER" ]; then server="-n $XVFB_SERVER"; else server="-a"; fi
for theme in $themes; do
  drive_work_copy "$build"
  printf '[Settings]\napp.theme=%s\n' "$theme" > "$work/app/Settings.ini"
  cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
# A start without an account asks for a sign-in (after the example store's
# previews): Escape declines both.
drive_start "$work/app.log" 8 4 1
drive_main_window activate
sleep 2
# at X Y [xdotool commands…]: moves the pointer into the window and runs the rest there.
at() { ax=\$1; ay=\$2; shift 2; xdotool mousemove \$((X + ax)) \$((Y + ay)) "\$@"; }
shot() { sleep "\${2:-1}"; import -window root "$out/$theme-\$1.png"; }

shot 1-window
# The Edit menu opens on hover.
at 310 23; shot 2-edit-menu 1.5
xdotool key Escape; at 600 600; sleep 0.5
# The category tree's menu on Travel.
at 100 185 click 3; shot 3-tree-menu
xdotool key Escape
# Travel's notes into the pool, the first one open in a tab.
at 88 180 click 1; sleep 1
xdotool key ctrl+s; sleep 1.5
at 450 200 click 1; sleep 0.5
xdotool key ctrl+Return
shot 4-editor-tags-pool 3
# The find box of the editor and the menu of its search field.
at 636 268 click 1; sleep 0.3
xdotool key ctrl+f
shot 5-find-box 1.5
at 806 296 click 3; shot 6-find-field-menu
xdotool key Escape
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
  xvfb-run $server -s "-screen 0 1280x1024x24" sh "$work/steps.sh"
  echo "log of the program ($theme): $work/app.log"
done
echo "pictures in $out:"
ls "$out"
