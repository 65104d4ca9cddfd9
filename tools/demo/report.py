#!/usr/bin/env python3
"""Shows what the monitor did since the last call, for ./run: the new lines
of vmouse.log with the commands to the mouse decoded, the messages the
companion stand-ins received, what the demo target window received
(target.log, decoded by target_input.py), and the config.ini entries that
changed. Profiles are shown as the user numbers them, 1 to 5, with the
monitor's index 0 to 4 beside them where the monitor uses an index.

It first waits until the logs have been quiet for a moment (an upload takes
a few seconds; a game check comes every 2 s), at most --wait seconds. What
was shown is remembered in <folder>/.report-state.

Usage: report.py <program folder> [--wait SECONDS] [--quiet SECONDS]
"""

import argparse
import configparser
import json
import os
import time

import target_input

COMMANDS = {
    1: "start",
    2: "active profile",
    3: "report rate",
    4: "CPI level",
    12: "settings block",
    13: "button table",
    15: "macro",
}

COMPANION_LOGS = (
    ("customizer", "Brellcast.log"),
    ("OSD program", "HalvarOSD.log"),
    ("CPU applet", os.path.join("Applets", "Nimbrel.log")),
    ("mail applet", os.path.join("Applets", "Quorvane.log")),
)

CONFIG_ENTRIES = (
    ("Setting", "CurrentProfile"),
    ("Setting", "Device"),
    ("OSDData", "Message"),
    ("MacroOSD", "Number"),
    ("MacroOSD", "MacroName"),
)

TARGET_LOG = "target.log"

# Longer than the 1,000 ms the monitor waits after an arrival before it uploads.
QUIET_SECONDS = 1.2

# The names of the five profiles, from config/Default0.gmp to Default4.gmp.
PROFILE_NAMES = {}


def profile_name(number):
    """'2 "Precision"' for profile number 2 (index 1)."""
    name = PROFILE_NAMES.get(number)
    return "%d \"%s\"" % (number, name) if name else "%d" % number


def read_profile_names(folder):
    for index in range(5):
        parser = configparser.ConfigParser(strict=False, interpolation=None)
        try:
            with open(os.path.join(folder, "config", "Default%d.gmp" % index),
                      encoding="latin-1") as f:
                parser.read_file(f)
        except (FileNotFoundError, configparser.Error):
            continue
        name = parser.get("Setting", "ProFileName", fallback="")
        if name:
            PROFILE_NAMES[index + 1] = name


def describe_command(data):
    code = data[0]
    name = COMMANDS.get(code, "command %d" % code)
    # The mouse numbers its on-board profiles 1 to 4, as the user does.
    if code == 2:
        detail = profile_name(data[1])
    elif code == 3:
        detail = "profile %s: every %d ms" % (profile_name(data[1]), data[2])
    elif code == 4:
        detail = "profile %s: level %d" % (profile_name(data[1]), data[2])
    elif code in (12, 13):
        detail = "profile %s, %d bytes follow" % (profile_name(data[1]), data[2])
    elif code == 15:
        detail = "number %d, %d bytes follow" % (data[1], data[2])
    else:
        detail = ""
    checksum = "" if sum(data) % 256 == 0xFF else "  (bad checksum)"
    return ("%-14s %s%s" % (name, detail, checksum)).rstrip()


def describe_driver_line(line, start_ms):
    words = line.split()
    if len(words) < 2 or not words[0].isdigit():
        return line
    offset = "+%5d ms" % (int(words[0]) - start_ms)
    call, rest = words[1], words[2:]
    refused = bool(rest) and rest[0] == "refused"
    if refused:
        rest = rest[1:]
    mark = "REFUSED " if refused else ""
    if call == "SetFeature" and len(rest) > 1:
        data = bytes(int(b, 16) for b in rest[1:])
        return "%s  %s%s" % (offset, mark, describe_command(data))
    if call == "WriteUSB" and len(rest) > 1:
        return "%s    %sdata, %s bytes: %s ..." % (offset, mark, rest[0], " ".join(rest[1:13]))
    return "%s  %s" % (offset, " ".join(words[1:]))


def describe_message(message, w_param, l_param):
    names = {
        16: "WM_CLOSE",
        74: "WM_COPYDATA",
        273: "WM_COMMAND %d" % w_param,
        1255: "1255: the current profile changed",
        1256: "1256: the settings are applied",
        1257: "1257: the mouse changed a setting",
        1326: "1326: the OSD settings changed (%#x)" % l_param,
    }
    if message == 1324:
        notices = {
            40: "show the profile notice, profile %s (index %d)"
                % (profile_name((l_param >> 16) + 1), l_param >> 16),
            50: "show the text of OSDData/Message",
            70: "show the macro notice of MacroOSD",
        }
        return "1324: " + notices.get(w_param, "notice %d" % w_param)
    return names.get(message, "%d %d %d" % (message, w_param, l_param))


def read_new(path, offset):
    try:
        with open(path, "rb") as f:
            f.seek(offset)
            data = f.read()
    except FileNotFoundError:
        return [], offset
    complete = data.rfind(b"\n") + 1
    lines = data[:complete].decode("latin-1").splitlines()
    return lines, offset + complete


def config_values(path):
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    try:
        with open(path, encoding="latin-1") as f:
            parser.read_file(f)
    except (FileNotFoundError, configparser.Error):
        return {}
    return {"%s/%s" % (s, k): parser.get(s, k, fallback=None) for s, k in CONFIG_ENTRIES}


def log_stamps(folder):
    paths = ["vmouse.log", "config.ini", TARGET_LOG] + [log for _, log in COMPANION_LOGS]
    sizes = []
    for path in paths:
        try:
            sizes.append(os.path.getmtime(os.path.join(folder, path)))
            sizes.append(os.path.getsize(os.path.join(folder, path)))
        except OSError:
            sizes.append(None)
    return sizes


def wait_until_quiet(folder, limit, quiet_seconds):
    end = time.monotonic() + limit
    last = log_stamps(folder)
    quiet_since = time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.1)
        now = log_stamps(folder)
        if now != last:
            last, quiet_since = now, time.monotonic()
        elif time.monotonic() - quiet_since >= quiet_seconds:
            return


def describe_config_value(entry, value):
    """CurrentProfile, an index from 0, with the profile's number beside it."""
    if entry == "Setting/CurrentProfile" and value.strip().lstrip("-").isdigit():
        return "%s (profile %s)" % (value, profile_name(int(value) + 1))
    return value


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("folder")
    arguments.add_argument("--wait", type=float, default=10.0)
    arguments.add_argument("--quiet", type=float, default=QUIET_SECONDS)
    options = arguments.parse_args()
    folder = options.folder
    read_profile_names(folder)
    state_path = os.path.join(folder, ".report-state")
    try:
        with open(state_path) as f:
            state = json.load(f)
    except (FileNotFoundError, ValueError):
        state = {"offsets": {}, "config": {}}

    wait_until_quiet(folder, options.wait, options.quiet)

    lines, state["offsets"]["vmouse.log"] = read_new(
        os.path.join(folder, "vmouse.log"), state["offsets"].get("vmouse.log", 0))
    if lines:
        print("mouse driver:")
        start = int(lines[0].split()[0]) if lines[0].split()[0].isdigit() else 0
        for line in lines:
            print("  " + describe_driver_line(line, start))

    for name, log in COMPANION_LOGS:
        lines, state["offsets"][log] = read_new(os.path.join(folder, log),
                                                state["offsets"].get(log, 0))
        for line in lines:
            words = line.split()
            if words == ["started"]:
                print("%s: started" % name)
            elif len(words) == 4:
                print("%s: got %s" % (name, describe_message(*map(int, words[1:]))))

    lines, state["offsets"][TARGET_LOG] = read_new(os.path.join(folder, TARGET_LOG),
                                                   state["offsets"].get(TARGET_LOG, 0))
    for line in target_input.describe(lines):
        print("demo target: " + line)

    values = config_values(os.path.join(folder, "config.ini"))
    for entry, value in values.items():
        if value is not None and state["config"].get(entry) != value:
            print("config.ini: %s = %s" % (entry, describe_config_value(entry, value)))
    state["config"] = values

    with open(state_path, "w") as f:
        json.dump(state, f)


if __name__ == "__main__":
    main()
