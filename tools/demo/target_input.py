"""Decodes what the demo target window (input_target --demo) received, from
the message lines of its log, for ./run's report:

    typed: Shift down, H, Shift up, i
    mouse: left click
    scrolled: left x3
    typed: Ctrl down, c x12, Ctrl up

A key pressed and released at once is one name (a letter in upper case while
Shift is down); modifiers, and keys held, show "down" and "up".
"""

WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP = 0x100, 0x101, 0x104, 0x105
WM_HSCROLL = 0x114
KEY_DOWN = (WM_KEYDOWN, WM_SYSKEYDOWN)
KEY_UP = (WM_KEYUP, WM_SYSKEYUP)

MODIFIERS = {0x10: "Shift", 0x11: "Ctrl", 0x12: "Alt", 0x5B: "Win", 0x5C: "Win",
             0xA0: "Shift", 0xA1: "Shift", 0xA2: "Ctrl", 0xA3: "Ctrl", 0xA4: "Alt", 0xA5: "Alt"}
KEY_NAMES = {
    0x08: "Backspace", 0x09: "Tab", 0x0D: "Enter", 0x13: "Pause", 0x14: "Caps Lock",
    0x1B: "Esc", 0x20: "Space", 0x21: "Page Up", 0x22: "Page Down", 0x23: "End",
    0x24: "Home", 0x25: "Left", 0x26: "Up", 0x27: "Right", 0x28: "Down", 0x2C: "Print Screen",
    0x2D: "Insert", 0x2E: "Delete", 0x5D: "Menu",
    0xA6: "Browser Back", 0xA7: "Browser Forward", 0xAD: "Mute", 0xAE: "Volume Down",
    0xAF: "Volume Up", 0xB0: "Next Track", 0xB1: "Previous Track", 0xB2: "Stop",
    0xB3: "Play/Pause",
}
KEY_NAMES.update({0x60 + d: "Num %d" % d for d in range(10)})
KEY_NAMES.update({0x70 + n: "F%d" % (n + 1) for n in range(24)})

# Mouse messages: (button, down).
BUTTONS = {0x201: ("left", True), 0x202: ("left", False), 0x203: ("left", True),
           0x204: ("right", True), 0x205: ("right", False), 0x206: ("right", True),
           0x207: ("middle", True), 0x208: ("middle", False), 0x209: ("middle", True)}
WM_XBUTTONDOWN, WM_XBUTTONUP = 0x20B, 0x20C


def key_name(vk, shifted):
    if 0x41 <= vk <= 0x5A:
        return chr(vk) if shifted else chr(vk).lower()
    if 0x30 <= vk <= 0x39:
        return chr(vk)
    return MODIFIERS.get(vk) or KEY_NAMES.get(vk) or "key 0x%02X" % vk


def parse(line):
    """(message, role, wParam, lParam) of a message line, or None."""
    words = line.split()
    if len(words) != 7 or not words[0].isdigit():
        return None
    try:
        return int(words[1], 16), words[2], int(words[3], 16), int(words[4], 16)
    except ValueError:
        return None


def events(messages):
    """(kind, text) in order: kind is "typed", "mouse" or "scrolled"."""
    shifted = False
    i = 0
    while i < len(messages):
        message, w_param, l_param = messages[i]
        following = messages[i + 1] if i + 1 < len(messages) else None
        if message in KEY_DOWN + KEY_UP:
            vk = w_param & 0xFF
            down = message in KEY_DOWN
            if vk in (0x10, 0xA0, 0xA1):
                shifted = down
            repeat = down and l_param & 0x40000000
            if vk in MODIFIERS:
                if not repeat:
                    yield "typed", "%s %s" % (MODIFIERS[vk], "down" if down else "up")
            elif down and following and following[0] in KEY_UP and following[1] & 0xFF == vk:
                yield "typed", key_name(vk, shifted)
                i += 1
            elif repeat:
                yield "typed", "%s repeats" % key_name(vk, shifted)
            else:
                yield "typed", "%s %s" % (key_name(vk, shifted), "down" if down else "up")
        elif message in BUTTONS or message in (WM_XBUTTONDOWN, WM_XBUTTONUP):
            if message in BUTTONS:
                button, down = BUTTONS[message]
            else:
                button = "back" if (w_param >> 16) == 1 else "forward"
                down = message == WM_XBUTTONDOWN
            up_next = following and following[0] in (message + 1, WM_XBUTTONUP)
            if down and up_next and message != WM_XBUTTONUP:
                yield "mouse", "%s click" % button
                i += 1
            else:
                yield "mouse", "%s button %s" % (button, "down" if down else "up")
        elif message == WM_HSCROLL:
            yield "scrolled", {0: "left", 1: "right"}.get(w_param & 0xFFFF, "code %d" % w_param)
        i += 1


def describe(lines, role="keys"):
    """The report lines for these log lines of the window of this role."""
    messages = []
    for line in lines:
        parsed = parse(line)
        if parsed and parsed[1] == role:
            messages.append((parsed[0], parsed[2], parsed[3]))
    runs = []
    for kind, text in events(messages):
        if runs and runs[-1][0] == kind:
            runs[-1][1].append(text)
        else:
            runs.append((kind, [text]))
    report = []
    for kind, texts in runs:
        report.append("%s: %s" % (kind, ", ".join(collapse(texts))))
    return report


def collapse(texts):
    """["left", "left", "left"] -> ["left x3"]: a repeating key combination
    or tilt scrolling makes long runs."""
    out = []
    for text in texts:
        if out and out[-1][0] == text:
            out[-1][1] += 1
        else:
            out.append([text, 1])
    return [t if n == 1 else "%s x%d" % (t, n) for t, n in out]
