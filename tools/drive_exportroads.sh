#!/bin/sh
# Drives the installed program under openbox on Xvfb through three export
# roads, the welcome note's picture made 6000 x 4000 in the example store:
# - the welcome note opened in a tab and exported with its editor's "Export
#   PDF Format": one page, the picture whole at the page's width (the PDF's
#   first page is rendered to a picture with pdftoppm);
# - Travel's notes listed, none chosen; a note of another category found
#   with the search box ("tomato") and opened from its result, then File ›
#   Export Current Note as found.htm: the page of the note shown is written;
# - the welcome note's tab in front again, exported as project.htm over an
#   earlier project.htm whose project_files holds budget.xlsx and
#   drafts/letter.odt of the user's (Yes to replace): those stay byte for
#   byte, project_files/notebook.png is the note's.
# Pictures and a log go to the folder given (default /tmp/tolvarnote-exportroads).
# Needs a build in build/, xvfb-run, openbox, xdotool, python3, ImageMagick
# and poppler-utils.
set -e
build="$(cd "$(dirname "$0")/../build" && pwd)"
common="$(cd "$(dirname "$0")" && pwd)/drive_common.sh"
. "$common"
drive_out "${1:-/tmp/tolvarnote-exportroads}"
drive_installed_copy "$build"
# A wide picture: red on the left, blue on the right, its right edge marked.
convert -size 6000x4000 'xc:#c03030' -fill '#3050c0' -draw 'rectangle 3000,0 6000,4000' \
  -fill yellow -draw 'rectangle 5600,0 6000,4000' "$work/wide.png"
cat > "$work/change_picture.py" <<'PY'
import io, sys, zipfile
# Replaces the entry notebook.png of the note archive that holds it, inside
# the example store's package.
package, new = sys.argv[1], open(sys.argv[2], 'rb').read()
with zipfile.ZipFile(package) as z:
    members = [(i.filename, z.read(i.filename)) for i in z.infolist()]
out = []
for name, data in members:
    if name.endswith('.znf'):
        with zipfile.ZipFile(io.BytesIO(data)) as note:
            if 'notebook.png' in note.namelist():
                entries = [(i.filename, note.read(i.filename)) for i in note.infolist()]
                buffer = io.BytesIO()
                with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as changed:
                    for entry, bytes_ in entries:
                        changed.writestr(entry, new if entry == 'notebook.png' else bytes_)
                data = buffer.getvalue()
                print('picture changed in', name)
    out.append((name, data))
with zipfile.ZipFile(package, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in out:
        z.writestr(name, data)
PY
python3 "$work/change_picture.py" "$work/prefix/share/tolvarnote/assets/example.zip" "$work/wide.png"
home="$work/home"
mkdir -p "$home/project_files/drafts"
printf 'the old page' > "$home/project.htm"
printf 'the budget' > "$home/project_files/budget.xlsx"
printf 'a letter' > "$home/project_files/drafts/letter.odt"
cat > "$work/steps.sh" <<STEPS
set -e
. "$common"
drive_installed_begin "$work" "$out"
echo "main window: \$X,\$Y \${WIDTH}x\${HEIGHT}" >> "$out/log.txt"
log() { echo "\$*" >> "$out/log.txt"; }
# File › Export Current Note, a full name typed, Return.
export_note() {
  click 249 24; sleep 1
  click 341 325; sleep 2
  xdotool type --delay 20 "\$1"; sleep 0.3
  shot "\$2" 0.3
  xdotool key Return; sleep 1.5
}

# 1. The welcome note, its picture 6000 x 4000, in a tab; its PDF.
click 448 181; sleep 0.5
xdotool key ctrl+Return; sleep 5
shot 01-wide-picture-in-tab
click 528 114; sleep 2
xdotool type --delay 20 "$home/wide.pdf"; sleep 0.3
shot 02-pdf-dialog 0.3
xdotool key Return; sleep 8
shot 03-pdf-exported

# 2. Travel's notes listed, none chosen; a note of another category found
# by the search box, opened from its result, exported.
click 89 179; sleep 1.5
click 586 83; sleep 0.5
xdotool type --delay 60 "tomato"; sleep 1.5
xdotool key Down
shot 04-search-result 0.5
xdotool mousemove --sync \$((X + 586)) \$((Y + 104)); sleep 0.3
xdotool click --repeat 2 --delay 80 1; sleep 2
shot 05-result-opened
export_note "$home/found.htm" 06-export-dialog
shot 07-found-exported
log "found.htm: \$(head -c 300 "$home/found.htm" 2>/dev/null | tr '\n' ' ' || echo none)"
xdotool key Escape; sleep 0.5

# 3. The welcome note over project.htm, Yes to replace: the search result's
# tab closed, the welcome note's tab in front again.
xdotool key ctrl+w; sleep 1
# The side panels are folded since the search result opened: the welcome
# note's tab is the second one, at the left.
click 304 56; sleep 1
shot 08-welcome-tab-in-front
log "before the page export:"; (cd "$home" && find project.htm project_files | sort && md5sum project_files/budget.xlsx project_files/drafts/letter.odt) >> "$out/log.txt"
export_note "$home/project.htm" 09-project-dialog
shot 10-replace-question 0
xdotool key alt+y
shot 11-project-exported 1.5
log "after the page export:"; (cd "$home" && find project.htm project_files | sort && md5sum project_files/budget.xlsx project_files/drafts/letter.odt) >> "$out/log.txt"
log "the wide picture: \$(md5sum < "$work/wide.png"), in project_files: \$(md5sum < "$home/project_files/notebook.png" 2>/dev/null)"
log "project.htm: \$(head -c 400 "$home/project.htm" | tr '\n' ' ')"
ls -a "$home" >> "$out/log.txt"

drive_stop
STEPS
drive_run_steps
if [ -f "$home/wide.pdf" ]; then
  pdfinfo "$home/wide.pdf" | grep -E 'Pages|Page size' >> "$out/log.txt"
  pdftoppm -r 40 -png "$home/wide.pdf" "$out/12-pdf-page"
  ls "$out" | grep pdf-page >> "$out/log.txt"
else
  echo "no PDF written" >> "$out/log.txt"
fi
cat "$out/log.txt"
