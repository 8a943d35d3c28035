#!/usr/bin/env python3
"""A local stand-in for the product web service and a Baidu-style OAuth
provider, for driving the real program by hand or from scripts. Nothing
leaves 127.0.0.1.

  fake_cloud_service.py SERVICE_PORT PROVIDER_PORT USER ENCODED_PASSWORD

Service: /znote/checkuser.php ("OK" for that user and password),
/znote/get.php and /znote/put.php (the zipped profile.json, with ETags),
/oauth.html and /oauthcomplete.html, /znote/ver.php (the text of the
environment variable FAKE_LATEST_VERSION, default "V0.4") and a POST to
/user/feedback.php (each form printed to standard output as JSON). Provider: /oauth/2.0/authorize (back to
the redirect address with a code and the state), /oauth/2.0/token,
/rest/2.0/passport/users/getLoggedInUser and a quota answer for checks.
"""
import io
import json
import os
import sys
import threading
import zipfile
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlencode, urlparse

SERVICE_PORT, PROVIDER_PORT = int(sys.argv[1]), int(sys.argv[2])
USER, PASSWORD = sys.argv[3], sys.argv[4]
state = {"version": 1, "profile": json.dumps({"CloundStorage": [], "storeList": []})}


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
        return self.answer(404, b"{}", "application/json")


servers = [ThreadingHTTPServer(("127.0.0.1", SERVICE_PORT), Service),
           ThreadingHTTPServer(("127.0.0.1", PROVIDER_PORT), Provider)]
for s in servers[1:]:
    threading.Thread(target=s.serve_forever, daemon=True).start()
servers[0].serve_forever()
