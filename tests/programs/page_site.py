#!/usr/bin/env python3
"""A loopback site of numbered pages, /p0.html to /pN.html, each answered
after DELAY seconds; prints its port, then serves until it is ended."""
import http.server
import sys
import threading
import time

delay = float(sys.argv[1]) if len(sys.argv) > 1 else 0.0


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        name = self.path.lstrip("/")
        if not (name.startswith("p") and name.endswith(".html") and name[1:-5].isdigit()):
            self.send_error(404)
            return
        time.sleep(delay)
        body = f"<html><body><p>page {name[1:-5]}</p></body></html>".encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Site(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # a reader killed half-way is no fault of the site


server = Site(("127.0.0.1", 0), Pages)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
try:
    threading.Event().wait()
except KeyboardInterrupt:
    pass
