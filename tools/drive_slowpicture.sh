#!/bin/sh
# Drives the real program under openbox on Xvfb through a note whose
# picture never arrives: "Mountain lake weekend" is given a picture on a
# local server that accepts and never answers (as a dead host does for a web
# clip). The note is found by a word of its text and opened in its tab;
# without a click, a line is typed and saved with Ctrl+S, and the note's
# archive must hold it. Then the tab stays open and idle while the
# program's processor time is read from /proc, and a click into the page
# and a second line typed must come after the first. Pictures and a log go
# to the folder given (default /tmp/tolvarnote-slowpicture). Needs a build
# in build/, xvfb-run, openbox, xdotool, ImageMagick's import, python3,
# sqlite3 and unzip.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-slowpicture}"
drive_work_copy "$build"
cat > "$work/silent.py" <<'PY'
# Accepts every connection on 127.0.0.1 and never answers; writes its port
# to the file given and one line per connection to the log given.
import socket
import sys

server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(64)
with open(sys.argv[1], "w") as f:
    f.write(str(server.getsockname()[1]))
held = []
while len(held) < 1000:
    conn, _ = server.accept()
    held.append(conn)
    with open(sys.argv[2], "a") as log:
        log.write("connection held\n")
PY
cat > "$work/plant.py" <<'PY'
# Puts a picture from the silent server at the end of a note's body and
# brings the note row's hash up to date with the archive.
import hashlib
import sqlite3
import sys
import zipfile

store, title, url = sys.argv[1], sys.argv[2], sys.argv[3]
db = sqlite3.connect(store + "/index.zns")
uid = db.execute("select uid from note where title = ?", (title,)).fetchone()[0]
path = "%s/notes/%s.znf" % (store, uid)
with zipfile.ZipFile(path) as z:
    entries = [(i, z.read(i.filename)) for i in z.infolist()]
out = []
for info, data in entries:
    if info.filename == "index.htm":
        text = data.decode("utf-8")
        tag = '<p><img src="%s"></p>' % url
        text = text.replace("</body>", tag + "</body>") if "</body>" in text else text + tag
        data = text.encode("utf-8")
    out.append((info.filename, data))
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in out:
        z.writestr(name, data)
with open(path, "rb") as f:
    digest = hashlib.md5(f.read()).hexdigest()
db.execute("update note set hash = ? where uid = ?", (digest, uid))
db.commit()
PY
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
cd "$work/app"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
python3 "$work/silent.py" "$work/port" "$out/log.txt" >/dev/null 2>&1 & silent=\$!
trap 'kill \$silent 2>/dev/null || true' EXIT
n=0
while [ ! -s "$work/port" ] && [ \$n -lt 40 ]; do sleep 0.5; n=\$((n + 1)); done
port=\$(cat "$work/port")
drive_openbox

# A first start makes the example store; the picture goes into it after.
drive_start "$work/app.log" 8 5 1
drive_stop
python3 "$work/plant.py" example "Mountain lake weekend" "http://127.0.0.1:\$port/x.jpg"
echo "picture planted: http://127.0.0.1:\$port/x.jpg" >> "$out/log.txt"
drive_openbox
drive_start "$work/app.log" 8 5 1
drive_main_window activate

body() {
  uid=\$(sqlite3 example/index.zns "select uid from note where title = 'Mountain lake weekend'")
  unzip -p "example/notes/\$uid.znf" index.htm
}
has() {
  if body | grep -q "\$1"; then echo "archive holds \"\$1\"" >> "$out/log.txt"; else echo "archive lacks \"\$1\"" >> "$out/log.txt"; fi
}
# Processor time of the program in clock ticks (user and system).
ticks() {
  awk '{ print \$14 + \$15 }' /proc/\$pid/stat
}

# The note found by a word of its text and opened in its tab.
drive_open_found ridge
import -window root "$out/1-tab-open.png"

# No click: the keys go to the note at once.
xdotool type --delay 40 "Typed without a click. "
sleep 1
import -window root "$out/2-typed.png"
xdotool key ctrl+s
sleep 2
import -window root "$out/3-saved.png"
has "Typed without a click."

# The tab open and idle: processor time over 10 seconds.
sleep 3
before=\$(ticks)
sleep 10
after=\$(ticks)
hz=\$(getconf CLK_TCK)
echo "idle tab: \$((after - before)) ticks of \$hz per second in 10 s" >> "$out/log.txt"

# A click into the page, then a second line: it comes after the first.
xdotool mousemove \$((X + WIDTH / 2)) \$((Y + HEIGHT / 2)) click 1
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 40 "Added after a click."
sleep 1
xdotool key ctrl+s
sleep 2
import -window root "$out/4-second-line.png"
has "Added after a click."
if body | grep -q "Typed without a click.*Added after a click." ; then
  echo "lines in the order typed" >> "$out/log.txt"
else
  echo "lines out of order" >> "$out/log.txt"
fi
drive_stop
kill \$silent 2>/dev/null || true
STEPS
drive_run_steps
