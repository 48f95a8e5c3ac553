"""The lesson as a screen reader reads it, through AT-SPI.

Shows GRAVITY_BIN on a private desktop (desktop.py) with accessibility on,
drives a whole lesson with the keyboard (xdotool), reads the accessible tree
after every press and checks the names, the texts and the descriptions, and
that each change reached AT-SPI as an event. Run by CTest (label a11y) and
by autopkgtest against the installed program; skips without its tools.
"""

import importlib.util
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

pyatspi = None  # imported once the bus is up: importing it earlier would start another
PID, WINDOW = None, None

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

events = []  # (what changed, the control's name), as AT-SPI told them


def pump(seconds):
    """Lets AT-SPI's events in while time passes."""
    from gi.repository import GLib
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


# Roles by their names in pyatspi, compared by number: the names AT-SPI
# gives them differ between its releases.
TEXT, LABEL, BUTTON = "ROLE_TEXT", "ROLE_LABEL", "ROLE_PUSH_BUTTON"
NOT_A_LABEL = "not a label"  # a panel: its role differs between Qt releases


def by_name(nodes, name, role):
    def fits(node):
        if role == NOT_A_LABEL:
            return node.getRole() != pyatspi.ROLE_LABEL
        return node.getRole() == getattr(pyatspi, role)
    hits = [n for n in nodes if n.name == name and fits(n)]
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
        raise AssertionError("the input dialog did not open")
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



REST_G, REST_M, REST_F = "   ?!", "     ?!", "        ?!"
SHOWN = [PROMPT + "10", FORCE + "98,1"]
# The whole lesson with the keyboard alone, there and back: after each press
# the cells (text, description), the screen, the lit line, and the controls
# whose description change AT-SPI must have announced.
PRESSES = [
    ("start-up", [], (REST_G, ""), (REST_M, ""), (REST_F, ""), [], None, set()),
    ("F9 (Start)", ["F9"], ("9,81", WRITE), (REST_M, ""), (REST_F, ""), [], None, {"g"}),
    ("F8 (Next 1)", ["F8"], ("9,81", ""), (REST_M, ""), (REST_F, ""), [PROMPT], 5, {LINES[5], "g"}),
    ("Page Down (Next 2), the mass 10", ["Page_Down", answer_with_ten], ("9,81", ""), ("10", WRITE),
     (REST_F, ""), SHOWN[:1], 6, {LINES[5], LINES[6], "m"}),
    ("F7 (Next 3)", ["F7"], ("9,81", READ), ("10", READ), ("98,1", WRITE), SHOWN[:1], 7,
     {LINES[6], LINES[7], "g", "m", "F"}),
    ("Page Down (Next 4)", ["Page_Down"], ("9,81", ""), ("10", ""), ("98,1", READ), SHOWN, 8,
     {LINES[7], LINES[8], "g", "m", "F"}),
    ("F8 (Next 5)", ["F8"], ("9,81", ""), ("10", ""), ("98,1", ""), SHOWN, None, {LINES[8], "F"}),
    ("Page Up", ["Page_Up"], ("9,81", ""), ("10", ""), ("98,1", READ), SHOWN, 8, {LINES[8], "F"}),
    ("Shift+F8", ["shift+F8"], ("9,81", READ), ("10", READ), ("98,1", WRITE), SHOWN[:1], 7,
     {LINES[7], LINES[8], "g", "m", "F"}),
    ("Page Up to the input", ["Page_Up"], ("9,81", ""), ("10", WRITE), (REST_F, ""), SHOWN[:1], 6,
     {LINES[6], LINES[7], "g", "F"}),
    # Back over the input: no dialog; the m cell and the screen as before it.
    ("Page Up over the input", ["Page_Up"], ("9,81", ""), (REST_M, ""), (REST_F, ""), [PROMPT],
     5, {LINES[5], LINES[6], "m"}),
    ("Escape (Stop)", ["Escape"], ("   ?!", ""), ("   ?!", ""), (REST_F, ""), [], None, {LINES[5]}),
]


class AtspiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        global pyatspi
        import pyatspi
        cls.app = find_app()
        if cls.app is None:
            raise AssertionError("the program does not appear on the AT-SPI bus")
        pyatspi.Registry.registerEventListener(listen("description"), "object:property-change:accessible-description")
        pyatspi.Registry.registerEventListener(listen("text"), "object:text-changed")
        pump(1)

    def test_controls_named(self):
        nodes = tree(self.app)
        # A label may share the name of the control it captions: the role tells them apart.
        for name, role in (("g", TEXT), ("m", TEXT), ("F", TEXT), ("Екран", TEXT), ("Пам'ять", NOT_A_LABEL),
                           ("Програма", NOT_A_LABEL), ("Текст програми", TEXT), (CAPTION, TEXT)):
            with self.subTest(control=name):
                self.assertIsNotNone(by_name(nodes, name, role), f"one control named {name!r}")
        button_keys = {"Start": ("F9", "F5", "Page Down"), "Next": ("F7", "F8", "Page Up", "Shift+F8"),
                       "Stop": ("Ctrl+F2", "Esc")}
        for name, named in button_keys.items():
            with self.subTest(button=name):
                button = by_name(nodes, name, BUTTON)
                self.assertIsNotNone(button)
                for k in named:
                    self.assertIn(k, button.description)
        unnamed = [n.parent.name if n.parent else None for n in nodes if n.getRole() == pyatspi.ROLE_TEXT and not n.name]
        self.assertEqual(unnamed, [], "no text field without a name (the names of their parents)")

    def test_lesson_by_keys(self):
        """Every change of a cell's or the screen's text, and of a control's
        description, must reach AT-SPI as an event."""
        subprocess.run(["xdotool", "windowactivate", "--sync", WINDOW], check=False, timeout=5)
        texts = None
        for after, press, g, m, f, screen, lit, announced in PRESSES:
            with self.subTest(after=after):
                want = {"g": g, "m": m, "F": f, "screen": "\n".join(screen),
                        "lit": [lit] if lit else [], "unlit": sorted(n for n in LINES if n != lit)}
                before = len(events)
                keys(*press)
                seen = None
                for _ in range(50):
                    pump(0.1)
                    seen = look(self.app)
                    if seen == want:
                        break
                windows = [self.app.getChildAtIndex(i).name for i in range(self.app.childCount)]
                new = events[before:]
                described = {name for what, name in new if what == "description"}
                retexted = {name for what, name in new if what == "text"}
                now = {"g": g[0], "m": m[0], "F": f[0], "Екран": screen}
                changed = {name for name in now if texts and now[name] != texts[name]}
                texts = now
                self.assertEqual(seen, want)
                # Every dialog is closed again: no window but the lesson's.
                self.assertEqual(windows, [CAPTION])
                self.assertLessEqual(announced, described, "descriptions announced")
                self.assertLessEqual(changed, retexted, "texts announced")


def main():
    global PID, WINDOW
    desktop.require(*desktop.TOOLS)
    command = desktop.program()
    if importlib.util.find_spec("pyatspi") is None:
        desktop.skip("missing python3-pyatspi")
    desktop.private_session()
    session = desktop.Desktop()
    try:
        session.start_desktop()
        if not session.start_atspi_bus():
            desktop.skip("the AT-SPI bus did not start (at-spi-bus-launcher gave no address)")
        # Without a desktop that turns accessibility on, Qt must be told to.
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        program, WINDOW = session.start_program(command)
        PID = program.pid
        result = unittest.main(exit=False, verbosity=2, warnings="ignore").result
    finally:
        session.close()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
