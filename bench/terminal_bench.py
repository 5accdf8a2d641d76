#!/usr/bin/env python3
"""The terminal edition's figures on a pseudo-terminal that answers as kitty does, side by
side with gtypist (another typing tutor in the terminal) when it is installed:

  start to first frame   from the fork to the whole first screen on the terminal (median)
  peak memory            VmHWM once the menu is up and keys have been pressed
  key to frame           a key's escape code written to the terminal until the program's
                         answer to it (the changed cells) has arrived (median and 95th)
  CPU while waiting      user + system time over 5 s at the menu, as a share of one core
and in a lesson (ours: Poziom II lesson 22, its drill read off the screen and each key typed
right: the click's 1 ms, the lit key moved on the keyboard picture, the arrow moved on;
gtypist: a drill of the home keys, typed right):
  key to last byte       a key's escape code written until the last byte of the program's
                         answer to it (the bytes that follow within QUIET ms), median and 95th
  bytes, pieces          the answer's bytes, and the reads it arrived in (median); ours also
                         in a terminal that does not say it is kitty (no answer to XTVERSION:
                         the standard sequences alone)
  RSS in the lesson      VmRSS after the keys (ours: with the click sounding through ALSA's
                         library, its default device ALSA's null device; with
                         TERMINAL_BENCH_ALSA=system the machine's own ALSA configuration)
  CPU 10-30 s after      user + system time from 10 to 30 s after the last key, share of a core
each printed beside gtypist's with the ratio ours / gtypist and the target. The lesson keys go
to the programs in turn, so that all meet the same load. Floors are printed under our
lesson figures, with the ratio ours / floor:
  key to last byte       the click's 1 ms (which must never be shorter) plus gtypist's median
                         key to last byte in the same run: a terminal program's whole round
                         trip for a key on this machine; and the median of a program that
                         does nothing but sleep 1 ms and write 150 bytes for each key
                         (bench/pty_echo.cpp, tasto-bench-pty-echo), its keys in turn with
                         ours and gtypist's
  bytes                  the median over our answers of the fewest bytes any encoding of the
                         cells each one changed could take, with the standard sequences alone
                         and with kitty's extensions too (bench/terminal_floor.py says under
                         which assumptions)
  RSS in the lesson      a program that does nothing but play a click through ALSA's default
                         device, in the same ALSA configuration as ours (bench/alsa_floor.cpp,
                         tasto-bench-alsa-floor): what the library and its plugins take

  bench/terminal_bench.py [BUILD_DIR]      (default build/; not part of the tests)
gtypist gets its keys in the terminal's legacy encoding (it does not speak the protocol)."""
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
import fake_kitty  # noqa: E402
import terminal_floor  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
# The lesson keys timed: all but the last of a 40-character drill line (the last would end
# the run and show the results).
LESSON_KEYS = 39


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def settle(kitty, quiet=0.05, limit=5.0):
    """Reads until the program has written nothing for `quiet` seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        before = len(kitty.output)
        kitty.pump(quiet)
        if len(kitty.output) == before:
            return


def first_frame_ms(argv, cwd, ready, answer=True, runs=11, env=None):
    times = []
    for _ in range(runs):
        kitty = fake_kitty.FakeKitty(argv, cwd, answer=answer, env=env)
        # From the program's exec (stamped by the test terminal) to the frame's arrival.
        started = None
        while started is None:
            started = kitty.exec_ns()
        while not ready(kitty) and kitty.reap() is None:
            kitty.pump(0.0005)
            if time.monotonic_ns() - started > 5e9:
                break
        times.append((time.monotonic_ns() - started) / 1e6)
        kitty.kill()
    return statistics.median(times)


def key_latencies(kitty, presses):
    """Writes each key and waits for the first bytes of the answer."""
    import select
    samples = []
    for press in presses:
        settle(kitty, 0.02)
        started = time.perf_counter()
        os.write(kitty.fd, press.encode())
        r, _, _ = select.select([kitty.fd], [], [], 1.0)
        if r:
            samples.append((time.perf_counter() - started) * 1000)
            kitty.output += os.read(kitty.fd, 65536)
    samples.sort()
    return statistics.median(samples), samples[int(len(samples) * 0.95) - 1], len(samples)


QUIET = 0.01


def screen_state(screen):
    """What the model terminal shows, for terminal_floor.lower_bound."""
    return {"cells": [row[:] for row in screen.cells], "pens": [row[:] for row in screen.pens],
            "x": screen.x, "y": screen.y, "pen": screen.pen, "shifted": screen.sets[screen.shifted],
            "cursor_shown": screen.cursor_shown}


def lesson_answer(kitty, press, release):
    """Writes a key (its press, then its release after the answer) and times its answer:
    every byte that comes without a pause of QUIET seconds. Returns the key-to-last-byte time
    in ms (None without an answer), the answer's bytes, the reads it came in and the screen
    before and after it."""
    settle(kitty, 0.05)
    before = screen_state(kitty.screen)
    started = time.perf_counter()
    os.write(kitty.fd, press.encode())
    last, size, reads = None, 0, 0
    limit = started + 1.0
    while time.perf_counter() < limit:
        wait = QUIET if last is not None else limit - time.perf_counter()
        r, _, _ = select.select([kitty.fd], [], [], max(wait, 0))
        if not r:
            if last is not None:
                break
            continue
        data = os.read(kitty.fd, 65536)
        last = time.perf_counter()
        size += len(data)
        reads += 1
        kitty.output += data
        kitty.screen.feed(data)
    answer = ((last - started) * 1000 if last is not None else None, size, reads, before,
              screen_state(kitty.screen))
    if release:
        os.write(kitty.fd, release.encode())
    return answer


def vm_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def lesson_report(name, answers, rss_kb, cpu, floor=False):
    answers = [a for a in answers if a[0] is not None]
    times = sorted(a[0] for a in answers)
    figures = {"last": statistics.median(times), "p95": times[int(len(times) * 0.95) - 1],
               "bytes": statistics.median(a[1] for a in answers),
               "pieces": statistics.median(a[2] for a in answers), "rss": rss_kb / 1024, "cpu": cpu}
    if floor:
        figures["floor bytes"] = statistics.median(terminal_floor.lower_bound(a[3], a[4]) for a in answers)
        figures["floor kitty bytes"] = statistics.median(
            terminal_floor.lower_bound(a[3], a[4], kitty=True) for a in answers)
    print("%-22s lesson key to last byte median %.3f ms (95th %.3f, %d keys)   bytes %d   reads %d   "
          "RSS %.2f MiB   CPU 10-30 s after %.3f %%" % (name, figures["last"], figures["p95"], len(times),
                                                       figures["bytes"], figures["pieces"], figures["rss"], cpu))
    return figures


def idle_cpu(pid, seconds=5.0):
    before = cpu_seconds(pid)
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / seconds * 100


def report(name, frame, peak, median, p95, count, cpu):
    print("%-22s first frame %6.1f ms   peak RSS %6.2f MiB   key to frame median %.3f ms "
          "(95th %.3f, %d keys)   CPU waiting %.2f %%" % (name, frame, peak / 1024, median, p95, count, cpu))
    return {"frame": frame, "peak": peak / 1024, "menu key": median, "waiting": cpu}


# The table's rows: (key, what, unit, target for ours or None). The floor rows are ours alone:
# what no program could go under in the same run (see main).
ROWS = [("frame", "start to first frame", "ms", 8), ("menu key", "menu key to frame, median", "ms", None),
        ("last", "lesson key to last byte, median", "ms", 1.2),
        ("floor last", "  floor: 1 ms click + gtypist's answer", "ms", None),
        ("floor echo", "  floor: sleep 1 ms, write (pty_echo)", "ms", None),
        ("p95", "lesson key to last byte, 95th", "ms", None),
        ("bytes", "bytes per lesson key, median", "B", 120),
        ("floor kitty bytes", "  floor: fewest, kitty's extensions too", "B", None),
        ("plain bytes", "  the same, a terminal not kitty", "B", None),
        ("floor bytes", "  floor: fewest, standard sequences", "B", None),
        ("pieces", "reads per lesson key, median", "", 2),
        ("rss", "RSS in the lesson", "MiB", 6),
        ("floor rss", "  floor: a click through ALSA alone", "MiB", None), ("cpu", "CPU 10-30 s after the last key", "%", None)]


def table(ours, peer):
    print("%-40s %10s %10s %8s %8s" % ("", "ours", "gtypist", "ratio", "target"))
    for key, what, unit, target in ROWS:
        mine = ours.get(key)
        if mine is None:
            continue
        theirs = peer.get(key) if peer and not key.startswith("floor") and key != "plain bytes" else None
        ratio = "%.2f" % (mine / theirs) if theirs else "-"
        if key == "floor bytes":
            ratio = "%.2f" % (ours["plain bytes"] / mine)  # ours, not in kitty / the floor
        elif key.startswith("floor"):
            measured = {"floor echo": "last", "floor rss": "rss"}.get(key, key.split()[-1])
            ratio = "%.2f" % (ours[measured] / mine)  # ours / the floor
        print("%-40s %10s %10s %8s %8s" % (
            what + (" (%s)" % unit if unit else ""), "%.3f" % mine, "%.3f" % theirs if theirs is not None else "-",
            ratio, "<= %g" % target if target is not None else ""))


def start_tastopisarz(build, work, terminal="kitty(0.26.5)"):
    """The menu's figures, then the program in lesson 22 with the keys that type its drill;
    terminal: what the terminal answers to XTVERSION (None: nothing, and no menu figures)."""
    folder = os.path.join(work, "program" if terminal else "program-plain")
    os.makedirs(folder)
    shutil.copy(os.path.join(build, "tastopisarz"), folder)
    for name in os.listdir(build):
        if name.startswith("TAST."):
            shutil.copy(os.path.join(build, name), folder)
    script = os.path.join(work, "first-run.script")
    with open(script, "w") as f:
        f.write("press Del\npress 2\n")
    subprocess.run([os.path.join(build, "tastopisarz-replay"), folder, script], stdout=subprocess.DEVNULL,
                   check=True)
    argv = [os.path.join(folder, "tastopisarz"), "--terminal", "--no-intro"]
    # The first frame is whole when the cursor has been put at its place after the last row.
    if terminal:
        frame = first_frame_ms(argv, folder, lambda k: "Poziom III" in k.screen.row(1) and
                               "Enter - wykonaj" in k.screen.row(25))
    # The click through ALSA's library as on a machine whose sound system is ALSA's alone,
    # its default device one that plays nowhere (the machine may have no sound card).
    kitty = fake_kitty.FakeKitty(argv, folder, env={"SDL_AUDIODRIVER": "", **alsa_environment(work)},
                                 name=terminal)
    kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5)
    settle(kitty, 0.3)
    menu = None
    # Right and Left move along the menu bar, each press a changed frame; releases change
    # nothing and go in with the next press.
    right, left = fake_kitty.key_sequence("Right", 1), fake_kitty.key_sequence("Left", 1)
    right_up, left_up = fake_kitty.key_sequence("Right", 3), fake_kitty.key_sequence("Left", 3)
    presses = []
    for i in range(100):
        presses.append((left_up if i % 2 else right_up) * (i > 0) + (right if i % 2 == 0 else left))
    if terminal:
        median, p95, count = key_latencies(kitty, presses)
        settle(kitty, 0.5)
        cpu = idle_cpu(kitty.pid)
        menu = report("tastopisarz", frame, peak_kb(kitty.pid), median, p95, count, cpu)
    # Into Poziom II, lesson 22: a drill shown as text (row 17, a character in every second
    # column) under an arrow, the key to press lit on the keyboard picture. Each key is the
    # right one: the click (1 ms), the keys' cells, the arrow moved on.
    for chord in ("Right", "Enter", "Enter", "Space"):
        kitty.press_chord(chord)
        settle(kitty, 0.3)
    settle(kitty, 1.0)
    drill = kitty.screen.row(17)
    glyph_keys = {" ": "Space", "\u2190": "Backspace", "\u25c4": "Enter"}
    keys = [glyph_keys.get(drill[2 * i], drill[2 * i]) for i in range(LESSON_KEYS)]
    unknown = [k for k in keys if k not in fake_kitty.KEYS]
    if unknown:
        sys.exit("cannot type %r of the drill %r" % (unknown, drill))
    return menu, kitty, [(fake_kitty.key_sequence(k, 1), fake_kitty.key_sequence(k, 3)) for k in keys]


def alsa_environment(work):
    """ALSA's configuration for the click: a default device that plays nowhere, as on a machine
    whose sound system is ALSA's alone (the machine may have no sound card); with
    TERMINAL_BENCH_ALSA=system the machine's own (a sound server's plugin, if it has one)."""
    if os.environ.get("TERMINAL_BENCH_ALSA") == "system":
        return {}
    alsa_config = os.path.join(work, "asound.conf")
    with open(alsa_config, "w") as f:
        f.write("pcm.!default { type null }\n")
    return {"ALSA_CONFIG_PATH": alsa_config}


def alsa_floor_rss(build, work):
    """VmRSS in MiB of bench/alsa_floor.cpp while its click sounds through the same ALSA
    configuration as ours; None when it is not built or the device does not open."""
    probe = os.path.join(build, "tasto-bench-alsa-floor")
    if not os.path.exists(probe):
        print("%s is not built: no floor of the lesson's memory" % probe)
        return None
    run = subprocess.run([probe, "0.5"], env=dict(os.environ, **alsa_environment(work)),
                         capture_output=True, text=True)
    if run.returncode != 0:
        print("the ALSA floor did not run: %s" % run.stderr.strip())
        return None
    print("%-22s %s" % ("a click through ALSA", run.stdout.strip()))
    return float(run.stdout.split()[-2])


def start_echo(build, work):
    """bench/pty_echo.cpp on the same kind of terminal, sleeping the click's 1 ms before each
    answer; None when the build has not made it."""
    probe = os.path.join(build, "tasto-bench-pty-echo")
    if not os.path.exists(probe):
        print("%s is not built: no floor of a program that only sleeps and writes" % probe)
        return None
    kitty = fake_kitty.FakeKitty([probe, "1000"], work, answer=False)
    settle(kitty, 0.2)
    return kitty


def start_gtypist(work):
    """gtypist's menu figures, then gtypist in a drill of the home keys with the keys that
    type it right; None when it is not installed."""
    gtypist = shutil.which("gtypist")
    if not gtypist:
        print("gtypist is not installed (apt-get install gtypist): no side-by-side figures")
        return None
    env = {"TERM": "xterm-256color"}
    # Its first screen is the menu of its lessons, ending with the quit item.
    argv = [gtypist]
    frame = first_frame_ms(argv, work, lambda k: "More lessons" in k.screen.text(), answer=False, env=env)
    kitty = fake_kitty.FakeKitty(argv, work, answer=False, env=env)
    kitty.wait_for(lambda: "More lessons" in kitty.screen.text(), 5)
    settle(kitty, 0.3)
    # Its menu takes the cursor keys in the application mode it sets.
    presses = ["\x1bOB" if i % 2 == 0 else "\x1bOA" for i in range(100)]
    median, p95, count = key_latencies(kitty, presses)
    settle(kitty, 0.5)
    cpu = idle_cpu(kitty.pid)
    menu = report("gtypist", frame, peak_kb(kitty.pid), median, p95, count, cpu)
    kitty.kill()
    drill = os.path.join(work, "drill.typ")
    text = "asdf jkl; " * 30
    with open(drill, "w") as f:
        f.write("D:%s\n" % text[:70].rstrip())
        for k in range(1, 6):
            f.write(" :%s\n" % text[k * 70 % 10:][:70].rstrip())
    kitty = fake_kitty.FakeKitty([gtypist, drill], work, answer=False, env=env)
    settle(kitty, 1.0)
    return menu, kitty, [(c, "") for c in text[:LESSON_KEYS]]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    work = tempfile.mkdtemp()
    try:
        ours_menu, ours, ours_keys = start_tastopisarz(build, work)
        peer_start = start_gtypist(work)
        echo = start_echo(build, work)
        # The lesson keys in turn, one to each program, so that all meet the same load.
        ours_answers, peer_answers, echo_answers = [], [], []
        for i in range(LESSON_KEYS):
            ours_answers.append(lesson_answer(ours, *ours_keys[i]))
            # What the key started (the release's round, a wrong key's tone) is over before the next.
            time.sleep(0.25)
            if peer_start:
                peer_answers.append(lesson_answer(peer_start[1], *peer_start[2][i]))
                time.sleep(0.1)
            if echo:
                echo_answers.append(lesson_answer(echo, "a", ""))
                time.sleep(0.1)
        # Every key was right: the arrow (row 18) stands under the last character typed + 1.
        if ours.screen.row(18).find("\u2191") != 2 * LESSON_KEYS:
            sys.exit("the arrow is not where the keys typed took it: %r" % ours.screen.row(18))
        # The same keys in a terminal that does not say it is kitty: the bytes alone.
        _, plain, plain_keys = start_tastopisarz(build, work, terminal=None)
        plain_answers = []
        for press in plain_keys:
            plain_answers.append(lesson_answer(plain, *press))
            time.sleep(0.05)
        plain.kill()
        kitties = [ours] + ([peer_start[1]] if peer_start else [])
        rss = [vm_rss_kb(k.pid) for k in kitties]
        time.sleep(10)
        before = [cpu_seconds(k.pid) for k in kitties]
        time.sleep(20)
        cpu = [(cpu_seconds(k.pid) - b) / 20 * 100 for k, b in zip(kitties, before)]
        ours_figures = {**ours_menu, **lesson_report("tastopisarz", ours_answers, rss[0], cpu[0], floor=True)}
        ours_figures["plain bytes"] = statistics.median(a[1] for a in plain_answers if a[0] is not None)
        # The standard bound is for the answers of the terminal that is not kitty.
        ours_figures["floor bytes"] = statistics.median(
            terminal_floor.lower_bound(a[3], a[4]) for a in plain_answers if a[0] is not None)
        peer = None
        if peer_start:
            peer = {**peer_start[0], **lesson_report("gtypist", peer_answers, rss[1], cpu[1])}
            # The floor of the key's time: the click's 1 ms (which must never be shorter) plus
            # a terminal program's whole round trip for a key, gtypist's, in the same run.
            ours_figures["floor last"] = 1.0 + peer["last"]
        if echo:
            # The other floor: a program that does nothing but sleep the click's 1 ms and write
            # an answer, its keys among ours and gtypist's.
            times = [a[0] for a in echo_answers if a[0] is not None]
            ours_figures["floor echo"] = statistics.median(times)
            print("%-22s lesson key to last byte median %.3f ms (%d keys)" % (
                "1 ms, then a write", ours_figures["floor echo"], len(times)))
            echo.kill()
        floor_rss = alsa_floor_rss(build, work)
        if floor_rss is not None:
            ours_figures["floor rss"] = floor_rss
        for k in kitties:
            k.kill()
        print()
        table(ours_figures, peer)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
