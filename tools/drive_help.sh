#!/bin/sh
# Drives the real program through its Help menu, under openbox on Xvfb,
# against tools/fake_cloud_service.py on 127.0.0.1 set as the product web
# service (answering the version check with FAKE_LATEST_VERSION, default
# "V0.5", so the about window announces a new version): the Help menu, the
# about window and each of its pages, the feedback form posted and closed,
# and the help document opened by F1. Pictures, the forms the fake received
# and a log go to the folder given (default /tmp/tolvarnote-help). Needs a
# build in build/, xvfb-run, openbox, xdotool, ImageMagick's import, python3.
set -e
out="${1:-/tmp/tolvarnote-help}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
common="$tools/drive_common.sh"
. "$common"
drive_work_copy "$build" keep-example

sport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
pport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
FAKE_LATEST_VERSION="${FAKE_LATEST_VERSION:-V0.5}" \
  python3 "$tools/fake_cloud_service.py" "$sport" "$pport" demo x >"$out/service.log" & fake=$!
trap 'kill $fake 2>/dev/null' EXIT

cat > "$work/app/Settings.ini" <<INI
[Settings]
app.firstTimeRun=false
app.serviceUrl=http://127.0.0.1:$sport
INI

cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
drive_start "$work/app.log" 6 4
drive_main_window
helpx=\$((X + 596)); helpy=\$((Y + 24))

# The Help menu.
xdotool mousemove \$helpx \$helpy click 1
sleep 1
import -window root "$out/1-help-menu.png"
# Its last entry, the about window; the version check answers after 900 ms.
xdotool key Up Return
sleep 3
import -window root "$out/2-about.png"
about=\$(xdotool search --onlyvisible --name '^About TolvarNote\$' | head -1)
eval \$(xdotool getwindowgeometry --shell \$about)
echo "about window: \$WIDTH x \$HEIGHT at \$X,\$Y" >> "$out/log.txt"
# Its pages, by clicking their tabs.
n=3
for page in thanks:158 contributes:284 changelog:416 contacts:539; do
  xdotool mousemove \$((X + \${page#*:})) \$((Y + 129)) click 1
  sleep 1
  import -window root "$out/\$n-about-\${page%:*}.png"
  n=\$((n + 1))
done
xdotool key Escape
sleep 1
if xdotool search --onlyvisible --name '^About TolvarNote\$' >/dev/null; then echo "about window still open after Escape" >> "$out/log.txt"; else echo "Escape closed the about window" >> "$out/log.txt"; fi

# The feedback form: posted, then closed by its own button.
xdotool mousemove \$helpx \$helpy click 1
sleep 1
xdotool key Up Up Return
sleep 1.5
eval \$(xdotool getwindowgeometry --shell \$win)
xdotool mousemove \$((X + 636)) \$((Y + 124)) click 1
xdotool type --delay 20 "me@example.org"
xdotool mousemove \$((X + 550)) \$((Y + 330)) click 1
xdotool type --delay 20 "tea & cake #1 = good?"
xdotool mousemove \$((X + 824)) \$((Y + 675)) click 1
sleep 1
import -window root "$out/7-feedback-posted.png"
sleep 3
xdotool mousemove \$((X + 878)) \$((Y + 675)) click 1
sleep 1
import -window root "$out/8-feedback-closed.png"

# F1: the help document in a centre tab.
xdotool key F1
sleep 2
import -window root "$out/9-help-tab.png"
kill \$pid
kill \$wm 2>/dev/null || true
STEPS
rm -f "$out/log.txt"
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
echo "feedback received: $(cat "$out/service.log")" >> "$out/log.txt"
echo "log of the program: $work/app.log"
cat "$out/log.txt"
