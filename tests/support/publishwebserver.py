#!/usr/bin/env python3
"""A local web server for the publish dialog's test.

  publishwebserver.py DIR
Serves the files of DIR on 127.0.0.1 (a free port, printed as "PORT <n>"),
for GET and for form posts alike; every request is printed as one line,
"GET <path>" or "POST <path> <body>".
"""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        print("GET %s" % self.path, flush=True)
        super().do_GET()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(min(length, 65536)).decode("utf-8", "replace")
        print("POST %s %s" % (self.path, body), flush=True)
        super().do_GET()

    def guess_type(self, path):
        if path.endswith(".php"):
            return "text/html"
        return super().guess_type(path)


def main():
    os.chdir(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
