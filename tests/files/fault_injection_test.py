#!/usr/bin/env python3
"""A fault at every system call that touches the program's settings files, one run each.

The program (the replay tool, whose machine is scripted) saves TAST.CFG or recovers from a
broken one while strace makes one call on TAST.CFG or TAST.BAK fail (EIO) or kills the
program at it (SIGKILL, as kill -9 does). After every run the files must read as a whole:

  in_place_shorter / in_place_longer   the folder is closed to the user and TAST.CFG
      writable, so the save rewrites the file in place; the text up to the DOS end-of-file
      mark (where the reader stops) is the old file or the new one, never a mix.
  recovery   Del at the prompt for a broken TAST.CFG: TAST.CFG is the old file unless
      TAST.BAK holds the old file whole.

The calls are the ones a clean run makes on those files (strace -P), counted per name; each
faulty run checks from strace's own log that the fault fell on the call it aimed at. The
in-place runs need a user the closed folder stops: as root they run as uid 65534
(setpriv). Exit 77 (skipped) where strace cannot trace.
    fault_injection_test.py REPLAY_TOOL LESSON_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPLAY, LESSONS = sys.argv[1], sys.argv[2]
NOBODY = 65534
SAVE_SCRIPT = "press Right Right Right Right Down\npress Down Down Down\npress Enter\n"
RECOVERY_SCRIPT = "press Del\npress 2\n"
CALL = re.compile(r"^\d+\s+(\w+)\(")


def standard_config(work):
    """TAST.CFG as the program writes it for the standard settings."""
    folder = os.path.join(work, "standard")
    os.mkdir(folder)
    copy_lessons(folder)
    script = write(os.path.join(work, "recovery.script"), RECOVERY_SCRIPT)
    subprocess.run([REPLAY, "--no-intro", folder, script], check=True, stdout=subprocess.DEVNULL)
    return read(os.path.join(folder, "TAST.CFG"))


def copy_lessons(folder):
    for name in ("TAST.L32", "TAST.L33", "TAST.L34", "TAST.L35"):
        shutil.copy(os.path.join(LESSONS, name), folder)


def write(path, content):
    with open(path, "wb" if isinstance(content, bytes) else "w") as f:
        f.write(content)
    return path


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def as_read(content):
    """What the program's reader takes of a file: the text before the end-of-file mark."""
    return None if content is None else content.split(b"\x1a", 1)[0]


class Scenario:
    def __init__(self, name, work, old, script, closed, watched):
        self.name, self.work, self.old, self.closed = name, work, old, closed
        self.watched = watched  # the names whose calls get the faults
        self.script = write(os.path.join(work, name + ".script"), script)
        self.unprivileged = closed and os.geteuid() == 0
        self.prefix = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] if self.unprivileged else []

    def prepare(self):
        """A fresh program folder with the old TAST.CFG; returns it."""
        folder = os.path.join(self.work, self.name)
        if os.path.exists(folder):
            os.chmod(folder, 0o755)
            shutil.rmtree(folder)
        os.mkdir(folder)
        copy_lessons(folder)
        write(os.path.join(folder, "TAST.CFG"), self.old)
        if self.unprivileged:
            os.chown(os.path.join(folder, "TAST.CFG"), NOBODY, NOBODY)
        os.chmod(folder, 0o555 if self.closed else 0o755)
        if not self.closed and self.unprivileged:
            os.chown(folder, NOBODY, NOBODY)
        return folder

    def run(self, strace_args):
        folder = self.prepare()
        log = os.path.join(self.work, "logs", "strace.log")
        paths = [a for n in self.watched for a in ("-P", os.path.join(folder, n))]
        command = self.prefix + ["strace", "-f", "-qq", "-o", log] + paths + strace_args + [
            "--", REPLAY, "--no-intro", folder, self.script]
        # The leak checker of a sanitizer build cannot work under a tracer.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60, env=env)
        with open(log) as f:
            lines = f.readlines()
        calls = [line for line in lines if CALL.match(line)]
        killed = any("+++ killed by SIGKILL +++" in line for line in lines)
        return folder, result, calls, killed


def faults_for(scenario):
    """Every (name, n) of the calls a clean run makes on the watched files."""
    _, result, calls, _ = scenario.run([])
    if result.returncode != 0:
        raise SystemExit(f"FAIL: {scenario.name}: the clean run ended with {result.returncode}: {result.stderr}")
    seen = {}
    faults = []
    for line in calls:
        name = CALL.match(line).group(1)
        seen[name] = seen.get(name, 0) + 1
        faults.append((name, seen[name]))
    return faults


def main():
    probe = subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"], capture_output=True)
    if probe.returncode != 0:
        print("SKIP: strace cannot trace here:", probe.stderr.decode().strip())
        return 77
    work = tempfile.mkdtemp(prefix="tasto-faults-")
    os.chmod(work, 0o755)
    os.mkdir(os.path.join(work, "logs"))
    if os.geteuid() == 0:
        os.chown(os.path.join(work, "logs"), NOBODY, NOBODY)
    failures = []
    try:
        new = standard_config(work)
        lines = new.split(b"\r\n")
        # Comment lines, which the reader skips: the old file longer or shorter than the new.
        longer = b"".join(b"; a comment line kept from an earlier edit\r\n" for _ in range(20)) + new
        shorter = b"\r\n".join(line for line in lines if not line.startswith(b";"))
        broken = b"; the user's own settings\r\nDzwiekBledu=7\r\n" + new
        scenarios = [
            Scenario("in_place_shorter", work, longer, SAVE_SCRIPT, True, ["TAST.CFG"]),
            Scenario("in_place_longer", work, shorter, SAVE_SCRIPT, True, ["TAST.CFG"]),
            Scenario("recovery", work, broken, RECOVERY_SCRIPT, False, ["TAST.CFG", "TAST.BAK"]),
        ]
        runs = 0
        for scenario in scenarios:
            faults = faults_for(scenario)
            if scenario.closed and ("ftruncate", 1) not in faults and scenario.name == "in_place_shorter":
                failures.append(f"{scenario.name}: the save was no rewrite in place")
            for name, nth in faults:
                for fault in ("error=EIO", "signal=SIGKILL"):
                    runs += 1
                    folder, result, calls, killed = scenario.run(
                        ["-e", f"trace={name}", "-e", f"inject={name}:{fault}:when={nth}"])
                    where = f"{scenario.name}: {fault} at {name} #{nth}"
                    # The aimed-at call failed, or was the last one before the kill.
                    aimed = len(calls) >= nth and ("INJECTED" in calls[nth - 1] if fault == "error=EIO"
                                                   else killed and len(calls) == nth)
                    if not aimed:
                        failures.append(f"{where}: the fault fell elsewhere: {calls[nth - 1:nth]}")
                    cfg = read(os.path.join(folder, "TAST.CFG"))
                    bak = read(os.path.join(folder, "TAST.BAK"))
                    if scenario.name == "recovery":
                        whole = cfg == broken or (bak == broken and cfg == new)
                    else:
                        whole = as_read(cfg) in (scenario.old, new)
                    if not whole:
                        failures.append(f"{where}: TAST.CFG reads {as_read(cfg)[:60]!r}..., TAST.BAK {bak and bak[:40]!r}")
                    if result.returncode < 0 and fault == "error=EIO":
                        failures.append(f"{where}: the program died of signal {-result.returncode}")
        for failure in failures:
            print("FAIL:", failure)
        if not failures:
            print(f"PASS: {runs} faulty runs, every one left TAST.CFG (and TAST.BAK) whole")
        return 1 if failures else 0
    finally:
        for root, dirs, _ in os.walk(work):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
