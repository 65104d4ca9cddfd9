#!/usr/bin/env python3
"""Writes config.ini and three sample profiles (config/Default0.gmp to
Default2.gmp) into a demo program folder.

The profiles carry every key of a profile file, with the default values and
a few changes each: a user macro, a key combination and a built-in shortcut
on some buttons, and a game (GAME_FILE) for the third profile. Button records are 460-byte MacroKeyInfo records in the
structure encoding of the profile functions: two upper-case hexadecimal
digits per byte, then one checksum byte, the sum of the bytes modulo 256.

Usage: write_demo_config.py <program folder>
"""

import os
import struct
import sys

RECORD_SIZE = 460
OSD_SETTINGS_SIZE = 348

# Function types used below.
MACRO = 16
KEY_COMBINATION = 5
SELECT_ALL_SHORTCUT = 57  # Ctrl+A, played by the mouse itself
DEFAULT_FUNCTIONS = (1, 2, 3, 8, 7, 13, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10)

PRESS, RELEASE = 1, 2
KEY_H, KEY_I, KEY_C, KEY_TAB = 0x0B, 0x0C, 0x06, 0x2B
SHIFT, CTRL, ALT = 0x02, 0x04, 0x08  # KeyCombination modifier bits
KEY_LEFT_SHIFT = 0xE1

# Profile 3 becomes current while this program is in front (./run: game racer).
GAME_FILE = r"C:\Games\Racer\racer.exe"


def structure_value(data):
    return data.hex().upper() + "%02X" % (sum(data) % 256)


def button_record(index, function, name="", repeat=0, actions=(), combination=None):
    """One MacroKeyInfo: actions are (code, kind, delay in ms)."""
    record = bytearray(RECORD_SIZE)
    record[0] = index
    record[1] = function
    encoded_name = name.encode("ascii")[:19]
    record[12:12 + len(encoded_name)] = encoded_name
    struct.pack_into("<iH", record, 32, repeat, len(actions))
    for slot, (code, kind, delay) in enumerate(actions[:40]):
        struct.pack_into("<BBH", record, 38 + 4 * slot, code, kind, delay)
    if combination is not None:
        key, modifiers = combination
        record[38] = key
        record[39] = modifiers
    return bytes(record)


def typed(*keys, delay=40):
    actions = []
    for key in keys:
        actions += [(key, PRESS, delay), (key, RELEASE, delay)]
    return actions


def default_buttons():
    return [button_record(b, DEFAULT_FUNCTIONS[b]) for b in range(16)]


def profile_text(number, changes, buttons):
    values = {
        "ProFileName": "Default%d" % (number + 1), "GameFile": "",
        "DbleClickSpeed": 500, "ScrollWheelSpeed": 3, "ScrollWheelFlag": 0, "MouseSpeed": 10,
        "Acceleration": 10, "AccelerationFlag": 0, "MouseTrails": 4, "bMouseTrails": 0,
        "TiltSpeed": 3, "PollingRate": 3, "MediaOption": 0, "Orientation": 0,
        "XYSynchronous": 1, "Sensitivity_X": 10, "Sensitivity_Y": 10, "Cpi_X": 0, "Cpi_Y": 0,
        "XYCpiFlag": 0,
    }
    values.update({"LedDPIColor%d" % i: 0 for i in range(4)})
    levels = (8, 16, 24, 32, 40, 64, 100, 320)
    values.update({"CpiLevel_X%d" % i: v for i, v in enumerate(levels)})
    values.update({"CpiLevel_Y%d" % i: v for i, v in enumerate(levels)})
    values.update({
        "CpiStep": 2, "ColorFlag": 0, "LightSwitch": 2, "LightType": 2, "ColorOptions": 18,
        "ColorType": 0, "ClCustom": 0x00FF0000, "DPIColor": 0, "ColorChangeMode": 0,
        "OTGSpeed": 10, "HeartBFlag": 1, "HeartBSpeed": 20,
    })
    colours = (0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x0061FF, 0xFFFFFF)
    values.update({"ClDPICustom%d" % i: v for i, v in enumerate(colours)})
    values.update({"DPIColorType%d" % i: 1 for i in range(8)})
    values.update({"dpiStepFlag%d" % i: 1 for i in range(8)})
    indicators = (1, 2, 3, 4, 4, 5, 5, 6, 6, 0)
    values.update({"dpibyDpiIndicator%d" % i: v for i, v in enumerate(indicators)})
    values["DpiIndicationType"] = 1
    values.update(changes)
    values.update({"MacroKeyInfo%d" % b: structure_value(r) for b, r in enumerate(buttons)})
    lines = ["[Setting]"] + ["%s=%s" % (key, value) for key, value in values.items()]
    return "\r\n".join(lines) + "\r\n"


def sample_profiles():
    first = default_buttons()
    say_hi = [(KEY_LEFT_SHIFT, PRESS, 40), (KEY_H, PRESS, 40), (KEY_H, RELEASE, 40),
              (KEY_LEFT_SHIFT, RELEASE, 40)] + typed(KEY_I)
    first[3] = button_record(3, MACRO, "Say Hi", 1, say_hi)
    first[4] = button_record(4, KEY_COMBINATION, combination=(KEY_C, CTRL))
    first[5] = button_record(5, SELECT_ALL_SHORTCUT)

    second = default_buttons()
    second[3] = button_record(3, MACRO, "Slow hi", 2, typed(KEY_H, KEY_I, delay=1500))
    second[4] = button_record(4, KEY_COMBINATION, combination=(KEY_TAB, ALT))

    third = default_buttons()
    third[4] = button_record(4, KEY_COMBINATION, combination=(KEY_I, CTRL | SHIFT))

    return [
        profile_text(0, {"ProFileName": "Everyday"}, first),
        profile_text(1, {"ProFileName": "Precision", "CpiStep": 0, "PollingRate": 1,
                         "LightSwitch": 1, "LightType": 0}, second),
        profile_text(2, {"ProFileName": "Fast", "CpiStep": 6, "Sensitivity_X": 14,
                         "Sensitivity_Y": 14, "LightSwitch": 0, "GameFile": GAME_FILE}, third),
    ]


def osd_settings():
    """Every notice on, so the demo shows the messages to the OSD program."""
    record = bytearray(OSD_SETTINGS_SIZE)
    struct.pack_into("<ii", record, 8, 1, 1)  # ShowProfileOsd, ShowMacroOsd
    struct.pack_into("<i", record, 24, 1)  # ShowCpiOsd
    return structure_value(bytes(record))


def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "config"), exist_ok=True)
    for number, text in enumerate(sample_profiles()):
        with open(os.path.join(folder, "config", "Default%d.gmp" % number), "w",
                  newline="") as f:
            f.write(text)
    with open(os.path.join(folder, "config.ini"), "w", newline="") as f:
        f.write("[Setting]\r\nCurrentProfile=0\r\nMouseType=0\r\nMouseColor=0\r\n"
                "[OSDSetting]\r\nconfig=%s\r\n" % osd_settings())


if __name__ == "__main__":
    main()
