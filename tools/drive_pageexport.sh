#!/bin/sh
# Drives the installed program under openbox on Xvfb through page exports
# and the object pool's export:
# - File › Export Current Note of the welcome note as page.htm; its picture
#   is changed in the note's archive; the same export again (Yes to replace)
#   must leave the changed picture in page_files;
# - the welcome note's picture renamed in its archive (and page) to a name
#   of 304 bytes, the note exported as long.htm: the page and its picture
#   arrive, the picture under a shorter name with its ending;
# - Travel's first note exported over page.htm (Yes): page_files must hold
#   that note's picture only;
# - an export onto link.htm, a link to a file elsewhere: refused and told,
#   the file it leads to unchanged;
# - Travel's notes collected into the object pool and exported into pool/
#   three times: no question the first time, then the question answered No
#   (a file changed by hand stays), then Yes (it is replaced).
# Pictures and a log go to the folder given (default /tmp/tolvarnote-pageexport).
# Needs a build in build/, xvfb-run, openbox, xdotool, python3 and ImageMagick.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-pageexport}"
drive_installed_copy "$build"
convert -size 240x120 'xc:#c03030' -fill white -pointsize 28 -annotate +20+70 changed "$work/changed.png"
cat > "$work/picture.py" <<'PY'
import glob, sys, zipfile
# In the note archive that holds the entry notebook.png: "change" NEW puts
# the file NEW's bytes in it; "rename" gives it, and the page's references
# to it, a name of 304 bytes.
long = 'n' * 300 + '.png'
for path in glob.glob(sys.argv[2] + '/notes/*.znf'):
    with zipfile.ZipFile(path) as z:
        if 'notebook.png' not in z.namelist():
            continue
        entries = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            if sys.argv[1] == 'change' and name == 'notebook.png':
                data = open(sys.argv[3], 'rb').read()
            elif sys.argv[1] == 'rename' and name == 'index.htm':
                data = data.replace(b'notebook.png', long.encode())
            elif sys.argv[1] == 'rename' and name == 'notebook.png':
                name = long
            z.writestr(name, data)
    print('picture', sys.argv[1] + 'd in', path)
PY
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/xdg"
drive_openbox
"$work/prefix/bin/tolvarnote" >"$work/app.log" 2>&1 & pid=\$!
sleep 8
# The sign-in a first start asks for, then the example store's previews.
xdotool key Escape; sleep 3
xdotool key Escape; sleep 1
drive_main_window activate
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
shot() { sleep "\${2:-1}"; import -window root "$out/\$1.png"; }
click() { xdotool mousemove --sync \$((X + \$1)) \$((Y + \$2)); sleep 0.3; xdotool click 1; }
log() { echo "\$*" >> "$out/log.txt"; }
# File › Export Current Note, a full name typed, Return.
export_note() {
  click 249 24; sleep 1
  click 341 325; sleep 2
  xdotool type --delay 20 "\$1"; sleep 0.3
  xdotool key Return; sleep 1.5
}
files() { (cd "$work/home" && find page.htm page_files -type f -exec md5sum {} +) >> "$out/log.txt"; }

# The welcome note as a page.
click 448 181; sleep 1
export_note "$work/home/page.htm"
shot 01-page-exported
log "first export:"; files
python3 "$work/picture.py" change "$work/home/.local/share/TolvarNote/example" "$work/changed.png" >> "$out/log.txt"
log "changed picture: \$(md5sum < "$work/changed.png")"
export_note "$work/home/page.htm"
shot 02-replace-question 0
xdotool key alt+y
shot 03-exported-again 1.5
log "after the picture changed:"; files

# The welcome note's picture under a name of 304 bytes.
python3 "$work/picture.py" rename "$work/home/.local/share/TolvarNote/example" >> "$out/log.txt"
export_note "$work/home/long.htm"
shot 03b-long-name-exported 1.5
log "long picture name: \$(ls "$work/home/long_files" | awk '{ print length(\$0) " bytes: " \$0 }')"
log "long.htm refers to: \$(grep -o 'long_files/[^\"]*' "$work/home/long.htm" | head -3)"

# Travel's first note over the same page.
click 89 179; sleep 1.5
click 448 181; sleep 1
export_note "$work/home/page.htm"
xdotool key alt+y
shot 04-other-note-over-page 1.5
log "another note over the page:"; files

# A page name that is a link to a file elsewhere.
printf 'their file' > "$work/theirs.txt"
ln -s "$work/theirs.txt" "$work/home/link.htm"
export_note "$work/home/link.htm"
xdotool key alt+y
shot 05-link-refused 1.5
log "the file the link leads to: \$(cat "$work/theirs.txt")"
xdotool key Return; sleep 1

# Travel's notes into the object pool, exported into pool/ three times.
mkdir -p "$work/home/pool"
click 89 179; sleep 1
xdotool key ctrl+s; sleep 1.5
shot 06-pool
pool_export() {
  click 396 356; sleep 2
  xdotool type --delay 20 "$work/home/pool"; sleep 0.3
  xdotool key Return; sleep 2
}
pool_export
log "pool export:"; (cd "$work/home/pool" && find . -type f | sort) >> "$out/log.txt"
page=\$(find "$work/home/pool" -name index.htm | head -1)
printf 'changed by hand' > "\$page"
pool_export
shot 07-pool-question 0
xdotool key Return; sleep 1.5
log "after No: \$(head -c 30 "\$page")"
pool_export
xdotool key alt+y; sleep 2
shot 08-pool-after-yes
log "after Yes: \$(head -c 30 "\$page")"
drive_stop
STEPS
drive_run_steps
