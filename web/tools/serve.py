"""Serves the page's folder on 127.0.0.1 (scripts/run --web) until Ctrl+C:
on PORT, or on a free port where PORT is taken.

  serve.py FOLDER PORT
"""

import functools
import http.server
import sys

folder, port = sys.argv[1], int(sys.argv[2])


class Files(http.server.SimpleHTTPRequestHandler):
    extensions_map = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".woff2": "font/woff2"}


handler = functools.partial(Files, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print(f"The page: http://127.0.0.1:{server.server_address[1]}/ (serving {folder}; Ctrl+C ends)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
