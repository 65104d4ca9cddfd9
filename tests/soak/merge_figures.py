#!/usr/bin/env python3
"""Merges the soak workers' figure lines into one line per class.

Reads lines "<class>: <name> <number>, <name> <number>, ..." on stdin. The
numbers of a class's lines are added up, except for names beginning with
"most" or "ms", of which the largest is kept. Classes come out in the order
they first appear.
"""
import sys


def parse(line):
    name, _, values = line.partition(": ")
    pairs = []
    for item in values.split(", "):
        key, _, number = item.rpartition(" ")
        pairs.append((key, int(number)))
    return name, pairs


def main():
    merged = {}
    for line in sys.stdin:
        line = line.strip()
        if not line or ": " not in line:
            continue
        name, pairs = parse(line)
        if name not in merged:
            merged[name] = dict(pairs)
            continue
        for key, number in pairs:
            keep_largest = key.startswith("most") or key.startswith("ms")
            old = merged[name].get(key, 0)
            merged[name][key] = max(old, number) if keep_largest else old + number
    for name, values in merged.items():
        print(name + ": " + ", ".join(f"{key} {number}" for key, number in values.items()))


if __name__ == "__main__":
    main()
