#!/usr/bin/env python3
"""Prints the state of the terminal on standard input, for comparing before and after a
program: its settings (termios), the kitty keyboard protocol's flags, and the modes the
terminal machine changes (alternate screen 1049, bracketed paste 2004, focus reports 1004,
the cursor shown 25),
as the terminal answers its queries."""
import os
import re
import select
import sys
import termios
import time

fd = sys.stdin.fileno()
found = termios.tcgetattr(fd)
raw = termios.tcgetattr(fd)
raw[3] &= ~(termios.ICANON | termios.ECHO)
termios.tcsetattr(fd, termios.TCSANOW, raw)
os.write(fd, b"\x1b[?u\x1b[?1049$p\x1b[?2004$p\x1b[?1004$p\x1b[?25$p\x1b[c")
answer = b""
end = time.monotonic() + 2
while time.monotonic() < end and not re.search(rb"\x1b\[\?[0-9;]*c", answer):
    r, _, _ = select.select([fd], [], [], 0.1)
    if r:
        answer += os.read(fd, 1024)
termios.tcsetattr(fd, termios.TCSANOW, found)
flags = re.search(rb"\x1b\[\?(\d*)u", answer)
modes = dict(re.findall(rb"\x1b\[\?(\d+);(\d)\$y", answer))
print("settings", found)
print("flags", flags.group(1).decode() if flags else "none")
for mode in (b"1049", b"2004", b"1004", b"25"):
    print("mode", mode.decode(), modes.get(mode, b"?").decode())
