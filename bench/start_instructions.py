#!/usr/bin/env python3
"""Instructions from exec to the first screen, counted by callgrind (valgrind), so that the
program's own start can be compared between builds without the noise of a clock:

  replay, first run      tastopisarz-replay in a folder with the lesson files and no TAST.CFG:
                         up to the first-run question (the start-up check, the question)
  replay, menu           the same folder once TAST.CFG is written, --no-intro: up to the menu
  terminal, menu         tastopisarz --terminal --no-intro on the test terminal (tests/terminal/
                         fake_kitty.py): up to its first whole frame on the terminal

Under valgrind the running file (/proc/self/exe) is valgrind's own to stat, so the terminal
edition takes its copy in the program folder for another file and checks both: its program
file's count is that of two checks (the replay tool runs from the build folder, another
folder, and checks only itself).

For each, the total and the inclusive counts of the parts of the start (the dynamic loader,
main, the start-up check and its parts, the configuration, the frame, the menu, the command
line, the messages' catalogue). The page runs the same code above the PC layer, in the
browser's first compile of the module, where an instruction costs several times more.

  bench/start_instructions.py [BUILD_DIR ...]   (default build/; several: side by side)
Needs valgrind (apt-get install valgrind); not part of the tests."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "terminal"))
import fake_kitty  # noqa: E402

# The parts shown, by the function that stands for each (a prefix of its callgrind name).
PARTS = [
    ("dynamic loader", "_dl_start"),
    ("main", "main"),
    ("  command line", "tasto::app::Parse"),
    ("  messages' catalogue", "tasto::app::SetUpMessages"),
    ("  start-up check", "tasto::CheckStartupFiles()"),
    ("    program file", "tasto::ProgramFileIntact("),
    ("    lesson files", "tasto::CheckMaterialContent("),
    ("    first-run question", "tasto::ConfigRecoveryPrompt()"),
    ("  configuration", "tasto::ReadConfigFile()"),
    ("  frame", "tasto::DrawFrame("),
    ("  menu, to its first wait", "tasto::MainMenu("),
]


def inclusive_counts(out_file):
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out_file],
                          capture_output=True, text=True, check=True).stdout
    total = 0
    counts = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \([ \d.]+%\)\s+(\S.*)$", line)
        if not m:
            continue
        value = int(m.group(1).replace(",", ""))
        where = m.group(2)
        if where.startswith("PROGRAM TOTALS"):
            total = value
            continue
        name = where.split(":", 1)[1] if ":" in where else where
        name = name.rsplit(" [", 1)[0]
        counts[name] = max(counts.get(name, 0), value)
    parts = {}
    for label, prefix in PARTS:
        parts[label] = max((v for n, v in counts.items() if n == prefix or n.startswith(prefix)), default=0)
    return total, parts


def program_folder(build, work, with_config):
    folder = os.path.join(work, "program")
    os.makedirs(folder)
    for name in os.listdir(build):
        if name.startswith("TAST.L") or name in ("tastopisarz", "tastopisarz.debug"):
            shutil.copy(os.path.join(build, name), folder)
    if with_config:
        script = os.path.join(work, "first-run.script")
        with open(script, "w") as f:
            f.write("press Del\npress 2\n")
        subprocess.run([os.path.join(build, "tastopisarz-replay"), folder, script], stdout=subprocess.DEVNULL,
                       check=True)
    return folder


def callgrind(argv, out_file):
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file] + argv


def replay(build, work, with_config):
    folder = program_folder(build, work, with_config)
    script = os.path.join(work, "nothing.script")
    open(script, "w").close()
    out = os.path.join(work, "callgrind.out")
    # With no keys the run stops at its first wait for one: the first screen is drawn.
    subprocess.run(callgrind([os.path.join(build, "tastopisarz-replay"), "--no-intro", folder, script], out),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return inclusive_counts(out)


def terminal(build, work):
    folder = program_folder(build, work, True)
    out = os.path.join(work, "callgrind.out")
    argv = callgrind([os.path.join(folder, "tastopisarz"), "--terminal", "--no-intro"], out)
    kitty = fake_kitty.FakeKitty([shutil.which(argv[0])] + argv[1:], folder)
    end = time.monotonic() + 120
    while time.monotonic() < end and kitty.reap() is None:
        kitty.pump(0.05)
        if "Poziom III" in kitty.screen.row(1) and "Enter - wykonaj" in kitty.screen.row(25):
            break
    else:
        kitty.kill()
        raise SystemExit("the terminal edition showed no menu under callgrind")
    # The counts up to now, while the program waits at the menu.
    subprocess.run(["callgrind_control", "--dump", str(kitty.pid)], stdout=subprocess.DEVNULL, check=True)
    dumped = out + ".1"
    while not os.path.exists(dumped) and time.monotonic() < end:
        time.sleep(0.05)
    time.sleep(0.5)
    kitty.kill()
    return inclusive_counts(dumped)


def main():
    if not shutil.which("valgrind") or not shutil.which("callgrind_annotate"):
        raise SystemExit("needs valgrind: apt-get install valgrind")
    builds = sys.argv[1:] or ["build"]
    scenarios = [("replay, first run", lambda b, w: replay(b, w, False)),
                 ("replay, menu", lambda b, w: replay(b, w, True)),
                 ("terminal, menu", terminal)]
    for title, run in scenarios:
        results = []
        for build in builds:
            with tempfile.TemporaryDirectory() as work:
                results.append(run(os.path.abspath(build), work))
        print("%s: instructions to the first screen" % title)
        print("  %-28s" % "" + "".join("%16s" % b[-15:] for b in builds))
        print("  %-28s" % "total" + "".join("%16s" % format(r[0], ",") for r in results))
        for label, _ in PARTS:
            if any(r[1][label] for r in results):
                print("  %-28s" % label + "".join("%16s" % format(r[1][label], ",") for r in results))
        print()


if __name__ == "__main__":
    main()
