#!/usr/bin/env python3
"""Local HTTP server for download tests; listens on 127.0.0.1 only.

  http_test_server.py ROOT PORTFILE

Serves, below ROOT:
  /files/PATH          the file, with Content-Length
  /chunked/PATH        the file with chunked transfer encoding (no length)
  /redirect/PATH       302 to /files/PATH
  /slow/PATH           the file, 64 bytes every 0.1 s (at most 30 s), for Stop tests
  anything else        404
The port chosen is written to PORTFILE once the server listens.
"""
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.abspath(sys.argv[1])


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _file(self, rel):
        path = os.path.abspath(os.path.join(ROOT, rel))
        if not path.startswith(ROOT + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def _not_found(self):
        body = b"not found\n"
        self.send_response(404)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/", 2)
        kind = parts[1] if len(parts) > 1 else ""
        rel = parts[2] if len(parts) > 2 else ""
        if kind == "redirect":
            self.send_response(302)
            self.send_header("Location", "/files/" + rel)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = self._file(rel) if kind in ("files", "chunked", "slow") else None
        if body is None:
            self._not_found()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if kind == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(body), 1000):
                piece = body[i:i + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if kind == "slow":
            deadline = time.time() + 30
            for i in range(0, len(body), 64):
                if time.time() > deadline:
                    break
                try:
                    self.wfile.write(body[i:i + 64])
                    self.wfile.flush()
                except (BrokenPipeError, ConnectionResetError):
                    return
                time.sleep(0.1)
            return
        self.wfile.write(body)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    tmp = sys.argv[2] + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, sys.argv[2])
    server.serve_forever()


if __name__ == "__main__":
    main()
