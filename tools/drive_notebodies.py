"""The notes of a store folder with their bodies, for the drive scripts."""
import os
import sqlite3
import zipfile


def note_bodies(store):
    """Yields (title, in the Trash, body) for every note of the store folder:
    a rich note's body is in its archive, a plain text note's in its row."""
    db = sqlite3.connect(os.path.join(store, "index.zns"))
    for uid, title, content, flag in db.execute("SELECT uid, title, content, noteflag FROM note"):
        body = content or ""
        archive = os.path.join(store, "notes", uid + ".znf")
        if os.path.exists(archive):
            try:
                with zipfile.ZipFile(archive) as z:
                    body += "".join(z.read(n).decode("utf-8", "replace") for n in z.namelist()
                                    if n.endswith((".htm", ".html", ".txt")))
            except Exception:
                pass
        yield title, bool((flag or 0) & 1), body
