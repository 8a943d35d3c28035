"""The notes of a store folder with their bodies, for the drive scripts."""
import os
import sqlite3
import zipfile


def note_rows(store):
    """Yields (title, category name, in the Trash, body) for every note of the
    store folder: a rich note's body is in its archive, a plain text note's in
    its row."""
    db = sqlite3.connect(os.path.join(store, "index.zns"))
    rows = db.execute("SELECT n.uid, n.title, n.content, n.noteflag, c.name FROM note n "
                      "LEFT JOIN category c ON n.categoryId = c.uid")
    for uid, title, content, flag, category in rows:
        body = content or ""
        archive = os.path.join(store, "notes", uid + ".znf")
        if os.path.exists(archive):
            try:
                with zipfile.ZipFile(archive) as z:
                    body += "".join(z.read(n).decode("utf-8", "replace") for n in z.namelist()
                                    if n.endswith((".htm", ".html", ".txt")))
            except Exception:
                pass
        yield title, category, bool((flag or 0) & 1), body


def note_bodies(store):
    """Yields (title, in the Trash, body) for every note of the store folder."""
    for title, _category, trashed, body in note_rows(store):
        yield title, trashed, body
