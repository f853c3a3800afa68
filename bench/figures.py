#!/usr/bin/env python3
"""Runs the built program's benchmarks and prints the figures; scripts/bench calls it.

Each figure comes with its reference, built from bench/ and measured in the same run: a typed
key on a pseudo-terminal (instructions, system calls and key-to-echo time against a raw-mode
echo and an ncurses echo), instructions per piped question (callgrind, the difference of two
question counts so that start-up cancels out) against a plain loop, start-up instructions and
peak resident memory against a program that only prints the menu rows; then drill throughput
(wall clock), the terminal byte counts and the micro benchmarks.
"""

import argparse
import fcntl
import os
import re
import subprocess
import sys
import time
from pathlib import Path

import keys

FIXED_CLOCK = "2024-01-01 12:00:00"  # a frozen clock: the same questions on every run
MENU_PROMPT = b"What would you like to do today Master ? "


def drill_input(drill, questions):
    """Keys for one drill of `questions` questions, its summary and the leave entry.

    Colour answers are «0», which a number field and a text field both accept. A resistor
    question asks one line or three, so resistor answers are «w», a text too: once the drill is
    over, one more is the summary's line and the next leaves at the menu.
    """
    head = b"%s\r%d\r" % (drill, questions)
    if drill == b"c":
        return head + b"0\r" * questions + b"\rw\r"
    return head + b"w\r" * (3 * questions + 2)


def write_input(folder, drill, questions):
    path = folder / f"{drill.decode()}-{questions}.in"
    if not path.exists():
        path.write_bytes(drill_input(drill, questions))
    return path


def faketime():
    return ["faketime", "-f", FIXED_CLOCK]


def check_drill(program, folder, drill):
    """A short run through a pipe: the drill reaches its summary and the program leaves with 0."""
    questions = 1000
    with open(write_input(folder, drill, questions), "rb") as keys:
        run = subprocess.run(faketime() + [program], stdin=keys, capture_output=True)
    summary = b"out of  %d  right" % questions
    if run.returncode != 0 or summary not in run.stdout:
        sys.exit(f"bench: the {drill.decode()} drill did not reach its summary (status "
                 f"{run.returncode})")


def timed_run(program, path):
    with open(path, "rb") as keys, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        status = subprocess.run(faketime() + [program], stdin=keys, stdout=sink).returncode
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"bench: {program} ended with status {status} on {path}")
    return elapsed


def callgrind(program, out_file, stdin_path=None, extra=(), fixed_clock=False):
    """Runs `program` under callgrind; gives the instruction count of every part it dumped."""
    for old in out_file.parent.glob(out_file.name + "*"):
        old.unlink()
    command = (faketime() if fixed_clock else []) + [
        "valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", *extra, program]
    with open(stdin_path or os.devnull, "rb") as keys, open(os.devnull, "wb") as sink:
        run = subprocess.run(command, stdin=keys, stdout=sink, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"bench: callgrind run of {program} failed:\n{run.stderr[-2000:]}")
    # One count per dump file, in the order callgrind numbers them.
    dumps = {}
    for dump in out_file.parent.glob(out_file.name + "*"):
        text = dump.read_text(errors="replace")
        number = re.search(r"^part: (\d+)", text, re.M)
        total = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
        dumps[int(number.group(1)) if number else 1] = int(total.group(1))
    return [dumps[k] for k in sorted(dumps)]


def self_costs(out_file):
    """Instructions of each function's own, from a callgrind dump."""
    run = subprocess.run(["callgrind_annotate", "--inclusive=no", "--auto=no", "--threshold=100",
                          str(out_file)], capture_output=True, text=True)
    listing = run.stdout.split("file:function", 1)[-1]
    totals = {}
    for line in listing.splitlines():
        # «N (P%)  file:function [object]»; lines of inlined code name the header instead.
        match = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+[^:]*:(.*?)(?: \[[^\]]*\])?$", line)
        if match:
            name = match.group(2)
            totals[name] = totals.get(name, 0) + int(match.group(1).replace(",", ""))
    return totals


def hot_spots(few_file, many_file, steps, count=8):
    """The functions with the most instructions of their own per step: the difference of a
    run of few steps and one of many, divided by the `steps` between them."""
    few, many = self_costs(few_file), self_costs(many_file)
    per_step = {name: (value - few.get(name, 0)) / steps for name, value in many.items()}
    ranked = sorted(per_step.items(), key=lambda item: -item[1])[:count]
    return [(value, shorter(name)) for name, value in ranked]


def shorter(name):
    for long, short in (("std::basic_string_view<char, std::char_traits<char> >", "string_view"),
                        ("std::__cxx11::basic_string<char, std::char_traits<char>, "
                         "std::allocator<char> >", "string")):
        name = name.replace(long, short)
    return name


# Peak resident memory is read as VmHWM from /proc while the process is alive: the rusage of
# a child also counts the pages of the parent it was forked from. To catch a process at its very
# end, its output goes to a pipe of one page that is nearly full, so that its last write blocks.
PIPE_PAGE = 4096


def small_pipe(room):
    """A pipe of one page with only `room` bytes free; gives (read end, write end)."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, PIPE_PAGE)
    os.write(write_end, b"x" * (PIPE_PAGE - room))
    return read_end, write_end


def peak_kib(pid):
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^VmHWM:\s+(\d+) kB", status, re.M).group(1))


def peak_at_last_write(process, read_end, write_end):
    """VmHWM once the process blocks in write(2), then lets it finish."""
    deadline = time.monotonic() + 10
    while not Path(f"/proc/{process.pid}/syscall").read_text().startswith("1 "):
        if time.monotonic() > deadline or process.poll() is not None:
            sys.exit("bench: the process never blocked in its last write")
        time.sleep(0.005)
    peak = peak_kib(process.pid)
    os.close(write_end)
    while os.read(read_end, 65536):
        pass
    os.close(read_end)
    process.wait()
    return peak


def reference_peak_kib(reference, output_size):
    # The reference writes its rows in one write at exit; leave too little room for it.
    read_end, write_end = small_pipe(output_size - 1)
    process = subprocess.Popen([reference], stdin=subprocess.DEVNULL, stdout=write_end)
    return peak_at_last_write(process, read_end, write_end)


def program_peaks_kib(program):
    """VmHWM at the first menu prompt, and at the last write after «w»."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, PIPE_PAGE)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=write_end)
    shown = b""
    while not shown.endswith(MENU_PROMPT):
        chunk = os.read(read_end, 65536)
        if not chunk:
            sys.exit("bench: the program ended before its menu prompt")
        shown += chunk
    at_prompt = peak_kib(process.pid)
    # The echo of «w» and the line end are its last bytes: leave room for fewer.
    os.write(write_end, b"x" * (PIPE_PAGE - 2))
    process.stdin.write(b"w\r")
    process.stdin.close()
    return at_prompt, peak_at_last_write(process, read_end, write_end)


def figure(label, value, command):
    print(f"  {label:<44} {value}")
    print(f"      $ {command}")


def ratio(value, reference):
    return f"{value / reference:.2f}x" if reference else "-"


def key_figures(build, program, folder, count):
    """A typed key at the menu prompt against the raw echo and the ncurses echo."""
    subjects = [keys.Subject("program", program, MENU_PROMPT, b"w\r"),
                keys.Subject("raw", str(build / "bench" / "raw_echo"), b"ready> ", b"q")]
    ncurses = build / "bench" / "ncurses_echo"
    if ncurses.exists():
        subjects.insert(1, keys.Subject("ncurses", str(ncurses), b"ready> ", b"q"))
    else:
        print("  ncurses (libncurses-dev) is missing: no ncurses echo")
    erase = keys.erase_character()
    few, many = count, 2 * count
    window = f"keys {few + 1} to {many}, «x» and Backspace in turn; (count({many}) - " \
             f"count({few})) / {many - few}"
    where = f"a pseudo-terminal of {keys.COLUMNS}x{keys.ROWS}, TERM=xterm-256color"
    print(f"One typed key at a text prompt ({where}; {window})")

    instructions = {s.name: keys.instructions_per_key(s, few, many, erase, folder)
                    for s in subjects}
    raw = instructions["raw"]
    for s in subjects:
        goal = "   (goal: at most 3,000)" if s.name == "program" else ""
        vs = f"; {ratio(instructions[s.name], raw)} the raw echo" if s.name != "raw" else ""
        figure(f"{s.name}: instructions per key", f"{instructions[s.name]:,.0f}{vs}{goal}",
               f"valgrind --tool=callgrind {s.program}   (on the terminal)")
    out = folder / f"keys-program-{many}.callgrind"
    print(f"      program, most instructions of their own, per key ({out.name}):")
    for value, function in hot_spots(folder / f"keys-program-{few}.callgrind", out, many - few):
        print(f"      {value:8,.0f}  {function[:110]}")

    for s in subjects:
        total, by_name = keys.syscalls_per_key(s, few, many, erase, folder)
        calls = ", ".join(f"{n:g} {name}" for name, n in sorted(by_name.items()))
        goal = "   (goal: at most 3)" if s.name == "program" else ""
        figure(f"{s.name}: system calls per key", f"{total:g} ({calls}){goal}",
               f"strace -o FILE {s.program}   (on the terminal; calls counted in FILE)")

    times = {s.name: s.run(many, erase) for s in subjects}
    raw_median, raw_p99 = keys.percentile(times["raw"], 0.5), keys.percentile(times["raw"], 0.99)
    for s in subjects:
        median, p99 = keys.percentile(times[s.name], 0.5), keys.percentile(times[s.name], 0.99)
        figure(f"{s.name}: key-to-echo time, median / p99",
               f"{ratio(median, raw_median)} / {ratio(p99, raw_p99)} the raw echo's",
               f"{s.program}   (on the terminal, {many} keys, no tool in between)")


def check_reference(program, reference, folder):
    """The colour reference must write what the program writes for each question."""
    path = write_input(folder, b"c", 1000)
    runs = []
    for command in (program, reference):
        with open(path, "rb") as keys_in:
            runs.append(subprocess.run(faketime() + [command], stdin=keys_in,
                                       capture_output=True).stdout)
    if not runs[1] or runs[1] not in runs[0]:
        sys.exit("bench: the colour reference does not write the program's questions")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", type=Path, help="the Release build folder")
    parser.add_argument("--questions", type=int, default=1_000_000,
                        help="questions of each timed drill")
    parser.add_argument("--counted", type=int, nargs=2, default=[10_000, 30_000],
                        metavar=("FEW", "MANY"), help="question counts of the callgrind runs")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs; the best counts")
    parser.add_argument("--micro-time", default="0.5", help="--benchmark_min_time")
    parser.add_argument("--memory-runs", type=int, default=9, help="runs of each memory figure")
    parser.add_argument("--keys", type=int, default=1000,
                        help="typed keys measured (the difference of this and twice this)")
    args = parser.parse_args()

    build = args.build.resolve()
    program = str(build / "resistor-trainer")
    reference = str(build / "bench" / "startup_reference")
    folder = build / "bench-data"
    folder.mkdir(exist_ok=True)
    root = Path(__file__).resolve().parent.parent

    # The reference must write exactly what the program writes before its prompt.
    menu = subprocess.run([program], input=b"w\r", capture_output=True).stdout
    ref_out = subprocess.run([reference], capture_output=True).stdout
    if menu != ref_out + MENU_PROMPT + b"w\r\n":
        sys.exit("bench: the start-up reference does not write the program's menu rows")

    key_figures(build, program, folder, args.keys)

    drills = [(b"c", "colour"), (b"r", "resistor")]
    few, many = args.counted
    print(f"\nInstructions per piped question (callgrind: ({many:,} questions - {few:,} questions)"
          f" / {many - few:,})")
    colour_reference = str(build / "bench" / "colour_reference")
    check_reference(program, colour_reference, folder)
    reference_counts = [sum(callgrind(colour_reference, folder / f"colour-ref-{n}.callgrind",
                                      write_input(folder, b"c", n), fixed_clock=True))
                        for n in (few, many)]
    per_reference = (reference_counts[1] - reference_counts[0]) / (many - few)
    figure("plain loop, the colour drill's bytes", f"{per_reference:,.0f}",
           f"faketime -f '{FIXED_CLOCK}' valgrind --tool=callgrind {colour_reference} "
           f"< {folder}/c-N.in   (N = {few}, {many})")
    goals = {b"c": 750, b"r": 1650}
    for drill, name in drills:
        counts = []
        for questions in (few, many):
            out = folder / f"{name}-{questions}.callgrind"
            counts.append(sum(callgrind(program, out, write_input(folder, drill, questions),
                                        fixed_clock=True)))
        per_question = (counts[1] - counts[0]) / (many - few)
        vs = f"; {ratio(per_question, per_reference)} the plain loop" if drill == b"c" else ""
        figure(f"{name} drill: instructions per question",
               f"{per_question:,.0f}{vs}   (goal: at most {goals[drill]:,})",
               f"faketime -f '{FIXED_CLOCK}' valgrind --tool=callgrind {program} "
               f"< {folder}/{drill.decode()}-N.in   (N = {few}, {many})")
        print(f"      most instructions of their own, per question ({out.name}):")
        for value, function in hot_spots(folder / f"{name}-{few}.callgrind", out, many - few):
            print(f"      {value:8,.0f}  {function[:110]}")

    print("\nStart-up (callgrind; the program's first part ends at its first read, the prompt)")
    # Both are linked alike: their relative relocations packed (DT_RELR) or both not.
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
    print("      relative relocations: "
          + ("packed (-z pack-relative-relocs)" if "(RELR)" in dynamic else "not packed"))
    w_keys = folder / "w.in"
    w_keys.write_bytes(b"w\r")
    dumps = callgrind(program, folder / "startup.callgrind", w_keys, ["--dump-before=read"])
    ref_total = sum(callgrind(reference, folder / "reference.callgrind"))
    to_prompt, to_end = dumps[0], sum(dumps)
    figure("reference (23 menu rows, exit)", f"{ref_total:,} instructions",
           f"valgrind --tool=callgrind {reference}")
    figure("program to the first menu prompt",
           f"{to_prompt:,} instructions ({to_prompt / ref_total:.2f}x; target: at most 1.5x)",
           f"valgrind --tool=callgrind --dump-before=read {program} < {w_keys}   (first dump)")
    figure("program to the end on «w»",
           f"{to_end:,} instructions ({to_end / ref_total:.2f}x; goal: at most 1.05x)",
           f"valgrind --tool=callgrind {program} < {w_keys}   (all dumps)")

    print("\nPeak resident memory (VmHWM, read while the process waits: at the prompt for its"
          f" first key, at the end in its last write; the median of {args.memory_runs} runs)")
    # Which pages of the shared libraries a process maps varies from run to run: the median of
    # a few runs.
    runs = args.memory_runs
    ref_rss = sorted(reference_peak_kib(reference, len(ref_out)) for _ in range(runs))[runs // 2]
    peaks = [program_peaks_kib(program) for _ in range(runs)]
    at_prompt = sorted(peak[0] for peak in peaks)[runs // 2]
    at_end = sorted(peak[1] for peak in peaks)[runs // 2]
    figure("reference", f"{ref_rss:,} KiB", f"{reference}")
    figure("program at the first menu prompt",
           f"{at_prompt:,} KiB ({at_prompt / 1024:.2f} MiB; target: under 4 MiB)",
           f"{program}   (stdin a pipe, nothing typed yet)")
    figure("program at the end on «w»",
           f"{at_end:,} KiB ({at_end / ref_rss:.2f}x; goal: at most 1.15x)",
           f"printf 'w\\r' | {program}")

    print(f"\nPiped drill throughput ({args.questions:,} questions, clock frozen at {FIXED_CLOCK},"
          " output to /dev/null; best of %d)" % args.repeat)
    for drill, name in drills:
        check_drill(program, folder, drill)
        path = write_input(folder, drill, args.questions)
        best = min(timed_run(program, path) for _ in range(args.repeat))
        figure(f"{name} drill: questions per second", f"{args.questions / best:,.0f}",
               f"faketime -f '{FIXED_CLOCK}' {program} < {path} > /dev/null")

    print("\nTerminal bytes")
    script = root / "scripts" / "terminal-bytes"
    if os.access(script, os.X_OK):
        print("      $ scripts/terminal-bytes   (its own build, in build-term)", flush=True)
        subprocess.run([str(script)], check=True)
    else:
        print("  scripts/terminal-bytes is not there yet: no terminal figures")

    print("\nMicro benchmarks", flush=True)
    micro = build / "bench" / "micro_bench"
    if micro.exists():
        print(f"      $ {micro} --benchmark_min_time={args.micro_time}", flush=True)
        subprocess.run([str(micro), f"--benchmark_min_time={args.micro_time}"], check=True)
    else:
        print("  not built: Google Benchmark (libbenchmark-dev) is missing")


if __name__ == "__main__":
    main()
