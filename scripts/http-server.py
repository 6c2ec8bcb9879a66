#!/usr/bin/env python3
"""The shop's web server for the desk and its tests: static files on 127.0.0.1.

    http-server.py ROOT PORT ENVFILE

Serves the files under ROOT by GET and HEAD. The request path is
percent-decoded to bytes and used as the file name's bytes, so a picture
stored under a GBK name is found by the GBK bytes the desk sends. A path that
names no file (a folder among them) gets 404 with a small HTML page, as a
real web server sends. PORT 0 takes a free port; once the server listens it
writes HOST=, PORT= and ROOT= lines to ENVFILE.

Fault modes, for the tests of a client that must not hang:
  /stall/<path>   the headers with the file's whole length, then the first
                  half of the body, then nothing: the connection stays open
                  until the client gives up (or 600 s pass).
  /pause/<path>   as /stall/, but after PAUSE_S the server closes the
                  connection: a stall that ends well within any client's
                  bound, for tests that stall many times.
  /silent/<path>  the request is read and never answered: the connection
                  stays open, with nothing sent, until the client gives up
                  (or 600 s pass).

A mode's prefix can reach a client that always asks for /tp/<name> through
the host it is given: "127.0.0.1:PORT/stall" makes /stall/tp/<name>.
"""
import html
import os
import socket
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STALL_PREFIX = b"/stall/"
SILENT_PREFIX = b"/silent/"
PAUSE_PREFIX = b"/pause/"
HOLD_LIMIT_S = 600
PAUSE_S = 0.3


class Handler(BaseHTTPRequestHandler):
    server_version = "QuovraSite/1"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # to the log file, not the terminal
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def answer(self, head):
        raw = self.path.split("?", 1)[0].split("#", 1)[0]
        path = urllib.parse.unquote_to_bytes(raw)
        if path.startswith(SILENT_PREFIX):
            self.hold()
            return
        stall = None
        for prefix, limit in ((STALL_PREFIX, HOLD_LIMIT_S), (PAUSE_PREFIX, PAUSE_S)):
            if path.startswith(prefix):
                path = path[len(prefix) - 1:]
                stall = limit
        body = self.read_file(path)
        if body is None:
            self.not_found(raw, head)
            return
        self.send_response(200)
        self.send_header("Content-Type", self.content_type(path))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if head:
            return
        if stall is None:
            self.wfile.write(body)
            return
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        self.hold(stall)

    def hold(self, limit=HOLD_LIMIT_S):
        """Keeps the connection open, sending nothing, until the client
        gives up and closes it or `limit` seconds have passed."""
        deadline = time.monotonic() + limit
        self.connection.settimeout(0.2)
        while time.monotonic() < deadline:
            try:
                if not self.connection.recv(4096):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        self.close_connection = True

    def read_file(self, path):
        root = self.server.root
        parts = [p for p in path.split(b"/") if p not in (b"", b".")]
        if b".." in parts:
            return None
        full = os.path.join(root, *parts) if parts else root
        if not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def not_found(self, raw, head):
        page = (
            "<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
            "<body><h1>Not Found</h1><p>%s</p></body></html>" % html.escape(raw)
        ).encode("ascii", "replace")
        self.send_response(404)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        if not head:
            self.wfile.write(page)

    @staticmethod
    def content_type(path):
        ext = os.path.splitext(path)[1].lower()
        return {
            b".htm": "text/html; charset=gbk",
            b".html": "text/html; charset=gbk",
            b".jpg": "image/jpeg",
            b".jpeg": "image/jpeg",
            b".gif": "image/gif",
            b".bmp": "image/bmp",
            b".ico": "image/x-icon",
            b".cur": "image/x-icon",
            b".pcx": "image/x-pcx",
            b".png": "image/png",
        }.get(ext, "application/octet-stream")


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: http-server.py ROOT PORT ENVFILE\n")
        return 2
    root = os.fsencode(os.path.abspath(sys.argv[1]))
    port = int(sys.argv[2])
    envfile = sys.argv[3]
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    server.root = root
    bound = server.server_address[1]
    tmp = envfile + ".tmp"
    with open(tmp, "w") as f:
        f.write("HOST=127.0.0.1\nPORT=%d\nROOT=%s\n" % (bound, os.fsdecode(root)))
    os.replace(tmp, envfile)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
