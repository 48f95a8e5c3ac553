"""The lesson as a screen reader reads it, through AT-SPI.

Run by scripts/atspi-check with Debian's /usr/bin/python3, inside a private
D-Bus session with the AT-SPI bus up and the program shown on a virtual
display. Drives a whole lesson with the keyboard (xdotool), reads the
accessible tree after every press and checks the names, the texts and the
descriptions, and that each description change reached AT-SPI as an event.

Usage: atspi_check.py PID WINDOW
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PID, WINDOW = int(sys.argv[1]), sys.argv[2]

CAPTION = "Лінійний алгоритм. Сила тяжіння."
DIALOG = "Введіть число"
LINES = {
    5: "   Write('Введіть масу: ');",
    6: "   ReadLn(m);",
    7: "   F:=m*g;",
    8: "   WriteLn('Сила тяжіння: ',F:0:4);",
}
RUN, WRITE, READ = "виконується", "запис", "читання"
PROMPT, FORCE = "Введіть масу: ", "Сила тяжіння: "

passed, failed = 0, 0
events = []  # (what changed, the control's name), as AT-SPI told them


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + what, flush=True)


def pump(seconds):
    """Lets AT-SPI's events in while time passes."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def listen(what):
    def record(event):
        try:
            events.append((what, event.source.name))
        except Exception:  # the source may be gone already
            pass
    return record


def find_app():
    for _ in range(150):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == PID:
                    return app
            except Exception:
                pass
        pump(0.1)
    return None


def walk(node, found):
    if node is None:
        return
    found.append(node)
    for i in range(node.childCount):
        walk(node.getChildAtIndex(i), found)


def tree(app):
    app.clearCache()
    nodes = []
    walk(app, nodes)
    return nodes


# Roles by their numbers: their names differ between AT-SPI releases.
TEXT, LABEL, BUTTON = pyatspi.ROLE_TEXT, pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON
NOT_A_LABEL = "not a label"  # a panel: its role differs between Qt releases


def by_name(nodes, name, role):
    hits = [n for n in nodes if n.name == name
            and (n.getRole() != LABEL if role == NOT_A_LABEL else n.getRole() == role)]
    return hits[0] if len(hits) == 1 else None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def key(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)


def keys(*presses):
    """Presses keys in turn, or does what is given in their place."""
    for press in presses:
        if callable(press):
            press()
        else:
            key(press)


def answer_with_ten():
    """Types 10 into the input dialog once it has opened and has the focus."""
    for _ in range(100):
        pump(0.1)
        app = find_app()
        dialogs = [app.getChildAtIndex(i) for i in range(app.childCount)]
        if any(d.name == DIALOG and d.getState().contains(pyatspi.STATE_ACTIVE) for d in dialogs):
            break
    else:
        check(False, "the input dialog opened")
        return
    subprocess.run(["xdotool", "type", "--delay", "50", "10"], check=True)
    key("Return")


def look(app):
    """What a screen reader finds now: cells' texts and descriptions, the
    screen's text, the described lines."""
    nodes = tree(app)
    seen = {}
    for cell in ("g", "m", "F"):
        node = by_name(nodes, cell, TEXT)
        seen[cell] = (text_of(node), node.description) if node else None
    screen = by_name(nodes, "Екран", TEXT)
    seen["screen"] = text_of(screen) if screen else None
    seen["lit"] = sorted(n for n, text in LINES.items()
                         if (node := by_name(nodes, text, LABEL)) and node.description == RUN)
    seen["unlit"] = sorted(n for n, text in LINES.items()
                           if (node := by_name(nodes, text, LABEL)) and node.description == "")
    return seen


def expect(app, after, press, g, m, f, screen, lit):
    """Presses, waits for the tree to show the state after it, checks it and
    gives what AT-SPI announced meanwhile: the names of the controls whose
    description changed, and of those whose text changed."""
    want = {"g": g, "m": m, "F": f, "screen": "\n".join(screen),
            "lit": [lit] if lit else [], "unlit": sorted(n for n in LINES if n != lit)}
    before = len(events)
    press()
    seen = None
    for _ in range(50):
        pump(0.1)
        seen = look(app)
        if seen == want:
            break
    for part in want:
        check(seen[part] == want[part], f"after {after}: {part} is {seen[part]!r}, not {want[part]!r}")
    # Every dialog is closed again: no window but the lesson's.
    windows = [app.getChildAtIndex(i).name for i in range(app.childCount)]
    check(windows == [CAPTION], f"after {after}: the windows are {windows}")
    new = events[before:]
    return {name for what, name in new if what == "description"}, {name for what, name in new if what == "text"}


def main():
    app = find_app()
    if app is None:
        print("FAIL: the program does not appear on the AT-SPI bus")
        return 1
    pyatspi.Registry.registerEventListener(listen("description"), "object:property-change:accessible-description")
    pyatspi.Registry.registerEventListener(listen("text"), "object:text-changed")
    pump(1)

    nodes = tree(app)
    # A label may share the name of the control it captions: the role tells them apart.
    for name, role in (("g", TEXT), ("m", TEXT), ("F", TEXT), ("Екран", TEXT), ("Пам'ять", NOT_A_LABEL),
                       ("Програма", NOT_A_LABEL), ("Текст програми", TEXT)):
        check(by_name(nodes, name, role) is not None, f"one control named {name!r}")
    button_keys = {"Start": ("F9", "F5", "Page Down"), "Next": ("F7", "F8", "Page Up", "Shift+F8"),
                   "Stop": ("Ctrl+F2", "Esc")}
    for name, named in button_keys.items():
        button = by_name(nodes, name, BUTTON)
        check(button is not None and all(k in button.description for k in named),
              f"the button {name!r} is described with its keys: {button.description if button else None!r}")
    check(by_name(nodes, CAPTION, TEXT) is not None, "the focus sink carries the lesson's name")
    unnamed = [n for n in nodes if n.getRole() == TEXT and not n.name]
    check(not unnamed, f"no text field without a name ({len(unnamed)} found)")

    subprocess.run(["xdotool", "windowactivate", "--sync", WINDOW], check=False, timeout=5)
    rest_g, rest_m, rest_f = "   ?!", "     ?!", "        ?!"
    shown = [PROMPT + "10", FORCE + "98,1"]
    # The whole lesson with the keyboard alone, there and back: after each
    # press the cells (text, description), the screen, the lit line, and the
    # controls whose description change AT-SPI must have announced; so must
    # be every change of a cell's or the screen's text.
    presses = [
        ("start-up", [], (rest_g, ""), (rest_m, ""), (rest_f, ""), [], None, set()),
        ("F9 (Start)", ["F9"], ("9,81", WRITE), (rest_m, ""), (rest_f, ""), [], None, {"g"}),
        ("F8 (Next 1)", ["F8"], ("9,81", ""), (rest_m, ""), (rest_f, ""), [PROMPT], 5, {LINES[5], "g"}),
        ("Page Down (Next 2), the mass 10", ["Page_Down", answer_with_ten], ("9,81", ""), ("10", WRITE),
         (rest_f, ""), shown[:1], 6, {LINES[5], LINES[6], "m"}),
        ("F7 (Next 3)", ["F7"], ("9,81", READ), ("10", READ), ("98,1", WRITE), shown[:1], 7,
         {LINES[6], LINES[7], "g", "m", "F"}),
        ("Page Down (Next 4)", ["Page_Down"], ("9,81", ""), ("10", ""), ("98,1", READ), shown, 8,
         {LINES[7], LINES[8], "g", "m", "F"}),
        ("F8 (Next 5)", ["F8"], ("9,81", ""), ("10", ""), ("98,1", ""), shown, None, {LINES[8], "F"}),
        ("Page Up", ["Page_Up"], ("9,81", ""), ("10", ""), ("98,1", READ), shown, 8, {LINES[8], "F"}),
        ("Shift+F8", ["shift+F8"], ("9,81", READ), ("10", READ), ("98,1", WRITE), shown[:1], 7,
         {LINES[7], LINES[8], "g", "m", "F"}),
        ("Page Up to the input", ["Page_Up"], ("9,81", ""), ("10", WRITE), (rest_f, ""), shown[:1], 6,
         {LINES[6], LINES[7], "g", "F"}),
        # Back over the input: no dialog; the m cell and the screen as before it.
        ("Page Up over the input", ["Page_Up"], ("9,81", ""), (rest_m, ""), (rest_f, ""), [PROMPT],
         5, {LINES[5], LINES[6], "m"}),
        ("Escape (Stop)", ["Escape"], ("   ?!", ""), ("   ?!", ""), (rest_f, ""), [], None, {LINES[5]}),
    ]
    texts = None
    for after, press, g, m, f, screen, lit, announced in presses:
        described, retexted = expect(app, after, lambda: keys(*press), g, m, f, screen, lit)
        check(announced <= described, f"after {after}: descriptions of {sorted(described)}, not all of {sorted(announced)}")
        now = {"g": g[0], "m": m[0], "F": f[0], "Екран": screen}
        changed = {name for name in now if texts and now[name] != texts[name]}
        check(changed <= retexted, f"after {after}: texts of {sorted(retexted)}, not all of {sorted(changed)}")
        texts = now

    print(f"atspi: {passed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


sys.exit(main())
