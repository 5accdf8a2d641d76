#!/usr/bin/env python3
"""The page as an installed class server sends it, against the files installed.

    page_served.py URL PAGE_DIR

Fetches the page's address and every file its service worker lists (and the service worker)
from URL, once as a browser that takes gzip and once as one that does not: each answer is 200
with the file's type, and its body is the installed file, sent as the installed FILE.gz
(Content-Encoding: gzip) where there is one and gzip is taken, and never compressed for a
browser that does not take it. Prints what differs and exits 1."""
import gzip
import os
import re
import sys
import urllib.request

url, page = sys.argv[1].rstrip("/") + "/", sys.argv[2]
TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
         ".webmanifest": "application/manifest+json", ".png": "image/png", ".data": "application/octet-stream"}

with open(os.path.join(page, "service_worker.js"), encoding="utf-8") as worker:
    listed = re.search(r"const kFiles = \[([^\]]*)\]", worker.read())
names = re.findall(r"'([^']+)'", listed.group(1)) if listed else []
failures = []
if "index.html" not in names:
    failures.append("the service worker lists no index.html: %r" % names)
for name in names + ["service_worker.js"]:
    file = "index.html" if name == "./" else name
    with open(os.path.join(page, file), "rb") as installed:
        want = installed.read()
    packed = os.path.exists(os.path.join(page, file + ".gz"))
    for takes_gzip in (False, True):
        request = urllib.request.Request(url + ("" if name == "./" else name),
                                         headers={"Accept-Encoding": "gzip"} if takes_gzip else {})
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                status, headers, body = answer.status, answer.headers, answer.read()
        except OSError as error:
            failures.append("%s: %s" % (name, error))
            continue
        encoding = headers.get("Content-Encoding", "")
        if status != 200:
            failures.append("%s: status %d" % (name, status))
        if not headers.get("Content-Type", "").startswith(TYPES.get(os.path.splitext(file)[1], "?")):
            failures.append("%s: Content-Type %s" % (name, headers.get("Content-Type")))
        if encoding not in ("", "gzip") or (encoding == "gzip") != (takes_gzip and (packed or encoding == "gzip")):
            failures.append("%s (gzip taken: %s): Content-Encoding %r" % (name, takes_gzip, encoding))
        elif (gzip.decompress(body) if encoding == "gzip" else body) != want:
            failures.append("%s (gzip taken: %s): the body is not the installed file" % (name, takes_gzip))
        elif takes_gzip and packed and body != open(os.path.join(page, file + ".gz"), "rb").read():
            failures.append("%s: not sent as the installed %s.gz" % (name, file))
for failure in failures:
    print("page_served: " + failure, file=sys.stderr)
print("page_served: %d files of %s, %s" % (len(names), url, "all as installed" if not failures else "FAILED"))
sys.exit(1 if failures else 0)
