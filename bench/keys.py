"""Typed keys on a pseudo-terminal of 80x25, TERM=xterm-256color: figures.py uses these.

A program is started on the terminal and, once its prompt shows, given keys that alternate a
typed «x» and Backspace (the terminal's erase character), each sent only after the echo of the
one before arrived, so that every key is read on its own. Instructions (callgrind) and system
calls (strace) per key are the difference of two key counts, so that start and end cancel out.
"""

import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time
from collections import Counter

ROWS, COLUMNS = 25, 80
CURSOR_QUERY = b"\x1b[6n"


def erase_character():
    """What a fresh pseudo-terminal's Backspace sends (termios VERASE)."""
    master, slave = os.openpty()
    erase = termios.tcgetattr(slave)[6][termios.VERASE]  # a bytes object of one byte
    os.close(master)
    os.close(slave)
    return erase


def start(command):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "COLUMNS", "LINES")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8")
    process = subprocess.Popen(
        command, stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    return process, master


def read_some(master, timeout):
    ready, _, _ = select.select([master], [], [], timeout)
    if not ready:
        return None
    try:
        return os.read(master, 65536)
    except OSError:  # EIO: the program has closed the terminal
        return b""


def wait_for(master, marker, timeout=60):
    """Reads until `marker` has shown; answers a cursor-position query as a terminal does."""
    shown = b""
    deadline = time.monotonic() + timeout
    while marker not in shown:
        chunk = read_some(master, max(0.0, deadline - time.monotonic()))
        if not chunk:
            sys.exit(f"bench: {marker!r} never showed on the terminal")
        if CURSOR_QUERY in chunk:
            os.write(master, b"\x1b[1;1R")
        shown += chunk


def session(command, ready, keys, quit, erase):
    """Runs `command` on a terminal, types `keys` keys; gives each key-to-echo time."""
    process, master = start(command)
    try:
        wait_for(master, ready)
        times = []
        for i in range(keys):
            key = b"x" if i % 2 == 0 else erase
            begin = time.perf_counter()
            os.write(master, key)
            if not read_some(master, 60):
                sys.exit(f"bench: no echo from {command[-1]} for key {i}")
            times.append(time.perf_counter() - begin)
        os.write(master, quit)
        while read_some(master, 60):
            pass
        if process.wait(timeout=60) != 0:
            sys.exit(f"bench: {command[-1]} ended with status {process.returncode}")
        return times
    finally:
        os.close(master)
        if process.poll() is None:
            process.kill()
            process.wait()


class Subject:
    """A program that echoes keys at a text prompt: its command, prompt and way out."""

    def __init__(self, name, program, ready, quit):
        self.name, self.program, self.ready, self.quit = name, program, ready, quit

    def run(self, keys, erase, wrapper=()):
        return session([*wrapper, self.program], self.ready, keys, self.quit, erase)


def callgrind_total(subject, keys, erase, out_file):
    for old in out_file.parent.glob(out_file.name + "*"):
        old.unlink()
    subject.run(keys, erase, ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}",
                              f"--log-file={out_file}.log"])
    total = 0
    for dump in out_file.parent.glob(out_file.name + "*"):
        if dump.name.endswith(".log"):
            continue
        found = re.search(r"^(?:summary|totals): (\d+)", dump.read_text(errors="replace"), re.M)
        total += int(found.group(1))
    return total


def instructions_per_key(subject, few, many, erase, folder):
    counts = [callgrind_total(subject, n, erase, folder / f"keys-{subject.name}-{n}.callgrind")
              for n in (few, many)]
    return (counts[1] - counts[0]) / (many - few)


def syscall_counts(subject, keys, erase, out_file):
    subject.run(keys, erase, ["strace", "-qq", "-o", str(out_file)])
    counts = Counter()
    for line in out_file.read_text(errors="replace").splitlines():
        call = re.match(r"(\w+)\(", line)
        if call:
            counts[call.group(1)] += 1
    return counts


def syscalls_per_key(subject, few, many, erase, folder):
    """Gives the calls per key, in all and by name."""
    counts = [syscall_counts(subject, n, erase, folder / f"keys-{subject.name}-{n}.strace")
              for n in (few, many)]
    by_name = {name: (counts[1][name] - counts[0][name]) / (many - few)
               for name in counts[1] | counts[0]}
    by_name = {name: value for name, value in by_name.items() if abs(value) >= 0.005}
    return sum(by_name.values()), by_name


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]
