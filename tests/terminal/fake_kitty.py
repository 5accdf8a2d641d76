"""A pseudo-terminal that answers as kitty does: the program runs on its slave side, the
keys go in as the kitty keyboard protocol's escape codes, and what the program writes is
read into an 80 x 25 (or other) grid of characters by a small screen model that knows the
sequences the terminal machine uses (cursor placement, reverse index, erase, colours, modes,
and kitty's DECCARA with every SGR attribute over the extent DECSACE chose: a rectangle, or
the stream of cells from the first to the last)."""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time

# Key names of the replay scripts -> (key code, final byte) of the protocol.
KEYS = {
    "Esc": (27, "u"), "Enter": (13, "u"), "Tab": (9, "u"), "Backspace": (127, "u"),
    "Space": (32, "u"), "LShift": (57441, "u"), "RShift": (57447, "u"),
    "LCtrl": (57442, "u"), "RCtrl": (57448, "u"), "LAlt": (57443, "u"), "RAlt": (57449, "u"),
    "Up": (1, "A"), "Down": (1, "B"), "Right": (1, "C"), "Left": (1, "D"),
    "Home": (1, "H"), "End": (1, "F"), "Ins": (2, "~"), "Del": (3, "~"),
    "PgUp": (5, "~"), "PgDn": (6, "~"), "F1": (1, "P"), "F2": (1, "Q"), "F3": (13, "~"),
    "F4": (1, "S"), "F5": (15, "~"), "F6": (17, "~"), "F7": (18, "~"), "F8": (19, "~"),
    "F9": (20, "~"), "F10": (21, "~"), "F11": (23, "~"), "F12": (24, "~"),
}
for c in "abcdefghijklmnopqrstuvwxyz0123456789-=[];',./`\\":
    KEYS[c] = (ord(c), "u")

MODIFIER_BITS = {"LShift": 1, "RShift": 1, "LAlt": 2, "RAlt": 2, "LCtrl": 4, "RCtrl": 4}


def key_sequence(name, action, modifiers=0):
    """The escape code kitty sends for a key event (action 1 press, 2 repeat, 3 release)."""
    code, final = KEYS[name]
    mods = 1 + modifiers
    if action == 1 and mods == 1:
        return "\x1b[%du" % code if final == "u" else ("\x1b[%d~" % code if final == "~" else "\x1b[" + final)
    return "\x1b[%d;%d:%d%s" % (code, mods, action, final)


# The terminal's line drawing set (designated with ESC ( 0 or ESC ) 0): the characters kitty
# shows in place of ASCII's.
LINE_DRAWING = dict(zip("+,-.0_`abcdefghijklmnopqrstuvwxyz{|}~",
                        "→←↑↓█\u00a0◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


class Screen:
    def __init__(self, columns, rows):
        self.resize(columns, rows)
        self.pending = b""
        # The sets designated as G0 and G1 (True: line drawing), and which one is shifted in.
        self.sets = [False, False]
        self.shifted = 0
        self.last = None  # the last character drawn, for REP
        self.pen = (37, 40, False)  # foreground, background, blink in force
        self.cursor_shown = True
        self.rectangle_extent = False  # DECSACE 2

    def resize(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.cells = [[" "] * columns for _ in range(rows)]
        self.pens = [[(37, 40, False)] * columns for _ in range(rows)]
        self.x = self.y = 0

    def feed(self, data):
        text = (self.pending + data)
        self.pending = b""
        # Keep an unfinished escape or UTF-8 sequence for the next read.
        cut = text.rfind(b"\x1b")
        if cut >= 0 and not re.match(rb"\x1b(\[[0-9;:?<>=$ *]*[@-~]|[()][0-9A-Za-z]|M)", text[cut:]):
            self.pending, text = text[cut:], text[:cut]
        s = text.decode("utf-8", errors="ignore")
        i = 0
        while i < len(s):
            m = re.match(r"\x1b([()])([0-9A-Za-z])", s[i:])
            if m:
                self.sets["()".index(m.group(1))] = m.group(2) == "0"
                i += m.end()
                continue
            if s.startswith("\x1bM", i):
                self.y = max(self.y - 1, 0)  # RI (never used on the first row: it would scroll)
                i += 2
                continue
            m = re.match(r"\x1b\[([0-9;:?<>=$ *]*)([@-~])", s[i:])
            if m:
                params, final = m.group(1), m.group(2)
                plain = not params or params[0] in "0123456789;"
                n = int(params) if params.isdigit() else 1
                if final == "H" and plain:
                    parts = [int(p) if p else 1 for p in (params.split(";") + ["", ""])[:2]]
                    self.y, self.x = parts[0] - 1, parts[1] - 1
                elif final == "G" and plain:
                    self.x = n - 1
                elif final == "d" and plain:
                    self.y = n - 1
                elif final == "C" and plain:
                    self.x = min(self.x + n, self.columns - 1)
                elif final == "D" and plain:
                    self.x = max(self.x - n, 0)
                elif final == "A" and plain:
                    self.y = max(self.y - n, 0)
                elif final == "B" and plain:
                    self.y = min(self.y + n, self.rows - 1)
                elif final == "b" and plain and self.last is not None:
                    for _ in range(n):
                        self.put(self.last)
                elif final == "J" and params == "2":
                    self.cells = [[" "] * self.columns for _ in range(self.rows)]
                    self.pens = [[self.pen] * self.columns for _ in range(self.rows)]
                elif final == "m" and plain:
                    self.sgr([int(p) if p else 0 for p in params.split(";")])
                elif final in "hl" and params == "?25":
                    self.cursor_shown = final == "h"
                elif final == "x" and params.endswith("*") and re.fullmatch(r"[0-9]*\*", params):
                    self.rectangle_extent = params == "2*"
                elif final == "r" and params.endswith("$") and re.fullmatch(r"[0-9;]*\$", params):
                    self.change_attributes([int(p) if p else 0 for p in params[:-1].split(";")])
                i += m.end()
                continue
            c = s[i]
            i += 1
            if c == "\r":
                self.x = 0
            elif c == "\n":
                self.y = min(self.y + 1, self.rows - 1)
            elif c == "\b":
                self.x = max(self.x - 1, 0)
            elif c in "\x0e\x0f":
                self.shifted = 1 if c == "\x0e" else 0
            elif c >= " ":
                if self.sets[self.shifted]:
                    c = LINE_DRAWING.get(c, c)
                self.put(c)

    def sgr(self, numbers):
        fg, bg, blink = self.pen
        for n in numbers:
            if n == 0:
                fg, bg, blink = 37, 40, False
            elif 30 <= n <= 37 or 90 <= n <= 97:
                fg = n
            elif 40 <= n <= 47:
                bg = n
            elif n in (5, 25):
                blink = n == 5
        self.pen = (fg, bg, blink)

    def change_attributes(self, numbers):
        """DECCARA: top, left, bottom, right (0 or left out: the screen's edge), then SGR
        attributes applied to each cell's own."""
        numbers += [0] * (5 - len(numbers))
        top, left = max(numbers[0], 1), max(numbers[1], 1)
        bottom = min(numbers[2] or self.rows, self.rows)
        right = min(numbers[3] or self.columns, self.columns)
        if top > bottom or (self.rectangle_extent and left > right):
            return
        saved = self.pen
        for y in range(top - 1, bottom):
            if self.rectangle_extent:
                first, last = left - 1, right - 1
            else:
                first = left - 1 if y == top - 1 else 0
                last = right - 1 if y == bottom - 1 else self.columns - 1
            for x in range(first, last + 1):
                self.pen = self.pens[y][x]
                self.sgr(numbers[4:])
                self.pens[y][x] = self.pen
        self.pen = saved

    def put(self, c):
        if 0 <= self.y < self.rows and 0 <= self.x < self.columns:
            self.cells[self.y][self.x] = c
            self.pens[self.y][self.x] = self.pen
        self.x = min(self.x + 1, self.columns - 1)
        self.last = c

    def row(self, n):
        return "".join(self.cells[n - 1])

    def text(self):
        return "\n".join("".join(r) for r in self.cells)


class FakeKitty:
    def __init__(self, argv, cwd, columns=80, rows=25, answer=True, env=None, answer_delay=0,
                 name="kitty(0.26.5)"):
        # answer_delay: seconds between the query and the answers (a slow terminal); name:
        # XTVERSION's answer (None: a terminal that does not know the query).
        self.answer = answer
        self.name = name
        self.answer_delay = answer_delay
        self.answer_due = None
        self.output = b""
        self.screen = Screen(columns, rows)
        pid, fd = pty.fork()
        if pid == 0:
            # The session leader stands for the shell: the program runs as a job of its own
            # in the foreground (so that it can be stopped; a session leader's group is
            # orphaned and ignores SIGTSTP), and its exit code is the leader's.
            try:
                os.chdir(cwd)
                e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
                e.update(env or {})
                e.setdefault("SDL_AUDIODRIVER", "dummy")
                job = os.fork()
                if job == 0:
                    os.setpgid(0, 0)
                    # The moment of the exec, for benchmarks (CLOCK_MONOTONIC, ns).
                    e["TASTO_EXEC_NS"] = str(time.monotonic_ns())
                    os.execve(argv[0], argv, e)
                os.setpgid(job, job)
                os.tcsetpgrp(0, job)
                _, status = os.waitpid(job, 0)
                os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
            finally:
                os._exit(127)
        self.leader, self.fd = pid, fd
        self.pid = None
        for _ in range(200):
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    children = f.read().split()
            except OSError:
                children = []
            if children:
                self.pid = int(children[0])
                break
            time.sleep(0.005)
        self.set_size(columns, rows, signal_it=False)
        self.exit_code = None

    def set_size(self, columns, rows, signal_it=True):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.screen.resize(columns, rows)
        if signal_it:
            os.kill(self.pid, signal.SIGWINCH)

    def pump(self, seconds=0.05):
        """Reads what the program writes for a while; answers its queries."""
        end = time.monotonic() + seconds
        while True:
            if self.answer_due is not None and time.monotonic() >= self.answer_due:
                self.answer_due = None
                os.write(self.fd, self.answers())
            left = end - time.monotonic()
            if left <= 0:
                break
            if self.answer_due is not None:
                left = min(left, max(0, self.answer_due - time.monotonic()))
            r, _, _ = select.select([self.fd], [], [], left)
            if not r:
                if self.answer_due is not None:
                    continue
                break
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                self.reap()
                break
            if not data:
                break
            self.output += data
            if self.answer and b"\x1b[?u" in data:
                if self.answer_delay:
                    self.answer_due = time.monotonic() + self.answer_delay
                else:
                    os.write(self.fd, self.answers())
            self.screen.feed(data)

    def answers(self):
        """What kitty answers to the start's queries, in their order."""
        name = b"\x1bP>|%s\x1b\\" % self.name.encode() if self.name else b""
        return name + b"\x1b[?0u\x1b[?62;22c"

    def send(self, text):
        os.write(self.fd, text.encode())

    def press_chord(self, chord, pace=0.02):
        parts = chord.split("+") if chord != "+" else ["+"]
        mods = 0
        for p in parts[:-1]:
            self.send(key_sequence(p, 1, mods))
            mods |= MODIFIER_BITS[p]
            self.pump(pace)
        self.send(key_sequence(parts[-1], 1, mods))
        self.pump(pace)
        self.send(key_sequence(parts[-1], 3, mods))
        self.pump(pace)
        for p in reversed(parts[:-1]):
            mods &= ~MODIFIER_BITS[p]
            self.send(key_sequence(p, 3, mods))
            self.pump(pace)

    def wait_for(self, condition, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return True
            self.pump(0.05)
            if self.reap() is not None:
                return condition()
        return condition()

    def exec_ns(self):
        """When the program's exec began (CLOCK_MONOTONIC, ns)."""
        with open("/proc/%d/environ" % self.pid, "rb") as f:
            for entry in f.read().split(b"\0"):
                if entry.startswith(b"TASTO_EXEC_NS="):
                    return int(entry.split(b"=", 1)[1])
        return None

    def stopped(self):
        try:
            with open("/proc/%d/stat" % self.pid) as f:
                return f.read().rsplit(")", 1)[1].split()[0] == "T"
        except OSError:
            return False

    def reap(self):
        if self.exit_code is None:
            pid, status = os.waitpid(self.leader, os.WNOHANG)
            if pid:
                self.exit_code = os.waitstatus_to_exitcode(status)
        return self.exit_code

    def wait_exit(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.reap() is None:
            self.pump(0.05)
        if self.exit_code is not None:
            # What it wrote just before it ended may still wait in the pseudo-terminal.
            self.pump(0.05)
        return self.exit_code

    def kill(self):
        if self.reap() is None:
            for pid in (self.pid, self.leader):
                try:
                    os.kill(pid, signal.SIGKILL)
                except (OSError, TypeError):
                    pass
            os.waitpid(self.leader, 0)
