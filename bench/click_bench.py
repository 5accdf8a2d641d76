#!/usr/bin/env python3
"""The click of a lesson key after the audio device has been closed, in the window and in the
terminal, through a real sound server: PulseAudio (Debian's pulseaudio and pulseaudio-utils),
started by the bench as the user with a null sink as its only device, the program's SDL on its
pulseaudio driver, and parec recording the sink's monitor, each block stamped on arrival
(CLOCK_MONOTONIC, as the program's keys are). For each edition:

  key -> frame          from the key (an XTest press in the window, its escape code written
                        to the terminal) to the window's drawing as the X server reports it
                        (bench/x_probe.cpp serve), or to the terminal's first bytes of the
                        answer
  key -> click          from the key to the click's first sample at the sink
  click - frame         the same against the frame
  click length          the time its samples sound (the lesson's click: 1 ms), and the
                        longest span from its first to its last sound sample
each as a median over the keys pressed cold (> 2 s after the last tone: the speaker has closed
the device, which the absence of SDL's audio thread confirms) and warm (within a second of
the previous click: the device still open); the difference cold - warm is what opening the
device again costs. Then the CPU time of the program from 10 to 30 s after its last key, as a
share of one core (the device closed, the sound server still there).

The lesson is Poziom I, lesson 1 (keys a s d f Space), its TAST.CFG with the error tone off,
so that a key the lesson does not ask for makes no sound; the bench presses them in turn until
one clicks. The sink's monitor shows a sample when the server has taken it from the program:
the fixed part of the server's latency is in both the cold and the warm figures alike.

  bench/click_bench.py [BUILD_DIR] [KEYS] [window] [terminal]
                        (default build/, 12 cold and 12 warm clicks, both editions)
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "terminal"))
import fake_kitty  # noqa: E402

RATE = 44100
TICKS = os.sysconf("SC_CLK_TCK")
X_KEYS = {"a": 38, "s": 39, "d": 40, "f": 41, "Space": 65, "Enter": 36}
CANDIDATES = ["a", "s", "d", "f", "Space"]
COLD_WAIT = 2.6  # the device closes 1.5 s after the last tone
SOUND = 500      # a sample beyond this is sound (the speaker's wave is +-6000)


class Capture:
    """The null sink's monitor, as parec gives it, with the monotonic time of each sample."""

    def __init__(self, env):
        self.samples = bytearray()
        self.stamps = []  # (index of the block's last sample + 1, arrival time in s)
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["parec", "-d", "bench.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1",
             "--latency-msec=2", "--process-time-msec=1"], stdout=subprocess.PIPE, env=env)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        fd = self.process.stdout.fileno()
        odd = b""
        while True:
            data = os.read(fd, 4096)
            now = time.monotonic()
            if not data:
                return
            data = odd + data
            whole = len(data) // 2 * 2
            odd = data[whole:]
            with self.lock:
                self.samples += data[:whole]
                self.stamps.append((len(self.samples) // 2, now))

    def time_of(self, index):
        """When sample index reached the sink: its block's arrival less the samples after it."""
        with self.lock:
            for end, at in self.stamps:
                if end > index:
                    return at - (end - 1 - index) / RATE
        return None

    def sound_after(self, since, limit):
        """The first burst of sound stamped after since (s): (start s, length ms), or None."""
        with self.lock:
            # From the last block that arrived before since: its samples may be later than it.
            start_index = 0
            for end, at in reversed(self.stamps):
                if at < since:
                    start_index = end
                    break
            start_index = max(start_index - 4096, 0)
            view = memoryview(bytes(self.samples[start_index * 2:])).cast("h")
        first = None
        for i in range(len(view)):
            if abs(view[i]) > SOUND:
                t = self.time_of(start_index + i)
                if t is not None and t >= since:
                    first = i
                    break
        if first is None:
            return None
        # The burst ends at 5 ms of silence.
        last, i, sounded = first, first, 0
        while i < len(view) and i - last < RATE // 200:
            if abs(view[i]) > SOUND:
                last = i
                sounded += 1
            i += 1
        if i - last < RATE // 200:
            return None  # still sounding, or not all of it arrived yet
        start = self.time_of(start_index + first)
        if start is None or start > limit:
            return None
        return start, (last - first + 1) / RATE * 1000, sounded / RATE * 1000

    def stop(self):
        self.process.terminate()
        self.process.wait()


def audio_threads(pid):
    """SDL's audio threads of the process (named SDLAudio...)."""
    count = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                count += f.read().startswith("SDLAudio")
        except OSError:
            pass
    return count


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def clicks(press, capture, pid, count):
    """Presses candidates until one clicks: count cold clicks, each followed by a warm one.
    press(name) returns (key time, frame time or None) in s. Returns the rows of each kind."""
    rows = {"cold": [], "warm": []}
    last_click = time.monotonic()
    candidate = 0
    tries = 0
    while len(rows["cold"]) < count or len(rows["warm"]) < count:
        tries += 1
        if tries > count * 40:
            print("  too many keys without a click; stopping", file=sys.stderr)
            break
        kind = "warm" if len(rows["warm"]) < len(rows["cold"]) else "cold"
        if kind == "cold":
            time.sleep(max(0.0, last_click + COLD_WAIT - time.monotonic()))
        open_threads = audio_threads(pid)
        key, frame = press(CANDIDATES[candidate % len(CANDIDATES)])
        candidate += 1
        # The click is due within a few tens of ms; the device may take longer to open.
        deadline = time.monotonic() + 0.6
        found = None
        while time.monotonic() < deadline and not found:
            time.sleep(0.02)
            found = capture.sound_after(key, key + 0.5)
        if not found:
            time.sleep(0.05)
            continue
        start, length, sounded = found
        if kind == "warm" and start - last_click > 1.2:
            last_click = start
            continue  # the device may have closed meanwhile: not a warm click
        rows[kind].append({"frame": None if frame is None else (frame - key) * 1000,
                           "click": (start - key) * 1000, "length": length, "sounded": sounded,
                           "threads": open_threads})
        last_click = start
        candidate = 0
        time.sleep(0.25 if kind == "cold" else 0.05)
    return rows


def summary(name, rows):
    def med(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else float("nan")

    figures = {}
    for kind in ("cold", "warm"):
        r = rows[kind]
        figures[kind] = {
            "frame": med([x["frame"] for x in r]),
            "click": med([x["click"] for x in r]),
            "after_frame": med([x["click"] - x["frame"] for x in r if x["frame"] is not None]),
            "length": med([x["sounded"] for x in r]),
            "lengths": (min(x["sounded"] for x in r), max(x["sounded"] for x in r)) if r else (0, 0),
            "span": max((x["length"] for x in r), default=0),
            "threads": max((x["threads"] for x in r), default=0),
            "clicks": [round(x["click"], 1) for x in r],
            "all_lengths": [round(x["sounded"], 2) for x in r],
        }
        f = figures[kind]
        print("%-9s %-4s  key -> frame %6.2f ms   key -> click %6.2f ms   click - frame %6.2f ms   "
              "click sounding %.2f ms (%.2f-%.2f, longest span %.2f)   audio threads at the key %d   (%d keys)"
              % (name, kind, f["frame"], f["click"], f["after_frame"], f["length"], f["lengths"][0],
                 f["lengths"][1], f["span"], f["threads"], len(r)))
    print("%-9s cold - warm: click %+.2f ms, frame %+.2f ms" % (
        name, figures["cold"]["click"] - figures["warm"]["click"], figures["cold"]["frame"] - figures["warm"]["frame"]))
    for kind in ("cold", "warm"):
        print("%-9s %-4s  key -> click each (ms): %s" % (name, kind, figures[kind]["clicks"]))
        print("%-9s %-4s  sounding each (ms):     %s" % (name, kind, figures[kind]["all_lengths"]))
    return figures


def idle_cpu(pid):
    """CPU share of one core from 10 to 30 s after the last key."""
    time.sleep(10)
    threads = audio_threads(pid)
    before = cpu_seconds(pid)
    time.sleep(20)
    return (cpu_seconds(pid) - before) / 20 * 100, threads


def program_folder(build, work, name):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    shutil.copy(os.path.join(build, "tastopisarz"), folder)
    for entry in os.listdir(build):
        if entry.startswith("TAST.L"):
            shutil.copy(os.path.join(build, entry), folder)
    script = os.path.join(work, "first-run.script")
    with open(script, "w") as f:
        f.write("press Del\npress 2\n")
    subprocess.run([os.path.join(build, "tastopisarz-replay"), folder, script], stdout=subprocess.DEVNULL,
                   check=True)
    config = os.path.join(folder, "TAST.CFG")
    with open(config, "rb") as f:
        text = f.read()
    assert b"DzwiekNaukaBlad=1" in text, "TAST.CFG has no DzwiekNaukaBlad=1"
    with open(config, "wb") as f:
        f.write(text.replace(b"DzwiekNaukaBlad=1", b"DzwiekNaukaBlad=0"))
    return folder


def bench_window(build, work, env, capture, count):
    if not shutil.which("Xvfb"):
        print("window: Xvfb is not installed; skipped")
        return None
    probe = os.path.join(work, "x_probe")
    subprocess.run([os.environ.get("CXX", "c++"), "-O2", "-std=c++20", "-o", probe,
                    os.path.join(HERE, "x_probe.cpp"), "-lX11", "-lXdamage", "-lXtst"], check=True)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = os.read(read_end, 16).decode().strip()
    os.close(read_end)
    env = dict(env, DISPLAY=":" + display)
    folder = program_folder(build, work, "window")
    started = subprocess.run([probe, "start", os.path.join(folder, "tastopisarz"), "--no-intro"], env=env,
                             capture_output=True, text=True, cwd=folder)
    lines = started.stdout.split()
    if len(lines) < 2:
        print("window: the program did not start: %s %s" % (started.stdout, started.stderr))
        xvfb.kill()
        return None
    pid = int(lines[1])
    server = subprocess.Popen([probe, "serve", str(pid)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, env=env)
    assert server.stdout.readline().strip() == "ready"

    def press(name):
        server.stdin.write("%d\n" % X_KEYS[name])
        server.stdin.flush()
        pressed, drawn = (float(v) / 1000 for v in server.stdout.readline().split())
        return pressed, drawn if drawn > 0 else None

    # The menu: Poziom I, its first item (lesson 1), its page, then the lesson.
    for name in ("Enter", "Enter"):
        press(name)
        time.sleep(0.4)
    press("Space")
    time.sleep(0.5)
    rows = clicks(press, capture, pid, count)
    figures = summary("window", rows)
    figures["idle"] = idle_cpu(pid)
    print("window    CPU 10-30 s after the last key %.3f %% of a core (audio threads then: %d)" % figures["idle"])
    server.stdin.close()
    server.wait()
    os.kill(pid, signal.SIGTERM)
    time.sleep(0.3)
    xvfb.kill()
    xvfb.wait()
    return figures


def bench_terminal(build, work, env, capture, count):
    folder = program_folder(build, work, "terminal")
    argv = [os.path.join(folder, "tastopisarz"), "--terminal", "--no-intro"]
    kitty = fake_kitty.FakeKitty(argv, folder, env={k: env[k] for k in ("SDL_AUDIODRIVER", "PULSE_SERVER",
                                                                       "XDG_RUNTIME_DIR", "HOME")})
    kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5)
    import select

    def settle(quiet):
        while True:
            r, _, _ = select.select([kitty.fd], [], [], quiet)
            if not r:
                return
            data = os.read(kitty.fd, 65536)
            kitty.output += data
            kitty.screen.feed(data)

    def press(name):
        settle(0.02)
        key = time.monotonic()
        os.write(kitty.fd, fake_kitty.key_sequence(name, 1).encode())
        r, _, _ = select.select([kitty.fd], [], [], 1.0)
        frame = time.monotonic() if r else None
        settle(0.03)
        os.write(kitty.fd, fake_kitty.key_sequence(name, 3).encode())
        return key, frame

    for name in ("Enter", "Enter", "Space"):
        press(name)
        time.sleep(0.4)
    settle(0.5)
    rows = clicks(press, capture, kitty.pid, count)
    figures = summary("terminal", rows)
    settle(0.1)
    figures["idle"] = idle_cpu(kitty.pid)
    print("terminal  CPU 10-30 s after the last key %.3f %% of a core (audio threads then: %d)" % figures["idle"])
    kitty.kill()
    return figures


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    editions = sys.argv[3:] or ["window", "terminal"]
    for tool in ("pulseaudio", "parec"):
        if not shutil.which(tool):
            print("%s is not installed (apt-get install pulseaudio pulseaudio-utils)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="click-bench-")
    runtime = os.path.join(work, "run")
    os.makedirs(runtime, mode=0o700)
    socket = os.path.join(work, "pulse.sock")
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime,
               PULSE_SERVER="unix:" + socket, SDL_AUDIODRIVER="pulseaudio")
    env.pop("DISPLAY", None)
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "-L", "module-null-sink sink_name=bench rate=%d channels=1 format=s16le" % RATE,
         "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % socket],
        env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "pulse.log"), "w"))
    try:
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.05)
        else:
            print("the sound server did not start: see %s/pulse.log" % work)
            return 1
        capture = Capture(env)
        time.sleep(0.5)
        print("PulseAudio %s, null sink at %d Hz mono; SDL_AUDIODRIVER=pulseaudio" % (
            subprocess.run(["pulseaudio", "--version"], capture_output=True, text=True).stdout.split()[-1], RATE))
        if "window" in editions:
            bench_window(build, work, env, capture, count)
        if "terminal" in editions:
            bench_terminal(build, work, env, capture, count)
        capture.stop()
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
