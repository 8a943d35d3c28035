#!/bin/sh
# Drives the real program through adding a cloud storage from the store
# settings, under openbox on Xvfb, against tools/fake_cloud_service.py on
# 127.0.0.1: sign in, Tools > Preference > NoteStore Setting > Add Cloud
# Storage > New > Box > Apply before the provider's authorisation (it cannot
# be reached), then OK closes the settings. The program must still run
# afterwards; the log says whether it did.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-addstorage).
# Needs a build in build/, xvfb-run, openbox, xdotool, ImageMagick's import,
# python3 and openssl.
set -e
out="${1:-/tmp/tolvarnote-addstorage}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
tools="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$tools/../build" && pwd)"
. "$tools/drive_fake_service.sh"
fake_service_start false

cat > "$work/steps.sh" <<STEPS
set -e
. "$tools/drive_common.sh"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
./tolvarnote >"$work/app.log" 2>&1 & pid=\$!
# The sign-in dialog opens once the start-up steps are done.
xdotool search --sync --onlyvisible --name '^TolvarNote\$' >/dev/null
sleep 10
xdotool type --delay 30 "$user"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
sleep 3
xdotool key Return
sleep 3
# Positions are measured on a 1280x900 screen, where openbox places the
# main window and the preference window at the same spots each run.
xdotool mousemove 465 94 click 1
sleep 1
xdotool mousemove 522 145 click 1
sleep 2
xdotool mousemove 390 360 click 1
sleep 2
import -window root "$out/1-store-settings.png"
xdotool mousemove 590 321 click 1
sleep 3
xdotool mousemove 1048 312 click 1
sleep 1.5
import -window root "$out/2-providers.png"
xdotool mousemove 1044 364 click 1
sleep 3
import -window root "$out/3-provider-unreachable.png"
xdotool mousemove 955 825 click 1
sleep 4
import -window root "$out/4-applied.png"
xdotool mousemove 933 862 click 1
sleep 6
import -window root "$out/5-settings-closed.png"
if kill -0 \$pid 2>/dev/null; then
  echo "program still running after Apply and closing the settings" >> "$out/log.txt"
else
  echo "PROGRAM GONE after Apply and closing the settings" >> "$out/log.txt"
fi
kill \$pid 2>/dev/null || true
wait \$pid 2>/dev/null || true
kill \$wm 2>/dev/null || true
STEPS
xvfb-run -a -s "-screen 0 1280x900x24" sh "$work/steps.sh"
cp "$work/app.log" "$out/app.log" 2>/dev/null || true
cat "$out/log.txt"
echo "pictures in $out"
