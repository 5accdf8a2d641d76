#!/usr/bin/env python3
"""The whole program in the terminal, on a pseudo-terminal that answers as kitty does.

  pty_test.py lesson23 BUILD_DIR  the introduction passed with Space, then lesson 23 typed
                                  with the Shift of the other hand, the first two capitals
                                  first with the wrong (left) Shift: the result page counts
                                  exactly those two errors
  pty_test.py keys BUILD_DIR      the bytes the machine sends: a break only after a make, a
                                  break for each key held when the focus goes, repeats as
                                  makes, nothing from a paste, text or unknown sequences
  pty_test.py terminal BUILD_DIR  the terminal's state: a terminal that does not answer is
                                  refused in one line with exit 1; too small a terminal gets
                                  the request to enlarge it and the program goes on when it
                                  is big enough; SIGTSTP gives the terminal back and the
                                  program draws itself anew when continued; SIGTERM ends it
                                  with exit 0; each time the settings are as they were found
  pty_test.py signals BUILD_DIR   every signal that would end the program gives the terminal
                                  back: SIGHUP, SIGQUIT, SIGUSR1, SIGALRM as SIGTERM (exit 0,
                                  the giving-back bytes written, the settings as found); a
                                  failure with standard error a dead pipe (SIGPIPE) too; a
                                  late answer to the start-up query is not echoed to the shell
  pty_test.py library_lines BUILD_DIR  the sound libraries' own lines (ALSA's, for a card
                                  that is not there) never reach the shell, at a suspend or
                                  at the end, while the program's own message still does
The screen is read back from what the program writes (fake_kitty.Screen)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fake_kitty  # noqa: E402


def fail(message, kitty=None):
    print("FAIL: " + message, file=sys.stderr)
    if kitty is not None:
        print(kitty.screen.text(), file=sys.stderr)
        kitty.kill()
    sys.exit(1)


def program_folder(build, folder):
    os.makedirs(folder)
    shutil.copy(os.path.join(build, "tastopisarz"), folder)
    # Only the lesson files: a TAST.CFG in the build folder is a developer's own.
    for name in os.listdir(build):
        if re.fullmatch(r"TAST\.L3\d", name):
            shutil.copy(os.path.join(build, name), folder)
    # The messages' catalogues, found beside the program as in the build folder.
    shutil.copytree(os.path.join(build, "locale"), os.path.join(folder, "locale"))
    # The first run's answers on the scripted machine: a new TAST.CFG, plain letters.
    script = os.path.join(folder, "..", "first-run.script")
    with open(script, "w") as f:
        f.write("press Del\npress 2\n")
    subprocess.run([os.path.join(build, "tastopisarz-replay"), folder, script],
                   stdout=subprocess.DEVNULL, check=True)
    if not os.path.exists(os.path.join(folder, "TAST.CFG")):
        fail("the first run wrote no configuration")


def lesson23(build, work):
    folder = os.path.join(work, "program")
    program_folder(build, folder)
    kitty = fake_kitty.FakeKitty([os.path.join(folder, "tastopisarz"), "--terminal"], folder)
    # The introduction: Space at every wait until the menu bar stands on row 1.
    if not kitty.wait_for(lambda: "Tastopisarz" in kitty.screen.text(), 5):
        fail("the program drew nothing", kitty)
    for _ in range(400):
        if "Poziom III" in kitty.screen.row(1):
            break
        if kitty.reap() is not None:
            fail("the program ended in the introduction with %s" % kitty.exit_code, kitty)
        kitty.press_chord("Space")
        kitty.pump(0.25)
    else:
        fail("the main menu never came up", kitty)
    for chord in ["Right", "Enter", "Down", "Enter"]:
        kitty.press_chord(chord)
        kitty.pump(0.15)
    if not kitty.wait_for(lambda: "Lekcja 23" in kitty.screen.row(14), 3):
        fail("lesson 23 did not open", kitty)
    kitty.press_chord("Space")
    kitty.pump(0.5)
    drill = kitty.screen.row(17)
    chords, wrong = [], 0
    for i in range(40):
        c = drill[2 * i]
        if c in "abcdefghijklmnopqrstuvwxyz0123456789;',./[]=-":
            chords.append(c)
        elif c in "QWERTASDFGZXCVB":
            if wrong < 2:
                chords += ["LShift+" + c.lower(), "pause"]
                wrong += 1
            chords.append("RShift+" + c.lower())
        elif c == " ":
            chords.append("Space")
        elif c == "←":
            chords.append("Backspace")
        elif c == "◄":
            chords.append("Enter")
        else:
            fail("cannot type %r of the drill %r" % (c, drill), kitty)
    if wrong != 2:
        fail("the drill has fewer than two capitals: %r" % drill, kitty)
    for chord in chords:
        if chord == "pause":
            kitty.pump(0.2)
        else:
            kitty.press_chord(chord, pace=0.01)
    kitty.wait_for(lambda: "Koniec nauki" in kitty.screen.text(), 3)
    result = "\n".join(kitty.screen.row(r) for r in (17, 18, 19, 22))
    print(result)
    for want in ["Koniec nauki", "ilosc znakow: 40", "ilosc bledow: 2", "ocena: mierna"]:
        if want not in result:
            fail("the result page lacks %r" % want, kitty)
    kitty.kill()
    print("PASS: lesson 23 in the terminal: right Shift counted right, left Shift counted as errors")


def settings_of(kitty):
    # On Linux the master side reads the terminal's settings of the slave side.
    return termios.tcgetattr(kitty.fd)


def terminal(build, work):
    folder = os.path.join(work, "program")
    program_folder(build, folder)
    argv = [os.path.join(folder, "tastopisarz"), "--terminal", "--no-intro"]

    # A terminal that does not answer the query: a few plain lines (what is missing, which
    # terminals can, the window), exit 1, settings untouched; inside tmux it says so, and
    # under a Polish locale it speaks Polish.
    # What a new terminal's settings are (every pseudo-terminal starts with the same).
    master, slave = os.openpty()
    found = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)

    def refusal(env):
        silent = fake_kitty.FakeKitty(argv, folder, answer=False, env=env)
        started = time.monotonic()
        code = silent.wait_exit(5)
        took = time.monotonic() - started
        text = silent.output.decode("utf-8", "replace")
        if code != 1:
            fail("a terminal without the protocol ended the program with %s" % code, silent)
        if "\x1b[?1049h" in text or took > 2:
            fail("the refusal took the screen or %.1f s" % took)
        if settings_of(silent) != found:
            fail("the refusal left the terminal's settings changed")
        return [line for line in text.split("\x1b[c", 1)[-1].splitlines() if line.strip()]

    plain = {"LANG": "C.UTF-8", "LANGUAGE": "", "LC_ALL": "", "TMUX": "", "STY": "", "TERM": "xterm-kitty"}
    lines = refusal(plain)
    said = " ".join(lines)
    if (not lines[0].startswith("tastopisarz: ") or "kitty keyboard protocol" not in lines[0] or
            "let go" not in lines[0] or "kitty" not in said or "WezTerm" not in said or
            "without --terminal" not in said or len(lines) > 4):
        fail("the refusal does not say what is missing, which terminals can and that the window works: %r" % lines)
    lines = refusal(dict(plain, TMUX="/tmp/tmux-0/default,1,0", TERM="tmux-256color"))
    if not any("inside tmux or screen" in line for line in lines):
        fail("inside tmux the refusal does not say that the keys cannot get through: %r" % lines)
    lines = refusal(dict(plain, LANG="pl_PL.UTF-8"))
    if "protokołu klawiatury kitty" not in " ".join(lines):
        fail("under LANG=pl_PL.UTF-8 the refusal is not Polish: %r" % lines)
    print("PASS: refused in plain words: " + lines[0])

    # Too small: the request, no screen of the program; big enough: the menu.
    kitty = fake_kitty.FakeKitty(argv, folder, columns=60, rows=20)
    time.sleep(0.05)
    kitty.pump(0.1)
    if not kitty.wait_for(lambda: "80 × 25" in kitty.screen.text(), 3):
        fail("no request to enlarge a 60 x 20 terminal", kitty)
    if "Poziom" in kitty.screen.text():
        fail("the program drew into too small a terminal", kitty)
    kitty.set_size(100, 30)
    if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.text(), 3):
        fail("the program did not go on when the terminal grew", kitty)
    # The screen sits in the middle of the bigger terminal: its row 1 on row 3.
    if "Poziom III" not in kitty.screen.row(3):
        fail("the menu bar is not on row 3 of a 30-row terminal", kitty)
    print("PASS: too small a terminal waits for 80 x 25; then the program draws in its middle")

    # Suspended: the terminal is given back (flags popped, main screen, settings as found);
    # continued: raw again, the screen drawn anew.
    kitty.output = b""
    os.kill(kitty.pid, signal.SIGTSTP)
    for _ in range(40):
        kitty.pump(0.05)
        if kitty.stopped():
            break
    else:
        fail("SIGTSTP did not stop the program", kitty)
    given_back = kitty.output.decode("utf-8", "replace")
    for sequence in ["\x1b[<u", "\x1b[?1049l", "\x1b[?2004l", "\x1b[?1004l"]:
        if sequence not in given_back:
            fail("stopped without giving back %r: %r" % (sequence, given_back[-80:]), kitty)
    if settings_of(kitty) != found:
        fail("the stopped program left the terminal's settings changed", kitty)
    kitty.output = b""
    kitty.screen.resize(100, 30)
    os.kill(kitty.pid, signal.SIGCONT)
    if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.text(), 3):
        fail("the continued program did not draw itself anew", kitty)
    taken = kitty.output.decode("utf-8", "replace")
    if "\x1b[?1049h" not in taken or "\x1b[>15u" not in taken:
        fail("continued without the alternate screen and the protocol's flags: %r" % taken[:80], kitty)
    if settings_of(kitty)[3] & termios.ICANON:
        fail("continued in cooked mode", kitty)
    print("PASS: SIGTSTP gives the terminal back; after SIGCONT the program is back, drawn anew")

    # Keys still count after all that: Right opens the second menu's list.
    kitty.press_chord("Down")
    if not kitty.wait_for(lambda: "Lekcja 1" in kitty.screen.text() or "Lekcja  1" in kitty.screen.text(), 3):
        fail("Down did not open the first list after the suspend", kitty)

    # SIGTERM: the program ends as "Koniec" does, exit 0, the terminal as found.
    kitty.output = b""
    os.kill(kitty.pid, signal.SIGTERM)
    code = kitty.wait_exit(5)
    if code != 0:
        fail("SIGTERM ended the program with %s" % code, kitty)
    ending = kitty.output.decode("utf-8", "replace")
    if not ending.rstrip("\r\n").endswith("\x1b[?1049l") or "\x1b[<u" not in ending:
        fail("SIGTERM did not give the terminal back: %r" % ending[-80:])
    if settings_of(kitty) != found:
        fail("the program left the terminal's settings changed")
    print("PASS: SIGTERM ends the program with 0 and gives the terminal back as found")

    # The preferences file beside the program: intro = first plays the introduction at the
    # first start in the folder only (no --no-intro on the command line).
    with open(os.path.join(folder, "tastopisarz.ini"), "w") as f:
        f.write("intro = first\n")
    first_argv = [argv[0], "--terminal"]
    for start, intro in (("first", True), ("second", False)):
        kitty = fake_kitty.FakeKitty(first_argv, folder)
        if not kitty.wait_for(lambda: "Tastopisarz 1.0" in kitty.screen.text() or
                              "Poziom III" in kitty.screen.row(1), 5):
            fail("the %s start under intro = first shows nothing" % start, kitty)
        kitty.pump(1.5)
        if ("Poziom III" in kitty.screen.row(1)) == intro:
            fail("the %s start under intro = first %s the introduction" % (start, "skipped" if intro else "played"),
                 kitty)
        kitty.kill()
    os.remove(os.path.join(folder, "tastopisarz.ini"))
    print("PASS: intro = first plays the introduction at the folder's first start only")

    # A crash (SIGSEGV from outside stands for one): the terminal is still given back.
    kitty = fake_kitty.FakeKitty(argv, folder)
    if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5):
        fail("no menu", kitty)
    kitty.output = b""
    os.kill(kitty.pid, signal.SIGSEGV)
    kitty.wait_exit(5)
    crashed = kitty.output.decode("utf-8", "replace")
    if "\x1b[<u" not in crashed or "\x1b[?1049l" not in crashed or settings_of(kitty) != found:
        fail("a crash left the terminal as the program had it: %r" % crashed[-80:])
    print("PASS: a crash gives the terminal back too")

    # Sound: a key the menu does not take beeps through the sound system's library (ALSA,
    # its default device a file here) or SDL's audio (its file driver, when SDL_AUDIODRIVER
    # asks for it), as far as the build has them; never through the terminal's bell.
    with open(argv[0], "rb") as f:
        program_bytes = f.read()
    samples = os.path.join(work, "sound.raw")
    alsa_config = os.path.join(work, "asound-file.conf")
    with open(alsa_config, "w") as f:
        f.write('pcm.!default { type file slave.pcm { type null } file "%s" format "raw" }\n' % samples)
    ways = []
    if b"libasound.so.2" in program_bytes:
        ways.append(("ALSA", {"SDL_AUDIODRIVER": "", "ALSA_CONFIG_PATH": alsa_config}))
    if b"libSDL2-2.0.so.0" in program_bytes:
        ways.append(("SDL audio", {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": samples}))
    for way, env in ways:
        if os.path.exists(samples):
            os.remove(samples)
        kitty = fake_kitty.FakeKitty(argv, folder, env=env)
        if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5):
            fail("no menu", kitty)
        kitty.output = b""
        kitty.press_chord("q")
        kitty.pump(0.5)
        if b"\x07" in kitty.output:
            fail("a beep rang the terminal's bell", kitty)
        kitty.kill()
        data = b""
        if os.path.exists(samples):
            with open(samples, "rb") as f:
                data = f.read()
        if not any(data[i] or data[i + 1] for i in range(0, len(data) - 1, 2)):
            fail("the beep made no sound samples through %s" % way)
        print("PASS: a beep is sound samples through %s, not the terminal's bell" % way)

    # A broken lesson file: its message stays on the screen until a key, then it is on the
    # main screen (standard error, held while the program's screen was shown); exit code 1.
    with open(os.path.join(folder, "TAST.L32"), "wb") as f:
        f.write(b"ala\r\nma\r\n")
    message = "Blad w pliku TAST.L32 - za malo linii (3 to minimum)."
    kitty = fake_kitty.FakeKitty(argv, folder)
    if not kitty.wait_for(lambda: message in kitty.screen.text(), 5):
        fail("the broken file's message does not show", kitty)
    kitty.pump(1.0)
    if kitty.reap() is not None:
        fail("the program ended before a key, with %s" % kitty.exit_code, kitty)
    kitty.output = b""
    kitty.press_chord("Space")
    code = kitty.wait_exit(5)
    after = kitty.output.decode("utf-8", "replace").split("\x1b[?1049l", 1)
    if code != 1 or len(after) != 2 or ("tastopisarz: " + message) not in after[1]:
        fail("after a key: exit %s, then %r" % (code, after[-1][:200]))
    print("PASS: a broken file's message stays until a key, then shows on the main screen; exit 1")


def ends_given_back(kitty, found, what, want_code):
    code = kitty.wait_exit(5)
    ending = kitty.output.decode("utf-8", "replace")
    if code != want_code:
        fail("%s ended the program with %s" % (what, code), kitty)
    if "\x1b[<u" not in ending or not ending.rstrip("\r\n").endswith("\x1b[?1049l"):
        fail("%s did not give the terminal back: %r" % (what, ending[-80:]))
    if settings_of(kitty) != found:
        fail("%s left the terminal's settings changed" % what)


def signals(build, work):
    folder = os.path.join(work, "program")
    program_folder(build, folder)
    program = os.path.join(folder, "tastopisarz")
    argv = [program, "--terminal", "--no-intro"]
    master, slave = os.openpty()
    found = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)

    for number in (signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGALRM):
        name = signal.Signals(number).name
        kitty = fake_kitty.FakeKitty(argv, folder)
        if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5):
            fail("no menu", kitty)
        kitty.output = b""
        os.kill(kitty.pid, number)
        ends_given_back(kitty, found, name, 0)
        print("PASS: %s ends the program with 0 and gives the terminal back" % name)

    # A failure with standard error a pipe nobody reads: the message cannot be written, yet
    # the screen stays until a key and the terminal is given back (no death by SIGPIPE).
    with open(os.path.join(folder, "TAST.L32"), "wb") as f:
        f.write(b"ala\r\nma\r\n")
    # (Python ignores SIGPIPE, and an exec would pass that on: the default is put back.)
    dead_stderr = ("import os, signal, sys\nsignal.signal(signal.SIGPIPE, signal.SIG_DFL)\n"
                   "r, w = os.pipe()\nos.close(r)\nos.dup2(w, 2)\nos.execv(sys.argv[1], sys.argv[1:])\n")
    kitty = fake_kitty.FakeKitty([sys.executable, "-c", dead_stderr] + argv, folder)
    if not kitty.wait_for(lambda: "TAST.L32" in kitty.screen.text(), 5):
        fail("the broken file's message does not show", kitty)
    kitty.output = b""
    # The press alone: the program ends on it, and a release sent after the terminal is given
    # back would only be echoed by the line discipline (a real kitty sends none once the
    # program has popped its flags).
    kitty.send(fake_kitty.key_sequence("Space", 1))
    ends_given_back(kitty, found, "a failure with a dead standard error", 1)
    print("PASS: a failure with standard error a dead pipe still gives the terminal back; exit 1")

    # A terminal whose answers come after the deadline: refused, and the answers are read
    # by the program, not echoed by the terminal into the shell that waits after it.
    os.remove(os.path.join(folder, "TAST.L32"))
    shell = ["/bin/sh", "-c", '"$0" --terminal --no-intro; code=$?; sleep 1; exit $code', program]
    slow = fake_kitty.FakeKitty(shell, folder, answer_delay=0.4)
    code = slow.wait_exit(6)
    text = slow.output.decode("utf-8", "replace")
    if code != 1 or "kitty" not in text:
        fail("a slow terminal was not refused (exit %s): %r" % (code, text[-200:]))
    if "?0u" in text or "62;22c" in text:
        fail("the late answer was echoed to the shell: %r" % text[-200:])
    if settings_of(slow) != found:
        fail("the refusal left the terminal's settings changed")
    print("PASS: a late answer is drained, not echoed into the shell")


def library_lines(build, work):
    folder = os.path.join(work, "program")
    program_folder(build, folder)
    program = os.path.join(folder, "tastopisarz")
    with open(program, "rb") as f:
        data = f.read()
        if b"libSDL2-2.0.so.0" not in data and b"libasound.so.2" not in data:
            print("SKIP: this build has no sound")
            sys.exit(77)
    # A sanitizer's build keeps what is written to standard error, for its reports.
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        if "TASTO_SANITIZE:BOOL=ON" in f.read():
            print("SKIP: a sanitizer's build keeps the libraries' lines")
            sys.exit(77)
    # The sound system's default card one that is not there: it complains at every opening.
    alsa_config = os.path.join(work, "asound.conf")
    with open(alsa_config, "w") as f:
        f.write("defaults.ctl.card 7\ndefaults.pcm.card 7\n")
    env = {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + alsa_config, "SDL_AUDIODRIVER": "alsa"}
    library = re.compile(r"ALSA lib|XDG_RUNTIME_DIR|pcm_hw|snd_")

    def beep_at_the_menu(kitty):
        if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 5):
            fail("no menu", kitty)
        kitty.press_chord("q")  # a key the menu does not take: a beep
        kitty.pump(1.0)         # the device is tried in the wait after it

    # Standard error a file (no screen to spoil): the libraries' lines are there, so the
    # set-up makes them complain.
    errors = os.path.join(work, "errors.txt")
    kitty = fake_kitty.FakeKitty(["/bin/sh", "-c", '"$0" --terminal --no-intro 2>"$1"', program, errors],
                                 folder, env=env)
    beep_at_the_menu(kitty)
    kitty.kill()
    with open(errors, encoding="utf-8", errors="replace") as f:
        if not library.search(f.read()):
            fail("the sound library did not complain: the test shows nothing")

    # On the terminal: a suspend, then a broken lesson file's stop and its message.
    kitty = fake_kitty.FakeKitty([program, "--terminal", "--no-intro"], folder, env=env)
    beep_at_the_menu(kitty)
    kitty.output = b""
    os.kill(kitty.pid, signal.SIGTSTP)
    end = time.monotonic() + 3
    while not kitty.stopped() and time.monotonic() < end:
        kitty.pump(0.05)
    kitty.pump(0.2)
    if not kitty.stopped():
        fail("SIGTSTP did not stop the program", kitty)
    at_suspend = kitty.output.decode("utf-8", "replace")
    if library.search(at_suspend):
        fail("a library's line reached the shell at the suspend: %r" % at_suspend[-300:], kitty)
    os.kill(kitty.pid, signal.SIGCONT)
    if not kitty.wait_for(lambda: "Poziom III" in kitty.screen.row(1), 3):
        fail("the program did not come back after SIGCONT", kitty)
    kitty.press_chord("q")
    kitty.pump(0.5)
    with open(os.path.join(folder, "TAST.L32"), "wb") as f:
        f.write(b"ala\r\nma\r\n")
    message = "Blad w pliku TAST.L32 - za malo linii (3 to minimum)."
    for chord in ["Right", "Right", "Enter", "Down", "Enter", "Space"]:
        kitty.press_chord(chord)
        kitty.pump(0.15)
        if message in kitty.screen.text():
            break
    if not kitty.wait_for(lambda: message in kitty.screen.text(), 3):
        fail("lesson 32's broken file did not stop the program", kitty)
    kitty.output = b""
    kitty.send(fake_kitty.key_sequence("Space", 1))
    code = kitty.wait_exit(5)
    ending = kitty.output.decode("utf-8", "replace").split("\x1b[?1049l", 1)
    if code != 1 or len(ending) != 2 or ("tastopisarz: " + message) not in ending[1]:
        fail("after the stop: exit %s, then %r" % (code, ending[-1][:300]))
    if library.search(ending[1]):
        fail("a library's line reached the shell at the end: %r" % ending[1][:300])
    print("PASS: the sound library's lines stay out of the shell at a suspend and at the end; "
          "the program's message is there")


def keys(build, work):
    """The machine's own rules for the bytes it sends, seen by the key probe."""
    bytes_file = os.path.join(work, "bytes")
    kitty = fake_kitty.FakeKitty([os.path.join(build, "tests", "tasto-terminal-key-probe"), bytes_file], work)
    if not kitty.wait_for(lambda: "tasto-terminal-key-probe" in kitty.screen.row(1), 5):
        fail("the probe did not start", kitty)
    k = fake_kitty.key_sequence
    stream = [
        k("RShift", 3),                               # a release never pressed: nothing
        k("LShift", 1), "\x1b[O",                     # focus lost with Shift held: its break
        k("LShift", 3),                               # and its release later: nothing more
        k("a", 1), k("a", 2), k("a", 2), k("a", 3),  # repeats are makes
        "\x1b[200~" + k("b", 1) + k("b", 3) + "\x1b[201~",  # a paste: nothing
        "\x1b[57447;2", "u",                          # a press split over two reads
        "junk\x1b[9999x", k("RShift", 3),             # text and an unknown sequence: nothing
        k("Esc", 1), k("Esc", 3),
    ]
    for part in stream:
        kitty.send(part)
        kitty.pump(0.03)
    code = kitty.wait_exit(5)
    with open(bytes_file) as f:
        got = " ".join(f.read().split())
    want = "2A AA 1E 1E 1E 9E 36 B6 01 81"
    if code != 0 or got != want:
        fail("exit %s, bytes %s; expected %s" % (code, got, want))
    print("PASS: " + got)


def main():
    mode, build = sys.argv[1], os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp()
    try:
        {"lesson23": lesson23, "terminal": terminal, "keys": keys, "signals": signals,
         "library_lines": library_lines}[mode](build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
