#!/usr/bin/env python3
"""Prints what Linux itself takes to truncate and rewrite a small file in a
folder, as a config.ini write does under Wine (the file is opened for
writing with truncation, written and closed), spaced as the CPI events come:
a figure line for ./bench."""
import os
import statistics
import sys
import time

ROUNDS = 60
SPACING_S = 0.003
SIZE = 790  # the benchmark's config.ini


def main():
    path = os.path.join(sys.argv[1], "rewrite_cost.ini")
    text = b"x" * SIZE
    times = []
    for _ in range(ROUNDS):
        time.sleep(SPACING_S)
        start = time.perf_counter()
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(fd, text)
        os.close(fd)
        times.append((time.perf_counter() - start) * 1e6)
    os.remove(path)
    print(f"[ FIGURE ] notice_file_rewrite_us {statistics.median(times):.1f}")


if __name__ == "__main__":
    main()
