#!/usr/bin/env python3
"""Load on the class server, on loopback only, bounded in count and time.

    bench/server_bench.py [SERVER] [--classes 30] [--learners 30] [--runs 5] [--clients 60]
                          [--joining 0] [--store sqlite|postgresql|both]

Starts tastopisarz-serwer on a free port of 127.0.0.1 with a fresh data folder (or, for
PostgreSQL, a fresh database in a cluster of the bench's own: tests/server/pg_cluster.py), makes one
teacher and CLASSES classes of LEARNERS learners each (they join as the page does), then sends
RUNS runs per learner, one a request, from CLIENTS connections at once (keep-alive), and prints
the answer times of the uploads (p50, p95, p99, max), the requests a second, and whether every
run that got a 200 is in its learner's history exactly once. Each upload connection is a
process of its own, so that no connection waits on another's Python; an upload's time runs from
just before its request is encoded to the last byte of its answer, so it includes this client's
own work and is an upper bound of the server's. The joins (Argon2id of each PIN) are timed apart
and their connections closed before the uploads begin; with --joining N, N more connections join
again all through the uploads and their joins are timed apart too. With --store both (the
default where a PostgreSQL cluster can be made) the same load runs on each store in turn and a
table of both ends the output."""
import argparse
import concurrent.futures
import http.client
import json
import multiprocessing
import os
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
parser = argparse.ArgumentParser()
parser.add_argument("server", nargs="?", default=os.path.join(here, "..", "build", "tastopisarz-serwer"))
parser.add_argument("--classes", type=int, default=30)
parser.add_argument("--learners", type=int, default=30)
parser.add_argument("--runs", type=int, default=5)
parser.add_argument("--clients", type=int, default=60)
parser.add_argument("--joining", type=int, default=0,
                    help="connections more that join again (the PIN checked by Argon2id) all through the uploads")
parser.add_argument("--store", choices=("sqlite", "postgresql", "both"), default="both")
args = parser.parse_args()
if not (1 <= args.classes <= 100 and 1 <= args.learners <= 100 and 1 <= args.runs <= 50 and 1 <= args.clients <= 200 and 0 <= args.joining <= 60):
    sys.exit("server_bench: counts out of their bounds")
PASSWORD = "haslo-do-pomiaru"

sys.path.insert(0, os.path.join(here, "..", "tests", "server"))
from pg_cluster import Cluster, can_run_postgres  # noqa: E402

if args.store == "both":
    # Each store in a run of its own (a process of its own, with the same load), then both side by side.
    why_not = can_run_postgres()
    stores = ["sqlite"] + ([] if why_not else ["postgresql"])
    figures = {}
    for store in stores:
        print("== %s" % store, flush=True)
        command = [sys.executable, os.path.abspath(__file__), *sys.argv[1:], "--store", store]
        done = subprocess.run(command, capture_output=True, text=True, timeout=900)
        sys.stdout.write(done.stdout)
        sys.stderr.write(done.stderr)
        if done.returncode != 0:
            sys.exit(done.returncode)
        for line in done.stdout.splitlines():
            if line.startswith("upload answer ms:"):
                words = line.split()
                figures.setdefault(store, {}).update(p50=words[4], p95=words[6], p99=words[8])
            elif line.startswith("requests a second (uploads):"):
                figures.setdefault(store, {})["rps"] = line.split()[-1]
            elif line.startswith("every accepted run held once:"):
                figures.setdefault(store, {})["once"] = line.split()[-1]
    if why_not:
        print("== postgresql: not measured: " + why_not)
    print("\nstore        uploads/s   p50 ms   p95 ms   p99 ms   held once")
    for store in stores:
        f = figures.get(store, {})
        print("%-12s %9s %8s %8s %8s   %s" % (store, f.get("rps"), f.get("p50"), f.get("p95"), f.get("p99"),
                                            f.get("once")))
    sys.exit(0)

cluster = Cluster() if args.store == "postgresql" else None

local = threading.local()
opened, opened_lock = [], threading.Lock()


def connect(port):
    local.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    with opened_lock:
        opened.append(local.connection)


def request(port, method, path, body=None, cookie=None):
    if not hasattr(local, "connection"):
        connect(port)
    headers = {"Content-Type": "application/json"}
    if cookie:
        headers["Cookie"] = cookie
    data = json.dumps(body).encode() if body is not None else None  # one packet with the headers
    # A connection refused or reset (the listen queue full as all connect at once) is tried
    # again, as the page does: a join and a run's upload are both safe to repeat.
    for attempt in range(6):
        try:
            local.connection.request(method, path, data, headers)
            answer = local.connection.getresponse()
            return answer.status, answer.read(), answer.getheader("Set-Cookie")
        except (http.client.HTTPException, OSError) as error:
            last = error
            local.connection.close()
            connect(port)
            time.sleep(0.05 * (attempt + 1))
    raise RuntimeError("no answer: %r" % last)


def run(uid, lesson):
    return {"uid": uid, "at": int(time.time()) - 60, "lesson": lesson, "mode": 1, "characters": 150, "errors": 3,
            "hundredths": 7000, "speed": 26, "precision": 98, "grade": "dobra", "polish": 0,
            "keyStats": [{"key": 16 + k, "mods": 0, "presses": 10, "errors": k % 2, "ms": 2100} for k in range(12)],
            "wrong": [{"key": 17, "mods": 0, "pressedKey": 18, "pressedMods": 0, "count": 1}]}


def send_all(port, connection, cookies, answers, go):
    """One connection's uploads: learners connection, connection + clients, ... a run each, round
    after round. Puts (learner, uid, status, seconds) of each on answers."""
    mine = range(connection, len(cookies), args.clients)
    request(port, "GET", "/api/ja", None, cookies[mine[0]] if mine else None)  # connected before the clock
    answers.put("ready")
    go.wait()
    out = []
    for r in range(args.runs):
        for i in mine:
            uid = "b-%d-%d" % (i, r)
            body = {"runs": [run(uid, 1 + r % 35)]}
            begun = time.perf_counter()
            status, _, _ = request(port, "POST", "/api/przebiegi", body, cookies[i])
            out.append((i, uid, status, time.perf_counter() - begun))
    answers.put(out)


def join_all(port, connection, codes, answers, go, done):
    """Joins again as learners of the first class, one after another, until done is set. Puts
    the seconds of each join on answers."""
    request(port, "GET", "/api/ja")
    answers.put("ready")
    go.wait()
    out, k = [], connection
    while not done.is_set():
        begun = time.perf_counter()
        status, _, _ = request(port, "POST", "/api/dolacz", {"code": codes[0], "name": "u%d" % (k % args.learners),
                                                            "pin": "1234"})
        out.append(time.perf_counter() - begun)
        assert status == 200, status
        k += args.joining
    answers.put(out)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


with tempfile.TemporaryDirectory(prefix="tasto-server-bench-") as folder:
    data, page = os.path.join(folder, "dane"), os.path.join(folder, "strona")
    store = ["--database", cluster.url(cluster.new_database())] if cluster else ["--data", data]
    os.mkdir(page)
    open(os.path.join(page, "index.html"), "w").close()
    subprocess.run([args.server, *store, "dodaj-nauczyciela", "Pomiar"], input=PASSWORD + "\n" + PASSWORD + "\n",
                   text=True, check=True, capture_output=True, timeout=30)
    server = subprocess.Popen([args.server, "--listen", "127.0.0.1:0", "--page", page, *store,
                               "--rate-per-address", "100000"], stdout=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split("127.0.0.1:")[1].split(",")[0])
        status, _, cookie = request(port, "POST", "/api/nauczyciel/logowanie", {"name": "Pomiar", "password": PASSWORD})
        teacher = cookie.split(";")[0]
        codes = [json.loads(request(port, "POST", "/api/klasy", {"name": "k%d" % c}, teacher)[1])["code"]
                 for c in range(args.classes)]

        def join(i):
            begun = time.perf_counter()
            status, _, cookie = request(port, "POST", "/api/dolacz",
                                        {"code": codes[i // args.learners], "name": "u%d" % i, "pin": "1234"})
            took = time.perf_counter() - begun
            assert status in (200, 201), status
            return cookie.split(";")[0], took

        count = args.classes * args.learners
        with concurrent.futures.ThreadPoolExecutor(args.clients) as pool:
            started = time.monotonic()
            joined = list(pool.map(join, range(count)))
            join_seconds = time.monotonic() - started
        cookies = [cookie for cookie, _ in joined]
        for connection in opened:  # the uploads' connections are the only ones open
            connection.close()
        join_ms = [took * 1000 for _, took in joined]

        # The uploads: each connection a process of its own, sending its learners' runs one
        # after another, so that no connection waits on another's Python.
        context = multiprocessing.get_context("fork")
        answers = context.Queue()
        go = context.Event()
        senders = [context.Process(target=send_all, args=(port, c, cookies, answers, go)) for c in range(args.clients)]
        joined_answers, done = context.Queue(), context.Event()
        joiners = [context.Process(target=join_all, args=(port, c, codes, joined_answers, go, done))
                   for c in range(args.joining)]
        for sender in senders + joiners:
            sender.start()
        for _ in senders:
            answers.get()  # ready, connected
        for _ in joiners:
            joined_answers.get()
        started = time.monotonic()
        go.set()
        results = [answers.get() for _ in senders]
        seconds = time.monotonic() - started
        done.set()
        rejoin_ms = [took * 1000 for _ in joiners for took in joined_answers.get()]
        for sender in senders + joiners:
            sender.join()
        times, statuses, accepted = [], [], {}
        for result in results:
            for i, uid, status, took in result:
                times.append(took)
                statuses.append(status)
                if status == 200:
                    accepted.setdefault(i, set()).add(uid)

        def check(i):
            held = [r["uid"] for r in json.loads(request(port, "GET", "/api/przebiegi", None, cookies[i])[1])["runs"]]
            return len(held) == len(set(held)) and accepted.get(i, set()) <= set(held)

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            whole = all(pool.map(check, range(count)))
        ms = [t * 1000 for t in times]
        print("learners: %d (%d classes x %d), joined in %.1f s from %d connections; a join (Argon2id of the PIN "
              "included) p50 %.1f p99 %.1f ms" % (count, args.classes, args.learners, join_seconds, args.clients,
                                                  percentile(join_ms, 0.5), percentile(join_ms, 0.99)))
        print("runs sent: %d from %d connections, 200: %d, other: %d" %
              (len(statuses), args.clients, statuses.count(200), len(statuses) - statuses.count(200)))
        print("upload answer ms: p50 %.1f  p95 %.1f  p99 %.1f  max %.1f  (target p99 <= 50)" %
              (percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 0.99), max(ms)))
        print("requests a second (uploads): %.0f" % (len(statuses) / seconds))
        if args.joining:
            print("meanwhile %d joins from %d more connections: p50 %.1f p99 %.1f ms" %
                  (len(rejoin_ms), args.joining, percentile(rejoin_ms, 0.5), percentile(rejoin_ms, 0.99)))
        print("every accepted run held once: %s" % ("yes" if whole else "NO"))
    finally:
        server.terminate()
        server.wait(30)
        if cluster:
            cluster.close()
