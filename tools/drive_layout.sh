#!/bin/sh
# Drives the layout a person first sees, under openbox on Xvfb in the
# graphite theme: the left panel's tabs on two starts, then Tools ›
# Preference with its Key Setting and Extensions pages. The screen is
# 1280x1024 unless SCREEN says otherwise (for example SCREEN=1024x600).
# Usage: tools/drive_layout.sh [out-folder] [build-folder]. Pictures and a
# log of the measured geometry go to the out folder (default
# /tmp/tolvarnote-layout). Needs xvfb-run, openbox, xdotool and ImageMagick.
set -e
out="${1:-/tmp/tolvarnote-layout}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
build="$(cd "${2:-$(dirname "$0")/../build}" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_work_copy "$build"
mkdir -p "$work/home/.config/TolvarNote"
printf '[Settings]\napp.theme=%s\n' "${THEME:-graphite}" > "$work/home/.config/TolvarNote/Settings.ini"
: > "$out/log.txt"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
for start in 1 2; do
  # A first start asks for a sign-in: Escape declines it.
  drive_start "$work/app.log" 6 3 1
  drive_main_window activate
  echo "start \$start: main window \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
  shot 0\$start-main-window
  [ \$start = 2 ] && break
  xdotool key alt+F4; sleep 3
  kill \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true
done
# Tools > Preference, then its Key Setting and Extensions pages.
xdotool mousemove --sync \$((X + 417)) \$((Y + 23)); sleep 1.2
xdotool mousemove --sync \$((X + 474)) \$((Y + 75)); sleep 0.3; xdotool click 1; sleep 2
pref=\$(xdotool search --sync --onlyvisible --name 'Preference' | head -1)
eval \$(xdotool getwindowgeometry --shell \$pref | sed 's/^/P/')
echo "preference window: \$PX,\$PY \${PWIDTH}x\${PHEIGHT} (screen ${SCREEN:-1280x1024})" >> "$out/log.txt"
shot 03-preference
for page in 3 5; do
  xdotool mousemove --sync \$((PX + 60)) \$((PY - 2 + (page - 1) * 32)); sleep 0.3; xdotool click 1
  shot 04-preference-page\$page 1
done
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 ${SCREEN:-1280x1024}x24" sh "$work/steps.sh"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
