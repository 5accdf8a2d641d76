#!/usr/bin/env python3
"""The class server on loopback: its API, its refusals, its page files and a kill -9 under load.

    server_test.py SERVER [--postgresql] [CASE...]

With --postgresql the same cases run with the records in a PostgreSQL of the test's own: a
cluster made by initdb in a temporary folder (as the user nobody when the test runs as root,
since PostgreSQL refuses to run as root), reached on a unix socket there, and stopped at the
end; then also a stop and a start of PostgreSQL under load.

Each client is a cookie jar of its own with an X-Forwarded-For address of its own (the server
trusts it from loopback with --trust-proxy), so the per-address limits are tried apart from the
rest."""
import gzip
import http.client
import http.cookiejar
import json
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

from pg_cluster import Cluster, can_run_postgres

SERVER = sys.argv[1] if len(sys.argv) > 1 else "build/tastopisarz-serwer"
POSTGRES = "--postgresql" in sys.argv[2:]
PASSWORD = "tajne-haslo-1"


CLUSTER = None


class Records:
    """Where a server of the test keeps its records: a data folder, and with --postgresql a
    database of the test's cluster. sql runs a statement on the accounts."""

    def __init__(self, folder, postgres=None):
        self.data = os.path.join(folder, "dane")
        self.database = CLUSTER.new_database() if (POSTGRES if postgres is None else postgres) else None

    def options(self):
        return ["--database", CLUSTER.url(self.database)] if self.database else ["--data", self.data]

    def sql(self, statement):
        if self.database:
            return [tuple(row) for row in CLUSTER.psql(self.database, statement)]
        with sqlite3.connect(os.path.join(self.data, "serwer.sqlite")) as db:
            return [tuple(str(v) for v in row) for row in db.execute(statement)]


def run(uid, lesson=3, **changes):
    r = {"uid": uid, "at": int(time.time()) - 60, "lesson": lesson, "mode": 1, "characters": 120, "errors": 2,
         "hundredths": 6000, "speed": 24, "precision": 98, "grade": "dobra", "polish": 0,
         "keyStats": [{"key": 30, "mods": 0, "presses": 12, "errors": 1, "ms": 2400}],
         "wrong": [{"key": 30, "mods": 0, "pressedKey": 31, "pressedMods": 0, "count": 1}]}
    r.update(changes)
    return r


class Server:
    def __init__(self, records, page, *extra):
        self.records, self.page, self.extra = records, page, extra
        self.start()

    def start(self):
        self.process = subprocess.Popen(
            [SERVER, "--listen", "127.0.0.1:0", "--page", self.page, *self.records.options(), "--trust-proxy",
             "--rate-per-address", "40", *self.extra], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        assert "listening on 127.0.0.1:" in line, line
        self.port = int(line.split("127.0.0.1:")[1].split(",")[0])

    def stop(self, how=signal.SIGTERM):
        self.process.send_signal(how)
        self.process.wait(10)
        self.process.stdout.close()
        return self.process.returncode


class Client:
    count = 0

    def __init__(self, server):
        Client.count += 1
        self.server = server
        self.address = "10.1.%d.%d" % (Client.count // 250, Client.count % 250 + 1)
        self.jar = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.jar))

    def call(self, method, path, body=None, raw=None, headers=None):
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        h = {"X-Forwarded-For": self.address}
        if data is not None:
            h["Content-Type"] = "application/json"
        h.update(headers or {})
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.server.port, path), data, h, method=method)
        try:
            with self.opener.open(request, timeout=10) as answer:
                return answer.status, answer.read(), answer.headers
        except urllib.error.HTTPError as e:
            return e.code, e.read(), e.headers

    def json(self, method, path, body=None, **kw):
        status, content, _ = self.call(method, path, body, **kw)
        return status, json.loads(content) if content else None

    def cookie(self):
        return [c for c in self.jar][0]


def add_teacher(records, name, text):
    return subprocess.run([SERVER, *records.options(), "dodaj-nauczyciela", name], input=text, text=True,
                          capture_output=True, timeout=30)


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tasto-server-")
        cls.records = Records(cls.folder.name)
        cls.page = os.path.join(cls.folder.name, "strona")
        os.mkdir(cls.page)
        with open(os.path.join(cls.page, "index.html"), "w") as f:
            f.write("<!doctype html><title>strona</title>" + "x" * 2000)
        with open(os.path.join(cls.page, "page.js"), "w") as f:
            f.write("console.log('strona');\n")
        with open(os.path.join(cls.page, "page.js.gz"), "wb") as f:
            f.write(gzip.compress(b"console.log('strona');\n"))
        with open(os.path.join(cls.page, "m.wasm"), "wb") as f:
            f.write(b"\0asm\1\0\0\0")
        for name in ("Ala", "Ola"):
            done = add_teacher(cls.records, name, PASSWORD + "\n" + PASSWORD + "\n")
            assert done.returncode == 0, done.stderr
        cls.server = Server(cls.records, cls.page)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.folder.cleanup()

    def teacher(self, name="Ala"):
        t = Client(self.server)
        status, body = t.json("POST", "/api/nauczyciel/logowanie", {"name": name, "password": PASSWORD})
        self.assertEqual(status, 200, body)
        return t

    def new_class(self, teacher, name="3a"):
        status, body = teacher.json("POST", "/api/klasy", {"name": name})
        self.assertEqual(status, 201, body)
        return body

    def learner(self, code, name, pin="1234"):
        l = Client(self.server)
        status, body = l.json("POST", "/api/dolacz", {"code": code, "name": name, "pin": pin})
        self.assertIn(status, (200, 201), body)
        return l

    def uids(self, client, path="/api/przebiegi"):
        status, body = client.json("GET", path)
        self.assertEqual(status, 200, body)
        return [r["uid"] for r in body["runs"]]

    def test_teacher_command_line(self):
        # The two entries differ, or the password is short: nothing is added.
        for text in (PASSWORD + "\ninne-haslo\n", "krotkie\nkrotkie\n", PASSWORD + "\n"):
            done = add_teacher(self.records, "Ewa", text)
            self.assertEqual(done.returncode, 1, done.stderr)
        status, _ = Client(self.server).json("POST", "/api/nauczyciel/logowanie", {"name": "Ewa", "password": PASSWORD})
        self.assertEqual(status, 403)
        self.assertEqual(add_teacher(self.records, "Ala", PASSWORD + "\n" + PASSWORD + "\n").returncode, 1)
        # Options come before the subcommand.
        done = subprocess.run([SERVER, "dodaj-nauczyciela", "Ewa", *self.records.options()], input="", text=True,
                              capture_output=True)
        self.assertNotEqual(done.returncode, 0)
        hashes = [h for (h,) in self.records.sql("SELECT hash FROM teachers")]
        if not POSTGRES:
            with sqlite3.connect(os.path.join(self.records.data, "serwer.sqlite")) as db:
                self.assertEqual(db.execute("PRAGMA journal_mode").fetchone()[0], "wal")
        self.assertEqual(len(hashes), 2)
        self.assertTrue(all(h.startswith("$argon2id$") for h in hashes), hashes)

    def test_a_class_joins_and_sends_runs(self):
        t = self.teacher()
        klass = self.new_class(t)
        self.assertRegex(klass["code"], "^[A-Z2-9]{8}$")
        cookie = t.cookie()
        self.assertTrue(cookie.has_nonstandard_attr("HttpOnly"))
        status, raw, headers = t.call("GET", "/api/ja")
        self.assertEqual(json.loads(raw)["role"], "teacher")

        # Typed as a learner would: lower case, with a dash.
        code = klass["code"][:4].lower() + "-" + klass["code"][4:]
        l = Client(self.server)
        status, body, headers = l.call("POST", "/api/dolacz", {"code": code, "name": " Zosia Łęcka ", "pin": "0042"})
        self.assertEqual(status, 201, body)
        self.assertIn("SameSite=Strict", headers["Set-Cookie"])
        self.assertIn("HttpOnly", headers["Set-Cookie"])
        status, body = l.json("POST", "/api/przebiegi", {"runs": [run("u-1"), run("u-2", lesson=5)]})
        self.assertEqual((status, body["added"]), (200, 2), body)
        # A resend (the page's queue after a lost answer) adds nothing.
        status, body = l.json("POST", "/api/przebiegi", {"runs": [run("u-2", lesson=5), run("u-3")]})
        self.assertEqual((status, body["added"], body["received"]), (200, 1, 2))
        self.assertEqual(sorted(self.uids(l)), ["u-1", "u-2", "u-3"])

        # Back from another computer: the same name and PIN are the same learner.
        again = self.learner(klass["code"], "Zosia Łęcka", "0042")
        self.assertEqual(sorted(self.uids(again)), ["u-1", "u-2", "u-3"])

        status, body = t.json("GET", "/api/klasy/%d/uczniowie" % klass["id"])
        self.assertEqual([x["name"] for x in body["learners"]], ["Zosia Łęcka"])
        lid = body["learners"][0]["id"]
        runs = self.uids(t, "/api/klasy/%d/uczniowie/%d/przebiegi" % (klass["id"], lid))
        self.assertEqual(sorted(runs), ["u-1", "u-2", "u-3"])
        status, body = t.json("GET", "/api/klasy")
        self.assertIn(klass["code"], [c["code"] for c in body["classes"]])

        # Logged out, the token is gone on the server too.
        token = l.cookie().value
        self.assertEqual(l.json("POST", "/api/wyloguj", {})[0], 200)
        forged = Client(self.server)
        status, _ = forged.json("GET", "/api/przebiegi", headers={"Cookie": "tasto_sesja=" + token})
        self.assertEqual(status, 401)

    def test_refusals_change_nothing(self):
        ala, ola = self.teacher("Ala"), self.teacher("Ola")
        klass = self.new_class(ala, "4b")
        other = self.new_class(ola, "4c")
        a = self.learner(klass["code"], "Adam")
        b = self.learner(klass["code"], "Basia")
        self.assertEqual(a.json("POST", "/api/przebiegi", {"runs": [run("a-1")]})[0], 200)
        _, body = ala.json("GET", "/api/klasy/%d/uczniowie" % klass["id"])
        adam = [x["id"] for x in body["learners"] if x["name"] == "Adam"][0]
        runs_of_adam = "/api/klasy/%d/uczniowie/%d/przebiegi" % (klass["id"], adam)

        cases = [
            # a learner reading another's runs, or a class's list
            (b, "GET", runs_of_adam, None, 403),
            (b, "GET", "/api/klasy/%d/uczniowie" % klass["id"], None, 403),
            (b, "POST", "/api/klasy", {"name": "moja"}, 403),
            # a teacher another's class, or a learner of another class through her own
            (ola, "GET", runs_of_adam, None, 403),
            (ola, "GET", "/api/klasy/%d/uczniowie" % klass["id"], None, 403),
            (ola, "GET", "/api/klasy/%d/uczniowie/%d/przebiegi" % (other["id"], adam), None, 404),
            (ala, "GET", "/api/klasy/999/uczniowie", None, 404),
            # a teacher sending runs
            (ala, "POST", "/api/przebiegi", {"runs": [run("t-1")]}, 403),
            # out of range, malformed, too many
            (a, "POST", "/api/przebiegi", {"runs": [run("r-1", lesson=36)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-2", lesson=0)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-3", speed=256)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-4", precision=101)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-5", at=int(time.time()) + 3 * 86400)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-6 <script>")]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [{k: v for k, v in run("x").items() if k != "uid"}]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-7", keyStats=[{"key": 300, "mods": 0, "presses": 1,
                                                                          "errors": 0, "ms": 1}])]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": [run("r-8-%d" % i) for i in range(65)]}, 400),
            (a, "POST", "/api/przebiegi", {"runs": []}, 400),
            (a, "POST", "/api/przebiegi", {"runs": "nie"}, 400),
            (a, "POST", "/api/dolacz", {"code": "nie", "name": "X", "pin": "1234"}, 400),
            (a, "POST", "/api/dolacz", {"code": klass["code"], "name": "X", "pin": "12345"}, 400),
            (a, "POST", "/api/dolacz", {"code": klass["code"], "name": "X" * 41, "pin": "1234"}, 400),
            (a, "POST", "/api/dolacz", {"code": klass["code"], "name": "X\u0007", "pin": "1234"}, 400),
            (a, "POST", "/api/dolacz", {"code": "ZZZZZZZZ", "name": "X", "pin": "1234"}, 404),
            (a, "POST", "/api/klasy", {"name": ""}, 403),
            (ala, "POST", "/api/klasy", {"name": ""}, 400),
        ]
        for client, method, path, body, expected in cases:
            with self.subTest(path=path, body=str(body)[:80]):
                status, answer = client.json(method, path, body)
                self.assertEqual(status, expected, answer)
                self.assertTrue(answer["error"])
        # Not JSON, not an object, oversized.
        self.assertEqual(a.call("POST", "/api/przebiegi", raw=b"{\"runs\": [", headers={})[0], 400)
        self.assertEqual(a.call("POST", "/api/przebiegi", raw=b"runs", headers={"Content-Type": "text/plain"})[0], 415)
        big = {"runs": [run("big")], "pad": "x" * 300000}
        self.assertEqual(a.call("POST", "/api/przebiegi", big)[0], 413)
        # A wrong PIN for a name already in the class.
        self.assertEqual(Client(self.server).json("POST", "/api/dolacz",
                                                  {"code": klass["code"], "name": "Adam", "pin": "9999"})[0], 403)

        # A forged token, a made-up one, an expired one: no session.
        stranger = Client(self.server)
        for cookie in ("tasto_sesja=" + "0" * 64, "tasto_sesja=abc", "tasto_sesja=" + a.cookie().value[:-1] + ("1" if a.cookie().value.endswith("0") else "0")):
            self.assertEqual(stranger.json("GET", "/api/przebiegi", headers={"Cookie": cookie})[0], 401)
        self.assertEqual(stranger.json("POST", "/api/przebiegi", {"runs": [run("s-1")]})[0], 401)
        late = self.learner(klass["code"], "Celina")
        self.records.sql("UPDATE sessions SET expires = 1 WHERE subject = (SELECT id FROM learners WHERE name = 'Celina')")
        self.assertEqual(late.json("POST", "/api/przebiegi", {"runs": [run("c-1")]})[0], 401)

        self.assertEqual(self.uids(a), ["a-1"])
        self.assertEqual(self.uids(b), [])
        _, body = ola.json("GET", "/api/klasy")
        self.assertEqual([c["name"] for c in body["classes"]], ["4c"])

    def test_teacher_pages(self):
        t = self.teacher("Ala")
        klass = self.new_class(t, "7a")
        a = self.learner(klass["code"], "Jaś <b>")
        keys = [{"key": 30, "mods": 0, "presses": 40, "errors": 9, "ms": 9000},
                {"key": 31, "mods": 1, "presses": 30, "errors": 1, "ms": 6000}]
        wrong = [{"key": 31, "mods": 1, "pressedKey": 31, "pressedMods": 2, "count": 1}]
        self.assertEqual(a.json("POST", "/api/przebiegi", {"runs": [run("p-1", lesson=4, keyStats=keys, wrong=wrong)]})[0],
                         200)
        self.learner(klass["code"], "Kasia")  # joined, never practised
        # Logged in through the form, as a browser does.
        browser = Client(self.server)
        form = urllib.parse.urlencode({"name": "Ala", "password": PASSWORD}).encode()
        status, body, headers = browser.call("POST", "/nauczyciel/logowanie", raw=form,
                                             headers={"Content-Type": "application/x-www-form-urlencoded"})
        self.assertEqual(status, 200)  # followed the 303 to the class list
        self.assertIn(klass["code"], body.decode())
        status, body, headers = browser.call("GET", "/nauczyciel/klasa/%d" % klass["id"])
        page = body.decode()
        self.assertEqual(status, 200)
        self.assertNotIn("<script", page)
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
        self.assertIn("Jaś &lt;b&gt;", page)
        self.assertNotIn("Jaś <b>", page)
        self.assertIn("nie ćwiczył(a)", page)  # Kasia, this week
        self.assertIn("<svg", page)  # the class's heat map
        self.assertIn("Najsłabsze klawisze klasy", page)
        self.assertIn("Shift po złej stronie: 1 raz", page)
        lid = [x["id"] for x in t.json("GET", "/api/klasy/%d/uczniowie" % klass["id"])[1]["learners"]
               if x["name"] == "Kasia"][0]
        status, body, _ = browser.call("GET", "/nauczyciel/klasa/%d/uczen/%d" % (klass["id"], lid))
        self.assertEqual(status, 200)
        status, body, headers = browser.call("GET", "/nauczyciel/klasa/%d.csv" % klass["id"])
        self.assertEqual(headers["Content-Type"], "text/csv; charset=utf-8")
        rows = body.decode().splitlines()
        self.assertTrue(rows[0].startswith("uczen,przebiegi,ocena_1,predkosc_1"))
        self.assertTrue(rows[1].startswith("Jaś <b>,1,,,,,,,dobra,24,"), rows[1])

        # Someone else's pages: another teacher, a learner, no one; a form from another site.
        ola = self.teacher("Ola")
        for client, expected in ((ola, 403), (a, 403), (Client(self.server), 401)):
            for path in ("/nauczyciel/klasa/%d" % klass["id"], "/nauczyciel/klasa/%d.csv" % klass["id"],
                         "/nauczyciel/klasa/%d/uczen/%d" % (klass["id"], lid)):
                status, body, _ = client.call("GET", path)
                self.assertEqual(status, expected, path)
                self.assertNotIn(b"Kasia", body)
        status, _, _ = browser.call("POST", "/nauczyciel/klasy", raw=b"name=obca",
                                    headers={"Content-Type": "application/x-www-form-urlencoded",
                                             "Origin": "http://zla.example"})
        self.assertEqual(status, 403)
        self.assertNotIn("obca", [c["name"] for c in t.json("GET", "/api/klasy")[1]["classes"]])

    def test_wrong_password_many_times(self):
        guesser = Client(self.server)
        for _ in range(5):
            status, _ = guesser.json("POST", "/api/nauczyciel/logowanie", {"name": "Ola", "password": "zgaduje"})
            self.assertEqual(status, 403)
        # Locked now: the right password from anywhere gets no session.
        for client in (guesser, Client(self.server)):
            status, body, headers = client.call("POST", "/api/nauczyciel/logowanie",
                                                {"name": "Ola", "password": PASSWORD})
            self.assertEqual(status, 429, body)
            self.assertGreater(int(headers["Retry-After"]), 0)
            self.assertEqual(len(client.jar), 0)
        # Another teacher is not locked out by it.
        self.teacher("Ala")
        # Wrong PINs lock the learner's name in the same way.
        t = self.teacher("Ala")
        klass = self.new_class(t, "5a")
        self.learner(klass["code"], "Daria", "1111")
        for pin in ("0000", "0001", "0002", "0003", "0004"):
            self.assertEqual(Client(self.server).json("POST", "/api/dolacz", {"code": klass["code"], "name": "Daria",
                                                                              "pin": pin})[0], 403)
        self.assertEqual(Client(self.server).json("POST", "/api/dolacz", {"code": klass["code"], "name": "Daria",
                                                                          "pin": "1111"})[0], 429)

    def test_flood_from_one_address(self):
        flood, calm = Client(self.server), Client(self.server)
        statuses = []
        while 429 not in statuses and len(statuses) < 2000:
            statuses.append(flood.call("GET", "/api/ja")[0])
        self.assertIn(429, statuses)
        self.assertGreaterEqual(statuses.index(429), 60)  # the burst
        self.assertEqual(set(statuses[:60]), {401})
        self.assertEqual(calm.call("GET", "/api/ja")[0], 401)  # another address is not held back

    def test_many_open_connections(self):
        # Browsers keep their connections open between requests: 200 open at once are all
        # answered, none waits for another to close.
        connections = []
        try:
            for i in range(200):
                connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=3)
                connections.append(connection)
                connection.request("GET", "/index.html")
                answer = connection.getresponse()
                self.assertEqual((i, answer.status), (i, 200))
                answer.read()
        finally:
            for connection in connections:
                connection.close()

    def test_page_files(self):
        c = Client(self.server)
        status, body, headers = c.call("GET", "/")
        self.assertEqual((status, headers["Content-Type"]), (200, "text/html; charset=utf-8"))
        self.assertIn("no-cache", headers["Cache-Control"])
        self.assertIn(b"strona", body)
        tag = headers["ETag"]
        self.assertEqual(c.call("GET", "/index.html", headers={"If-None-Match": tag})[0], 304)
        # The pre-compressed file as it is, to a browser that takes gzip; the plain one otherwise.
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=10)
        connection.request("GET", "/page.js", headers={"Accept-Encoding": "gzip, br"})
        answer = connection.getresponse()
        self.assertEqual(answer.getheader("Content-Encoding"), "gzip")
        self.assertEqual(answer.getheader("Content-Type"), "text/javascript; charset=utf-8")
        self.assertEqual(gzip.decompress(answer.read()), b"console.log('strona');\n")
        connection.request("GET", "/page.js")
        answer = connection.getresponse()
        self.assertIsNone(answer.getheader("Content-Encoding"))
        self.assertEqual(answer.read(), b"console.log('strona');\n")
        connection.request("GET", "/m.wasm")
        self.assertEqual(connection.getresponse().getheader("Content-Type"), "application/wasm")
        connection.close()
        for path in ("/../dane/serwer.sqlite", "/%2e%2e/dane/serwer.sqlite", "/.hidden", "/nic.js", "/api/nic"):
            self.assertEqual(c.call("GET", path)[0], 404, path)


class KillTest(unittest.TestCase):
    def test_kill_under_load_loses_no_accepted_run(self):
        with tempfile.TemporaryDirectory(prefix="tasto-server-kill-") as folder:
            records, page = Records(folder), os.path.join(folder, "strona")
            os.mkdir(page)
            open(os.path.join(page, "index.html"), "w").close()
            assert add_teacher(records, "Ala", PASSWORD + "\n" + PASSWORD + "\n").returncode == 0
            server = Server(records, page)
            t = Client(server)
            t.json("POST", "/api/nauczyciel/logowanie", {"name": "Ala", "password": PASSWORD})
            code = t.json("POST", "/api/klasy", {"name": "6a"})[1]["code"]
            learners = []
            for i in range(12):
                l = Client(server)
                assert l.json("POST", "/api/dolacz", {"code": code, "name": "U%d" % i, "pin": "1234"})[0] == 201
                learners.append(l)
            accepted = {i: set() for i in range(len(learners))}
            sent = {i: [] for i in range(len(learners))}
            stop = threading.Event()

            def send(i):
                n = 0
                while not stop.is_set() and n < 28:
                    uid = "k-%d-%d" % (i, n)
                    sent[i].append(uid)
                    try:
                        status, body = learners[i].json("POST", "/api/przebiegi", {"runs": [run(uid)]})
                    except (OSError, http.client.HTTPException):
                        return
                    if status == 200:
                        accepted[i].add(uid)
                    n += 1

            threads = [threading.Thread(target=send, args=(i,)) for i in range(len(learners))]
            for th in threads:
                th.start()
            # Killed while the uploads go on, once some have been answered.
            deadline = time.monotonic() + 10
            while sum(len(a) for a in accepted.values()) < 30 and time.monotonic() < deadline:
                time.sleep(0.02)
            server.stop(signal.SIGKILL)
            stop.set()
            for th in threads:
                th.join(15)
            self.assertGreater(sum(len(a) for a in accepted.values()), 20)
            server.start()
            for i, l in enumerate(learners):
                status, body = l.json("GET", "/api/przebiegi")
                self.assertEqual(status, 200)
                held = [r["uid"] for r in body["runs"]]
                self.assertEqual(len(held), len(set(held)))
                self.assertLessEqual(accepted[i], set(held))
                # The page resends all it has not seen answered: none doubles.
                pending = sent[i][-5:]
                for uid in pending:
                    self.assertEqual(l.json("POST", "/api/przebiegi", {"runs": [run(uid)]})[0], 200)
                held = [r["uid"] for r in l.json("GET", "/api/przebiegi")[1]["runs"]]
                self.assertEqual(len(held), len(set(held)))
                self.assertLessEqual(set(pending), set(held))
            server.stop()


@unittest.skipUnless(POSTGRES, "PostgreSQL only")
class PostgresTest(unittest.TestCase):
    def test_the_same_tables_as_on_sqlite(self):
        # A server on SQLite makes serwer.sqlite and a learner's history store; the database
        # holds the same tables with the same columns, the history's with the learner's id.
        with tempfile.TemporaryDirectory(prefix="tasto-server-schema-") as folder:
            sqlite_records, page = Records(folder, postgres=False), os.path.join(folder, "strona")
            os.mkdir(page)
            open(os.path.join(page, "index.html"), "w").close()
            records = Records(folder)
            for where in (sqlite_records, records):
                assert add_teacher(where, "Ala", PASSWORD + "\n" + PASSWORD + "\n").returncode == 0
            server = Server(sqlite_records, page)
            try:
                t = Client(server)
                t.json("POST", "/api/nauczyciel/logowanie", {"name": "Ala", "password": PASSWORD})
                code = t.json("POST", "/api/klasy", {"name": "1a"})[1]["code"]
                l = Client(server)
                l.json("POST", "/api/dolacz", {"code": code, "name": "Ula", "pin": "1234"})
                self.assertEqual(l.json("POST", "/api/przebiegi", {"runs": [run("s-1")]})[0], 200)
            finally:
                server.stop()
            on_sqlite = {}
            for name in ("serwer.sqlite", "uczniowie/1.sqlite"):
                with sqlite3.connect(os.path.join(sqlite_records.data, name)) as db:
                    for (table,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'"):
                        on_sqlite[table] = {c[1] for c in db.execute("PRAGMA table_info(%s)" % table)}
            on_postgres = {}
            for table, column in CLUSTER.psql(records.database, "SELECT table_name, column_name FROM "
                                              "information_schema.columns WHERE table_schema = 'public'"):
                on_postgres.setdefault(table, set()).add(column)
            on_postgres.pop("schema_versions")
            for table in ("runs", "key_totals", "wrong_totals"):
                on_postgres[table].discard("learner")
            self.assertEqual(on_sqlite, on_postgres)
            self.assertEqual(sorted(CLUSTER.psql(records.database, "SELECT part, version FROM schema_versions")),
                             [["historia", "2"], ["konta", "1"]])

    def test_servers_starting_at_once_and_databases_refused(self):
        # Four servers bring one fresh database's schema up at once: each adds its teacher.
        with tempfile.TemporaryDirectory(prefix="tasto-server-start-") as folder:
            records = Records(folder)
            adding = [subprocess.Popen([SERVER, *records.options(), "dodaj-nauczyciela", "N%d" % i],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True) for i in range(4)]
            for p in adding:
                out, err = p.communicate(PASSWORD + "\n" + PASSWORD + "\n", timeout=30)
                self.assertEqual(p.returncode, 0, err)
            self.assertEqual(sorted(records.sql("SELECT name FROM teachers")), [("N%d" % i,) for i in range(4)])
            newer = Records(folder)
            CLUSTER.psql(newer.database, "CREATE TABLE schema_versions(part TEXT PRIMARY KEY, version INTEGER NOT "
                                         "NULL); INSERT INTO schema_versions VALUES('konta', 9)")
            cases = [
                (newer.options(), 1, "schema version 9"),  # written by a newer server: left as it is
                (["--database", CLUSTER.url("nie_ma_takiej")], 1, "nie_ma_takiej"),
                (["--database", "postgresql:///x?host=" + folder], 1, folder),  # no server there
                (["--database", "/var/lib/baza"], 2, "postgresql://"),
            ]
            for options, code, said in cases:
                with self.subTest(options=options):
                    done = subprocess.run([SERVER, *options, "dodaj-nauczyciela", "X"], input="", text=True,
                                          capture_output=True, timeout=30)
                    self.assertEqual(done.returncode, code, done.stderr)
                    self.assertIn(said, done.stderr)
            self.assertEqual(CLUSTER.psql(newer.database, "SELECT version FROM schema_versions"), [["9"]])

    def test_the_first_line_shows_no_password(self):
        records = Records(tempfile.gettempdir())
        for url in ("postgresql://tasto:sekret-1@/%s?host=%s" % (records.database, CLUSTER.folder),
                    CLUSTER.url(records.database) + "&password=sekret-2"):
            with self.subTest(url=url), tempfile.TemporaryDirectory(prefix="tasto-server-line-") as page:
                open(os.path.join(page, "index.html"), "w").close()
                server = subprocess.Popen([SERVER, "--listen", "127.0.0.1:0", "--page", page, "--database", url],
                                          stdout=subprocess.PIPE, text=True)
                try:
                    line = server.stdout.readline()
                finally:
                    server.terminate()
                    server.wait(10)
                    server.stdout.close()
                self.assertIn("127.0.0.1:", line)
                self.assertIn(records.database, line)
                self.assertNotIn("sekret", line)

    def test_postgresql_stopped_and_started_under_load(self):
        # Learners keep typing while PostgreSQL goes away for a while and comes back. Each
        # sends its queue as the page does: a run leaves the queue on a 200, anything else is
        # sent again after the Retry-After (kept short here). While the database is down every
        # upload is answered 503, never 200; at the end every run is held once.
        with tempfile.TemporaryDirectory(prefix="tasto-server-restart-") as folder:
            records, page = Records(folder), os.path.join(folder, "strona")
            os.mkdir(page)
            open(os.path.join(page, "index.html"), "w").close()
            assert add_teacher(records, "Ala", PASSWORD + "\n" + PASSWORD + "\n").returncode == 0
            server = Server(records, page)
            try:
                self.restart_under_load(server, records)
            finally:
                server.stop()

    def restart_under_load(self, server, records):
        t = Client(server)
        t.json("POST", "/api/nauczyciel/logowanie", {"name": "Ala", "password": PASSWORD})
        code = t.json("POST", "/api/klasy", {"name": "8a"})[1]["code"]
        learners = []
        for i in range(10):
            l = Client(server)
            self.assertEqual(l.json("POST", "/api/dolacz", {"code": code, "name": "R%d" % i, "pin": "1234"})[0], 201)
            learners.append(l)
        typed = 24  # runs a learner types
        answers = []  # (begun, ended, status)
        accepted = [set() for _ in learners]
        lock = threading.Lock()
        give_up = time.monotonic() + 40

        def learner(i):
            l, queue, n = learners[i], [], 0
            while (n < typed or queue) and time.monotonic() < give_up:
                if n < typed:
                    queue.append(run("q-%d-%d" % (i, n)))
                    n += 1
                begun = time.monotonic()
                try:
                    status, body, headers = l.call("POST", "/api/przebiegi", {"runs": queue[:8]})
                except (OSError, http.client.HTTPException):
                    status, headers = None, {}
                with lock:
                    answers.append((begun, time.monotonic(), status))
                if status == 200:
                    accepted[i].update(r["uid"] for r in queue[:8])
                    del queue[:8]
                    time.sleep(0.05)
                elif status == 401:
                    l.json("POST", "/api/dolacz", {"code": code, "name": "R%d" % i, "pin": "1234"})
                else:
                    time.sleep(min(float(headers.get("Retry-After") or 1), 0.2))

        threads = [threading.Thread(target=learner, args=(i,)) for i in range(len(learners))]
        for th in threads:
            th.start()
        while sum(map(len, accepted)) < 40 and time.monotonic() < give_up:
            time.sleep(0.02)
        CLUSTER.stop("immediate")  # as a crash: acknowledged commits must come back from the log
        down = time.monotonic()
        time.sleep(1.5)
        up = time.monotonic()
        CLUSTER.start()
        for th in threads:
            th.join(45)
        while_down = [status for begun, ended, status in answers if begun > down and ended < up]
        print("\n  %d uploads, %d of them while PostgreSQL was down" % (len(answers), len(while_down)), file=sys.stderr)
        self.assertTrue(while_down)
        self.assertEqual(set(while_down), {503}, while_down)
        statuses = [status for _, _, status in answers]
        self.assertIn(200, [status for begun, _, status in answers if begun > up])  # back by itself
        self.assertEqual(set(statuses) - {200, 503, 429}, set(), statuses)
        for i, l in enumerate(learners):
            held = [r["uid"] for r in l.json("GET", "/api/przebiegi")[1]["runs"]]
            self.assertEqual(len(held), len(set(held)))
            self.assertEqual(set(held), {"q-%d-%d" % (i, n) for n in range(typed)})
        self.assertEqual(records.sql("SELECT count(*), count(DISTINCT (learner, uid)) FROM runs"),
                         [(str(typed * len(learners)), str(typed * len(learners)))])


if __name__ == "__main__":
    if POSTGRES:
        why_not = can_run_postgres()
        if why_not:
            print("server_test: SKIPPED: " + why_not)
            sys.exit(77)
        CLUSTER = Cluster()
    try:
        program = unittest.main(argv=[sys.argv[0]] + [a for a in sys.argv[2:] if a != "--postgresql"], verbosity=2,
                                exit=False)
    finally:
        if CLUSTER:
            CLUSTER.close()
    sys.exit(0 if program.result.wasSuccessful() else 1)
