#!/usr/bin/env python3
"""A local stand-in for the product web service and a Baidu-style OAuth
provider, for driving the real program by hand or from scripts. Nothing
leaves 127.0.0.1.

  fake_cloud_service.py SERVICE_PORT PROVIDER_PORT USER ENCODED_PASSWORD [FILES [PROFILE]]

Service: /znote/checkuser.php ("OK" for that user and password),
/znote/get.php and /znote/put.php (the zipped profile.json, with ETags),
/oauth.html and /oauthcomplete.html, /znote/ver.php (the text of the
environment variable FAKE_LATEST_VERSION, default "V0.4") and a POST to
/user/feedback.php (each form printed to standard output as JSON).
Provider: /oauth/2.0/authorize (back to the redirect address with a code and
the state), /oauth/2.0/token,
/rest/2.0/passport/users/getLoggedInUser, a quota answer for checks and,
given a FILES folder, the file methods of /rest/2.0/pcs/file (list, meta,
download, upload, mkdir, delete, copy) kept under that folder. PROFILE is a
JSON file the service starts with as the user's profile. While the file
named by the environment variable FAKE_REFUSE_NOTES_LISTING exists, a list
of a folder named "notes" answers 500. While the file named by
FAKE_SLOW_REVISIONS exists, a download from a folder named "revisions" first
waits as many seconds as the file says (at most 30); while the file named by
FAKE_REFUSE_REVISIONS exists, such a download answers 500.
"""
import io
import json
import os
import shutil
import sys
import threading
import time
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlencode, urlparse

SERVICE_PORT, PROVIDER_PORT = int(sys.argv[1]), int(sys.argv[2])
USER, PASSWORD = sys.argv[3], sys.argv[4]
FILES = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
state = {"version": 1, "profile": json.dumps({"CloundStorage": [], "storeList": []})}
if len(sys.argv) > 6:
    with open(sys.argv[6], encoding="utf-8") as f:
        state["profile"] = f.read()


def zipped(text):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("profile.json", text)
    return buf.getvalue()


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", ctype="text/html; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def query(self):
        return {k: v[0] for k, v in parse_qs(urlparse(self.path).query).items()}

    def signed_in(self):
        q = self.query()
        return q.get("user") == USER and q.get("passwd") == PASSWORD


class Service(Handler):
    def do_GET(self):
        path = urlparse(self.path).path
        etag = "v%d" % state["version"]
        if path == "/znote/checkuser.php":
            return self.answer(200, b"OK" if self.signed_in() else b"NO", "text/plain")
        if path == "/znote/get.php":
            if not self.signed_in():
                return self.answer(403, b"wrong user or password")
            if self.query().get("etag") == etag:
                return self.answer(304, headers=[("ETag", etag)])
            return self.answer(200, zipped(state["profile"]), "application/zip", [("ETag", etag)])
        if path == "/oauth.html":
            return self.answer(200, b"<html><body><p>Signing in...</p></body></html>")
        if path == "/oauthcomplete.html":
            return self.answer(200, b"<html><body><p>Authorised.</p></body></html>")
        if path == "/znote/ver.php":
            return self.answer(200, os.environ.get("FAKE_LATEST_VERSION", "V0.4").encode(), "text/plain")
        if path == "/signup.html":
            return self.answer(200, b"<html><body><h1>Sign up</h1></body></html>")
        return self.answer(404, b"not here")

    def do_POST(self):
        path = urlparse(self.path).path
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if path == "/znote/put.php":
            if not self.signed_in():
                return self.answer(403, b"wrong user or password")
            with zipfile.ZipFile(io.BytesIO(body)) as z:
                state["profile"] = z.read("profile.json").decode("utf-8")
            state["version"] += 1
            return self.answer(200, b"saved", "text/plain")
        if path == "/user/feedback.php":
            form = {k: v[0] for k, v in parse_qs(body.decode("ascii", "replace")).items()}
            print(json.dumps({"feedback": form, "query": urlparse(self.path).query}), flush=True)
            return self.answer(200, b"thanks", "text/plain")
        return self.answer(404, b"not here")


PAGE = """<html><body style="font-family:sans-serif;margin:30px">
<h2>Local Cloud</h2><p>TolvarNote asks to use a folder of your cloud storage.</p>
<form action="/oauth/2.0/grant" method="get">
<input type="hidden" name="redirect_uri" value="%s"><input type="hidden" name="state" value="%s">
<button id="allow" type="submit" style="font-size:16px;padding:6px 20px">Allow</button>
</form></body></html>"""


class Provider(Handler):
    def do_GET(self):
        path = urlparse(self.path).path
        q = self.query()
        if path == "/oauth/2.0/authorize":
            page = PAGE % (q.get("redirect_uri", ""), q.get("state", ""))
            return self.answer(200, page.encode("utf-8"))
        if path == "/oauth/2.0/grant":
            back = q.get("redirect_uri", "") + "?" + urlencode({"code": "local-code", "state": q.get("state", "")})
            return self.answer(302, headers=[("Location", back)])
        if path == "/oauth/2.0/token":
            body = {"access_token": "local-access", "refresh_token": "local-refresh-token",
                    "session_secret": "s"}
            return self.answer(200, json.dumps(body).encode(), "application/json")
        if path == "/rest/2.0/passport/users/getLoggedInUser":
            return self.answer(200, json.dumps({"uid": "777", "uname": "demo"}).encode(), "application/json")
        if path.startswith("/rest/2.0/pcs/quota"):
            return self.answer(200, json.dumps({"quota": 1 << 30, "used": 1 << 20}).encode(), "application/json")
        if path == "/rest/2.0/pcs/file" and FILES:
            return self.file_method(q, None)
        return self.answer(404, b"{}", "application/json")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if urlparse(self.path).path == "/rest/2.0/pcs/file" and FILES:
            return self.file_method(self.query(), body)
        return self.answer(404, b"{}", "application/json")

    def local(self, cloud):
        """The file under FILES for a cloud path; None when it would leave FILES."""
        full = os.path.normpath(os.path.join(FILES, cloud.lstrip("/")))
        return full if full == FILES or full.startswith(FILES + os.sep) else None

    def json_answer(self, status, obj):
        return self.answer(status, json.dumps(obj).encode("utf-8"), "application/json")

    def file_method(self, q, body):
        method, path = q.get("method"), q.get("path", "")
        target = self.local(path)
        if target is None:
            return self.json_answer(400, {"error_code": 31023, "error_msg": "bad path"})
        if method == "list":
            refusal = os.environ.get("FAKE_REFUSE_NOTES_LISTING")
            if refusal and os.path.exists(refusal) and os.path.basename(target) == "notes":
                return self.json_answer(500, {"error_code": 31034, "error_msg": "hit frequency limit"})
            if not os.path.isdir(target):
                return self.json_answer(404, {"error_code": 31066, "error_msg": "file does not exist"})
            entries = []
            for name in sorted(os.listdir(target), key=lambda n: -os.path.getmtime(os.path.join(target, n))):
                full = os.path.join(target, name)
                entries.append({"path": path.rstrip("/") + "/" + name, "isdir": int(os.path.isdir(full)),
                                "size": 0 if os.path.isdir(full) else os.path.getsize(full), "md5": ""})
            return self.json_answer(200, {"list": entries})
        if method == "meta":
            if not os.path.exists(target):
                return self.json_answer(404, {"error_code": 31066, "error_msg": "file does not exist"})
            isdir = os.path.isdir(target)
            return self.json_answer(200, {"list": [{"path": path, "isdir": int(isdir),
                                                    "size": 0 if isdir else os.path.getsize(target), "md5": ""}]})
        if method == "download":
            if os.path.basename(os.path.dirname(target)) == "revisions":
                slow = os.environ.get("FAKE_SLOW_REVISIONS")
                if slow and os.path.isfile(slow):
                    with open(slow, encoding="utf-8") as f:
                        try:
                            wait = float(f.read().strip() or 0)
                        except ValueError:
                            wait = 0
                    time.sleep(max(0, min(wait, 30)))
                refusal = os.environ.get("FAKE_REFUSE_REVISIONS")
                if refusal and os.path.exists(refusal):
                    return self.json_answer(500, {"error_code": 31034, "error_msg": "hit frequency limit"})
            if not os.path.isfile(target):
                return self.json_answer(404, {"error_code": 31066, "error_msg": "file does not exist"})
            with open(target, "rb") as f:
                return self.answer(200, f.read(), "application/octet-stream")
        if method == "upload" and body is not None:
            start, end = body.find(b"\r\n\r\n"), body.rfind(b"\r\n--")
            if start < 0 or end < start:
                return self.json_answer(400, {"error_code": 31208, "error_msg": "form error"})
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(body[start + 4:end])
            return self.json_answer(200, {"path": path, "size": end - start - 4})
        if method == "mkdir":
            os.makedirs(target, exist_ok=True)
            return self.json_answer(200, {"path": path})
        if method == "delete":
            if os.path.isdir(target):
                shutil.rmtree(target)
            elif os.path.exists(target):
                os.remove(target)
            return self.json_answer(200, {"request_id": 1})
        if method == "copy":
            dest = self.local(q.get("to", ""))
            source = self.local(q.get("from", ""))
            if dest is None or source is None or not os.path.exists(source):
                return self.json_answer(404, {"error_code": 31066, "error_msg": "file does not exist"})
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            if os.path.isdir(source):
                shutil.copytree(source, dest, dirs_exist_ok=True)
            else:
                shutil.copyfile(source, dest)
            return self.json_answer(200, {"extra": {"list": [{"from": q.get("from"), "to": q.get("to")}]}})
        return self.json_answer(400, {"error_code": 3, "error_msg": "unsupported method"})


servers = [ThreadingHTTPServer(("127.0.0.1", SERVICE_PORT), Service),
           ThreadingHTTPServer(("127.0.0.1", PROVIDER_PORT), Provider)]
for s in servers[1:]:
    threading.Thread(target=s.serve_forever, daemon=True).start()
servers[0].serve_forever()
