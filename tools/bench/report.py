#!/usr/bin/env python3
"""Turns the figures ./bench collected into docs/performance.md and the macro
lateness plot, and prints the table. The figures are the "[ FIGURE ] name
value" lines of the benchmark logs; the lateness series are the files the
macro benchmarks wrote, one value (ms) per action."""

import argparse
import os
import platform
import re
import subprocess

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FIGURE = re.compile(r"^\[ FIGURE \] (\S+) (\S+)$")
MACROS = [("40x10ms", "40 actions x 10 ms", 10), ("200x1ms", "200 actions x 1 ms", 1),
          ("800x10ms", "800 actions x 10 ms (40 played 20 times)", 10),
          ("800x10ms_loaded", "800 actions x 10 ms beside a busy thread per core", 10)]
WAIT = re.compile(r"^\[ WAIT \] (\S+) (.*)$")
WAIT_OPTIONS = [
    ("spin_yield", "Sleep while more than 1.5 ms remain, then Sleep(0) (the player before)"),
    ("sleep_short_spin", "timeBeginPeriod(1), Sleep while more than 0.3 ms remain, then Sleep(0)"),
    ("sleep_raised", "timeBeginPeriod(1), Sleep of the remaining ms rounded up"),
    ("hires_timer", "CREATE_WAITABLE_TIMER_HIGH_RESOLUTION timer set to the deadline"),
    ("timer", "plain waitable timer set to the deadline, timeBeginPeriod(1)"),
    ("nt_delay", "NtDelayExecution to the deadline (100 ns units)"),
    ("event_wait", "WaitForSingleObject on an unset event, the remaining ms rounded up"),
]


def figures(log):
    found = {}
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                match = FIGURE.match(line.strip())
                if match:
                    found[match.group(1)] = float(match.group(2))
    return found


def series(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as values:
        return [float(v) for v in values if v.strip()]


def shown(value, digits=3, unit=""):
    return "not measured" if value is None else f"{value:.{digits}f}{unit}"


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo", encoding="utf-8") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo", encoding="utf-8") as info:
        memory_gb = int(info.readline().split()[1]) / 1024 / 1024
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    return f"{model}, {os.cpu_count()} cores, {memory_gb:.0f} GB, Linux {platform.release()}, {wine}"


def wait_table(log):
    """The lines of wait_options.exe as a table."""
    found = {}
    if os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                match = WAIT.match(line.strip())
                if match:
                    found[match.group(1)] = match.group(2).split()
    rows = ["| way of waiting | CPU of a core | lateness median | 99th percentile | worst | early |",
            "|---|---|---|---|---|---|"]
    for key, text in WAIT_OPTIONS:
        words = found.get(key)
        if words is None:
            rows.append(f"| {text} | not measured | | | | |")
        elif words[0] == "refused":
            rows.append(f"| {text} | refused ({' '.join(words[1:])}) | | | | |")
        else:
            values = dict(zip(words[0::2], words[1::2]))
            rows.append(f"| {text} | {values['cpu_percent']} % | {values['p50_ms']} ms | "
                        f"{values['p99_ms']} ms | {values['worst_ms']} ms | {values['early']} |")
    return "\n".join(rows)


def plot(folder, path, before_commit):
    fig, axes = plt.subplots(2, 2, figsize=(12, 9))
    for axis, (key, title, delay) in zip(axes.flat, MACROS):
        for label, colour, name in [(f"before ({before_commit})", "tab:red", "before"),
                                    ("after", "tab:blue", "after"),
                                    ("macro_reference.exe", "tab:green", "reference_after")]:
            lateness = series(folder, f"macro_{key}_{name}.txt")
            stored = [i * delay for i in range(len(lateness))]
            axis.plot(stored, lateness, marker=".", linestyle="-", linewidth=0.8, color=colour,
                      label=label)
        axis.set_title(f"macro of {title}")
        axis.set_xlabel("stored time of the action (ms)")
        axis.set_ylabel("lateness (ms)")
        axis.grid(True, alpha=0.3)
        axis.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=110)


MEMORY_KINDS = [
    ("stacks", "thread stacks (the Windows stack and Wine's own stack of each thread)"),
    ("own_image", "the program's own .exe"),
    ("libraries", "the DLLs and Wine's Linux libraries"),
    ("windows_allocations", "Windows allocations (heaps, thread blocks, bitmaps)"),
    ("wine_heap", "Wine's Linux heap"),
    ("other", "other (mapped files and sections, Wine's own mappings)"),
]


def memory_table(get):
    """The private resident memory of both processes by kind, in MB."""
    monitor_threads, reference_threads = get("memory_threads_monitor"), get("memory_threads_reference")
    rows = ["| kind | monitor.exe | reference | difference |", "|---|---|---|---|"]
    if monitor_threads is not None and reference_threads is not None:
        rows.append(f"| threads | {monitor_threads:.0f} | {reference_threads:.0f} | "
                    f"{monitor_threads - reference_threads:+.0f} |")
    for key, text in MEMORY_KINDS:
        monitor, reference = get(f"memory_{key}_mb_monitor"), get(f"memory_{key}_mb_reference")
        difference = "-" if None in (monitor, reference) else f"{monitor - reference:+.2f}"
        rows.append(f"| {text} | {shown(monitor, 2)} | {shown(reference, 2)} | {difference} |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--before-commit", required=True)
    parser.add_argument("--load", default="")
    parser.add_argument("--date", required=True, help="when the run began")
    parser.add_argument("--doc", required=True)
    parser.add_argument("--plot", required=True)
    args = parser.parse_args()

    now = figures(os.path.join(args.out, "after.log"))
    was = figures(os.path.join(args.out, "before.log"))
    get = now.get

    rows = [
        ("full upload wall time / sum of its specified waits (with macros; default profiles)",
         f"{shown(get('upload_macros_ratio'), 4)}; {shown(get('upload_defaults_ratio'), 4)}",
         "", "<= 1.02"),
    ]
    for key, title, _ in MACROS:
        floor = f"macro_{key}_reference"
        rows.append((f"macro of {title}: duration / stored delays",
                     shown(get(f"macro_{key}_ratio"), 4), shown(was.get(f"macro_{key}_ratio"), 4),
                     "<= 1.005"))
        rows.append((f"the same macro: lateness against the player's timeline, 99th percentile; "
                     "worst",
                     f"{shown(get(f'macro_{key}_p99_ms'), 2, ' ms')}; "
                     f"{shown(get(f'macro_{key}_worst_ms'), 2, ' ms')}",
                     f"{shown(was.get(f'macro_{key}_p99_ms'), 2, ' ms')}; "
                     f"{shown(was.get(f'macro_{key}_worst_ms'), 2, ' ms')}",
                     "<= 1 ms; <= 2 ms"))
        rows.append(("the same keys from macro_reference.exe (the same input calls on the same "
                     "timeline and wait): lateness, 99th percentile; worst",
                     f"{shown(get(f'{floor}_p99_ms'), 2, ' ms')}; "
                     f"{shown(get(f'{floor}_worst_ms'), 2, ' ms')}", "", ""))
        rows.append(("the same macro: stalls (actions sent more than 5 ms late) that moved the "
                     "timeline, and by how much in all; macro_reference.exe",
                     f"{shown(get(f'macro_{key}_stalls'), 0)} ({shown(get(f'macro_{key}_stalled_ms'), 1, ' ms')}); "
                     f"{shown(get(f'{floor}_stalls'), 0)} ({shown(get(f'{floor}_stalled_ms'), 1, ' ms')})",
                     f"{shown(was.get(f'macro_{key}_stalls'), 0)} "
                     f"({shown(was.get(f'macro_{key}_stalled_ms'), 1, ' ms')})", ""))
        rows.append((f"the same macro: the monitor's CPU time over the playback, share of a core; "
                     "macro_reference.exe's",
                     f"{shown(get(f'macro_{key}_cpu_percent'), 2, ' %')}; "
                     f"{shown(get(f'{floor}_cpu_percent'), 2, ' %')}",
                     shown(was.get(f"macro_{key}_cpu_percent"), 2, " %"),
                     "<= 2 %" if key.startswith("800") else ""))
    rows += [
        ("idle CPU with the mouse connected / a minimal program doing the same 2 s process check "
         f"(CPU ms: {shown(get('idle_cpu_ms_monitor'), 1)} / {shown(get('idle_cpu_ms_reference'), 1)})",
         shown(get("idle_cpu_ms_ratio"), 2), "", "<= 1.2"),
        ("private resident memory / a minimal program that loads the same libraries, looks up "
         "and shows the same tray icon and has three threads "
         f"(MB: {shown(get('memory_private_mb_monitor'), 2)} / "
         f"{shown(get('memory_private_mb_reference'), 2)})",
         shown(get("memory_private_mb_ratio"), 3), "", "<= 1.10"),
        ("the same without the thread stacks, as on Windows, where unused stack pages are never "
         f"committed (MB: {shown(get('memory_private_without_stacks_mb_monitor'), 2)} / "
         f"{shown(get('memory_private_without_stacks_mb_reference'), 2)})",
         shown(get("memory_private_without_stacks_mb_ratio"), 3), "", "<= 1.10"),
        ("CPI event to the OSD notice / a program that makes the same calls in the same order, "
         f"median (ms: {shown(get('notice_median_ms_monitor'), 3)} / "
         f"{shown(get('notice_median_ms_reference'), 3)})",
         shown(get("notice_median_ms_ratio"), 3), "", "<= 1.2"),
        ("the same, 90th percentile "
         f"(ms: {shown(get('notice_p90_ms_monitor'), 3)} / {shown(get('notice_p90_ms_reference'), 3)})",
         shown(get("notice_p90_ms_ratio"), 3), "", "<= 1.2"),
        ("CPI event to the OSD notice / a bare post of the notice, median "
         f"(ms: {shown(get('notice_bare_median_ms_monitor'), 3)} / "
         f"{shown(get('notice_bare_median_ms_reference'), 3)})",
         shown(get("notice_bare_median_ms_ratio"), 3), "", ""),
        ("start to the hidden window / a minimal window program (median ms: "
         f"{shown(get('start_ms_monitor'), 1)} / {shown(get('start_ms_reference'), 1)})",
         shown(get("start_ms_ratio"), 3), "", "<= 1.5"),
    ]

    plot(args.out, args.plot, args.before_commit)

    table = ["| figure | this build | before (" + args.before_commit + ") | goal |",
             "|---|---|---|---|"]
    table += [f"| {f} | {n} | {b or '-'} | {g} |" for f, n, b, g in rows]
    steps = [("find_windows", "FindWindowA for the customizer and the OSD program"),
             ("shared_block_copy", "named mutex, 42,796-byte copy into the section, release"),
             ("trace_line", "OutputDebugStringA of the trace line"),
             ("format_text", "formatting \"CPI: %d\""),
             ("config_write", "WritePrivateProfileStringA of the text into config.ini"),
             ("post", "PostMessageA")]
    profile = ["| call | median |", "|---|---|"]
    profile += [f"| {text} | {shown(get(f'notice_step_{key}_us'), 1, ' us')} |" for key, text in steps]
    notice_summary = "The notice was not measured."
    monitor_ms, reference_ms = get("notice_median_ms_monitor"), get("notice_bare_median_ms_reference")
    step_us = [get(f"notice_step_{key}_us") for key, _ in steps]
    if monitor_ms is not None and reference_ms is not None and None not in step_us:
        write_us = get("notice_step_config_write_us")
        same_ms = get("notice_median_ms_reference")
        notice_summary = (
            f"Together the calls take {sum(step_us):.0f} us, the write into `config.ini` "
            f"{write_us:.0f} us of it. The monitor's median from event to notice, "
            f"{monitor_ms:.3f} ms, is {monitor_ms - reference_ms:.3f} ms above the bare answer's "
            f"{reference_ms:.3f} ms; the program that makes the same calls took "
            f"{shown(same_ms, 3, ' ms')}.")
        rewrite_us = get("notice_file_rewrite_us")
        if rewrite_us is not None:
            notice_summary += (
                f" For comparison, Linux itself takes {rewrite_us:.0f} us (median) to truncate, "
                "write and close a file of that size on the file system of the program folder, "
                "spaced as the events come (measured from Python, which adds some 20 us).")
    committed = (f"committed private regions {shown(get('memory_private_regions_monitor_mb'), 2)} MB "
                 f"against {shown(get('memory_private_regions_reference_mb'), 2)} MB; writable image "
                 f"pages {shown(get('memory_image_writable_monitor_mb'), 2)} MB against "
                 f"{shown(get('memory_image_writable_reference_mb'), 2)} MB")

    memory_kinds = memory_table(get)

    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "performance.md.in"),
              encoding="utf-8") as template:
        text = template.read()
    text = text.format(
        date=args.date,
        machine=machine(), load=args.load or "not recorded", table="\n".join(table),
        profile="\n".join(profile), notice_summary=notice_summary, committed=committed,
        memory_kinds=memory_kinds, plot=os.path.basename(args.plot),
        waits=wait_table(os.path.join(args.out, "waits.log")),
        before=args.before_commit)
    with open(args.doc, "w", encoding="utf-8") as doc:
        doc.write(text)
    print("\n".join(table))
    print(f"\nwritten: {args.doc}, {args.plot}")


if __name__ == "__main__":
    main()
