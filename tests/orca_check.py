"""What Orca says to a blind learner, press by press.

Shows GRAVITY_BIN in Ukrainian on a private desktop (desktop.py) with Orca,
the screen reader Debian ships, speaking through speech-dispatcher and
espeak-ng to ALSA's null device. Drives a whole lesson by keys (xdotool): a
bad input and a step back over it, the mass 10, tabbing through the cells
mid-lesson, reading the screen and the program text with the arrow keys, a
step back and Stop; then with the caption strip and predict mode on, and
the trace table's window (neither on the page). After each press it waits until Orca has fallen silent,
takes what Orca said from the "SPEECH OUTPUT" lines of its debug log, and
checks it. The announcements are written out here in full, apart from the
program's own wording of them. Run by CTest (label orca) and by autopkgtest
against the installed program; skips without its tools. GRAVITY_ORCA_LOG
keeps Orca's whole debug log. Orca will not start beside another Orca of
the same user, so neither may this check.

With GRAVITY_ORCA_PAGE=FILE the page (the single file) is read instead, in
Chromium: there the announcements come from a live region, and the Tab key
may pass the browser's own stops on its way round to the tabs.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

LOG, WINDOW = None, None
PAGE = os.environ.get("GRAVITY_ORCA_PAGE")
TOOLS = desktop.TOOLS + ["orca", "speech-dispatcher", "espeak-ng", "script", "localedef", "pgrep",
                         "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"]

# What the program announces, press by press, in a lesson with the mass 10.
LINE5 = "Рядок 5: Write('Введіть масу: ');"
LINE6 = "Рядок 6: ReadLn(m);"
LINE7 = "Рядок 7: F:=m*g;"
LINE8 = "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4);"
STARTED = "Програму запущено. g запис 9,81"
NEXT = {
    1: LINE5 + " Екран: Введіть масу:",
    2: LINE6 + " m запис 10. Екран: Введіть масу: 10",
    3: LINE7 + " g читання 9,81. m читання 10. F запис 98,1",
    4: LINE8 + " F читання 98,1. Екран: Сила тяжіння: 98,1",
    5: "Програму завершено",
}
BACK_TO_5 = "Крок назад. " + LINE5
BACK_TO_8 = "Крок назад. " + LINE8
BACK_TO_START = "Крок назад. Програму запущено, жоден рядок ще не виконано"
RESET = "Урок скинуто"
# With the caption strip and predict mode on: the switches, the questions
# and the verdicts.
CAPTION_ON, CAPTION_OFF = "Підпис кроку ввімкнено", "Підпис кроку вимкнено"
PREDICT_ON = "Передбач: увімкнено. Кожен крок спершу питає, тоді показує"
PREDICT_OFF = "Передбач: вимкнено"
ASK_LINE = "Передбач: який рядок виконається наступним?"
ASK_CELLS = {line: f"Передбач: які комірки рядок {line} прочитає, а які запише?" for line in (7, 8)}
ASK_M = "Передбач: яке значення отримає m у рядку 6?"
ASK_F = "Передбач: яке значення отримає F у рядку 7?"
# A question after an unanswered one says that one's answer first.
ASK_CELLS_6_AFTER_LINE = LINE6 + " Передбач: які комірки рядок 6 прочитає, а які запише?"
ASK_M_AFTER_CELLS = "Рядок 6: m запис. " + ASK_M
ASK_F_AFTER_CELLS = "Рядок 7: g читання, m читання, F запис. " + ASK_F
RIGHT = "Правильно"
WRONG_M = ("Неправильно. m запис 10. "
           "ReadLn(m) записує в m введене число, а комірка показує його щонайбільше з трьома знаками після коми")
WRONG_LINE = "Неправильно. " + LINE8 + " Програма лінійна: рядки виконуються по черзі, і після рядка 7 іде рядок 8"
ENDED_COUNT = NEXT[5] + ". Правильних відповідей: 4 з 10 (без відповіді: 4)"
ANNOUNCEMENTS = {STARTED, BACK_TO_5, BACK_TO_8, BACK_TO_START, RESET, *NEXT.values(), CAPTION_ON, CAPTION_OFF, PREDICT_ON,
                 PREDICT_OFF, ASK_LINE, *ASK_CELLS.values(), ASK_CELLS_6_AFTER_LINE, ASK_M_AFTER_CELLS, ASK_F_AFTER_CELLS,
                 RIGHT, WRONG_M, WRONG_LINE, ENDED_COUNT}
PREFIX = "сповіщення "  # how Orca presents a notification

transcript = []  # (press, what Orca said)
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


def spoken(start):
    """What Orca has said since the log's byte offset start."""
    with open(LOG, "rb") as log:
        log.seek(start)
        lines = log.read().decode("utf-8", "replace").splitlines()
    return [m.group(1) for line in lines if (m := SPOKEN.search(line))]


def log_size():
    with open(LOG, "rb") as log:
        return log.seek(0, 2)


def normal(utterance):
    """An utterance without Orca's additions: the notification's role name
    before it, the full stop of a pause after it, runs of blanks."""
    text = " ".join(utterance.split())
    if text.startswith(PREFIX):
        text = text[len(PREFIX):]
    return text[:-1] if text.endswith(".") else text


def said(press, *keys, until=None, quiet=1.0, limit=15.0):
    """Presses keys in turn (or types text: ("type", TEXT)) and gives what
    Orca said from then until it has been silent for `quiet` seconds, after
    `until` was heard when given."""
    start = log_size()
    for k in keys:
        if isinstance(k, tuple):
            subprocess.run(["xdotool", "type", "--delay", "60", k[1]], check=True)
        else:
            subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True)
    begun = time.monotonic()
    count, last_change = 0, begun
    while time.monotonic() - begun < limit:
        time.sleep(0.1)
        words = spoken(start)
        if len(words) != count:
            count, last_change = len(words), time.monotonic()
        heard = until is None or any(until in w for w in words)
        if heard and time.monotonic() - last_change >= quiet:
            break
    words = spoken(start)
    transcript.append((press, words))
    return words


def announcements(words):
    """The lesson's announcements among what Orca said, as the program worded them."""
    return [normal(w) for w in words if w.startswith(PREFIX) or normal(w) in ANNOUNCEMENTS]


def orca_version():
    with open(LOG, "rb") as log:
        version = re.search(rb"(?:Launching version|Orca version) ([\w.]+)", log.read())
    return version.group(1).decode() if version else "(version unknown)"


class OrcaTest(unittest.TestCase):
    def hears(self, press, *keys, until, parts=()):
        """Orca says `until` after the keys, and every pattern in parts."""
        words = said(press, *keys, until=until)
        self.assertTrue(any(until in w for w in words), f"{press}: Orca said {until!r}: {words}")
        joined = " | ".join(" ".join(w.split()) for w in words)
        for part in parts:
            self.assertRegex(joined, part, press)
        return words

    def announces(self, press, words, want):
        """Exactly the one announcement wanted (or none), and whole."""
        self.assertEqual(announcements(words), [want] if want else [], press)

    def lesson_press(self, press, key, want):
        with self.subTest(press=press):
            # Waits for the announcement itself: Orca may be slow to come to it.
            self.announces(press, self.hears(press, key, until=want), want)

    def dialog(self, press):
        """Next into the input dialog: its caption, and the prompt once, with
        its field or, where Orca took the field as its focus without a word
        (Orca 48 now and then handles the key only once the dialog is up), as
        the field's name given once the dialog is active. The page's prompt
        is noted when missing on Orca 45 and later."""
        words = self.hears(press, "F8", until="Введіть число")
        words += said(press + ", the field", quiet=1.5)
        heard = sum(w.count("Введіть масу") for w in words)
        major = int(re.match(r"\d*", orca_version()).group() or 0)
        if not PAGE:
            self.assertEqual(heard, 1, f"{press}: Orca {major} said the prompt 'Введіть масу' once: {words}")
        elif major < 45:
            self.assertTrue(heard, f"{press}: Orca {major} said the prompt 'Введіть масу': {words}")
        elif not heard:
            print(f"NOTE: {press}: Orca {major} did not say the prompt 'Введіть масу': {words}", flush=True)
        return words

    def tab_to(self, press, text):
        """Tab until the text is heard: once in the window, up to three times on the page."""
        for _ in range(3 if PAGE else 1):
            words = said(press, "Tab", until=None if PAGE else text)
            if any(text in w for w in words):
                return
        self.fail(f"{press}: Orca said {text!r}: {words}")

    def test_lesson_heard_press_by_press(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", WINDOW], check=False, timeout=5)
        time.sleep(1)
        self.lesson_press("F9 (Start)", "F9", STARTED)
        self.lesson_press("F8 (line 5)", "F8", NEXT[1])

        # A text that is no number: the dialog and the error box are heard,
        # and the failed step announces nothing.
        with self.subTest(press="a text that is no number"):
            self.announces("the dialog", self.dialog("F8 (line 6), the dialog"), None)
            self.announces("the error box", self.hears("abc, Return", ("type", "abc"), "Return", until="abc"), None)
            self.announces("the error box closed", said("Return on the error box", "Return"), None)
        self.lesson_press("Page Up (back over the failed input)", "Page_Up", BACK_TO_5)

        with self.subTest(press="the mass 10"):
            self.dialog("F8 (line 6) again, the dialog")
            self.announces("10, Return", self.hears("10, Return", ("type", "10"), "Return", until=NEXT[2]), NEXT[2])
        self.lesson_press("F8 (line 7)", "F8", NEXT[3])

        # Tabbing mid-lesson: each cell by its name, whole value and role.
        with self.subTest(press="Tab through the cells"):
            self.tab_to("Tab to the tabs", "Демонстрація")
            self.hears("Tab to g", "Tab", until="читання", parts=(r"Пам'ять", r"(^|\| )g\b", r"\b9,81\b"))
            self.hears("Tab to m", "Tab", until="читання", parts=(r"(^|\| )m\b", r"\b10\b"))
            self.hears("Tab to F", "Tab", until="запис", parts=(r"(^|\| )F\b", r"\b98,1\b"))
            self.hears("Tab to the screen", "Tab", until="Введіть масу: 10", parts=(r"Екран",))

        # The lesson goes on from the screen; its lines are read by the arrows.
        self.lesson_press("F8 (line 8)", "F8", NEXT[4])
        with self.subTest(press="the arrows on the screen"):
            said("Ctrl+Home on the screen", "ctrl+Home")
            self.hears("Down on the screen", "Down", until="Сила тяжіння: 98,1")
            self.hears("Up on the screen", "Up", until="Введіть масу: 10")
        self.lesson_press("F8 (the end)", "F8", NEXT[5])
        self.lesson_press("Shift+F8 (back)", "shift+F8", BACK_TO_8)
        self.lesson_press("Escape (Stop)", "Escape", RESET)

        # The program text, line by line, on the second tab.
        with self.subTest(press="the program text"):
            self.tab_to("Tab to the tabs again", "Демонстрація")
            self.hears("Right to the program text", "Right", until="Текст програми")
            # Chromium names the field as its tab, just said; Orca then leaves the name out.
            self.hears("Tab into the program text", "Tab", until="Gravitation;",
                       parts=(() if PAGE else ("Текст програми",)) + ("program Gravitation;",))
            self.hears("Down in the program text", "Down", until="g=9.81;", parts=(r"const g=9\.81;",))
            self.hears("Down again", "Down", until="real;", parts=("var m,F: real;",))

    def test_predicted_lesson_heard(self):
        """The caption strip and predict mode on (after the lesson above):
        each sentence is heard as without them, once; each Next asks one of
        its step's questions (the line, the cells, the value), after the
        answer to the one before when that went unanswered, and the press
        after them shows the step; a digit, a typed value or the cells'
        ticks by the keyboard answer, told at once; the end brings the count
        of all ten questions."""
        if PAGE:
            self.skipTest("the page has neither the caption strip nor predict mode")
        self.lesson_press("F3 (the caption strip)", "F3", CAPTION_ON)
        self.lesson_press("F6 (predict mode)", "F6", PREDICT_ON)
        self.lesson_press("F9 (Start, with the caption)", "F9", STARTED)
        self.lesson_press("F8 (asks for line 5)", "F8", ASK_LINE)
        self.lesson_press("5 (the right line)", "5", RIGHT)
        self.lesson_press("F8 (shows line 5)", "F8", NEXT[1])
        self.lesson_press("F8 (asks for line 6)", "F8", ASK_LINE)
        self.lesson_press("F8 (line 6 unanswered, asks for its cells)", "F8", ASK_CELLS_6_AFTER_LINE)
        with self.subTest(press="the mass 10, then a wrong value of m"):
            self.dialog("F8 (asks for m's value), the dialog")
            self.announces("10, Return (the question of m, after the cells' answer)",
                           self.hears("10, Return", ("type", "10"), "Return", until=ASK_M), ASK_M_AFTER_CELLS)
            # The value's field has the focus.
            self.announces("9, Return (a wrong value)",
                           self.hears("9, Return", ("type", "9"), "Return", until="Неправильно"), WRONG_M)
        self.lesson_press("F8 (shows line 6)", "F8", NEXT[2])
        self.lesson_press("F8 (asks for line 7)", "F8", ASK_LINE)
        self.lesson_press("7 (the right line)", "7", RIGHT)
        self.lesson_press("F8 (asks for line 7's cells)", "F8", ASK_CELLS[7])
        self.lesson_press("F8 (the cells unanswered, asks for F's value)", "F8", ASK_F_AFTER_CELLS)
        self.lesson_press("F8 (shows line 7, unanswered)", "F8", NEXT[3])
        self.lesson_press("F8 (asks for line 8)", "F8", ASK_LINE)
        self.lesson_press("7 (a wrong line)", "7", WRONG_LINE)
        self.lesson_press("F8 (asks for line 8's cells)", "F8", ASK_CELLS[8])
        with self.subTest(press="the cells by the keyboard"):
            # The first tick has the focus; Tab goes on to F read, then to the answer's button.
            self.hears("Tab to F read", "Tab", "Tab", until="F читає")
            words = self.hears("Space, Tab to the answer, Space", "space", "Tab", "Tab", "Tab", "Tab", "space",
                               until=RIGHT)
            self.announces("Space, Tab to the answer, Space", words, RIGHT)
        self.lesson_press("F8 (shows line 8)", "F8", NEXT[4])
        self.lesson_press("F8 (asks for the end)", "F8", ASK_LINE)
        self.lesson_press("9 (end.)", "9", RIGHT)
        self.lesson_press("F8 (the end, with the count)", "F8", ENDED_COUNT)
        self.lesson_press("Escape (Stop)", "Escape", RESET)
        self.lesson_press("F6 (predict mode off)", "F6", PREDICT_OFF)
        self.lesson_press("F3 (the caption strip off)", "F3", CAPTION_OFF)

    def test_trace_table_heard(self):
        """The trace table's window (after the lessons above): opened by F4,
        the lesson's keys and their announcements in it, a value heard with
        its part in the step, a row chosen by the arrow keys and Enter, and
        F4 closing it."""
        if PAGE:
            self.skipTest("the page has no trace table")
        self.lesson_press("F9 (Start again)", "F9", STARTED)
        with self.subTest(press="F4 (the trace table)"):
            self.hears("F4 (the trace table)", "F4", until="Трасувальна таблиця")
        self.lesson_press("F8 in the table (line 5)", "F8", NEXT[1])
        with self.subTest(press="the arrows in the table"):
            # The last row is current; up to Start's row, and right to its g cell.
            self.hears("Up in the table", "Up", until="Програму запущено")
            said("Right in the table", "Right", quiet=0.5)
            self.hears("Right again", "Right", until="Програму запущено")
            self.hears("Right to g", "Right", until="9,81, запис")
        self.lesson_press("Enter on Start's row", "Return", BACK_TO_START)
        with self.subTest(press="F4 (closed)"):
            self.hears("F4 (closed)", "F4", until="Лінійний алгоритм")
        self.lesson_press("Escape (Stop) after the table", "Escape", RESET)

    @classmethod
    def tearDownClass(cls):
        print(f"What Orca {orca_version()} said, press by press:")
        for press, words in transcript:
            print(f"  {press}: " + " | ".join(words))


SPEECHD_CONF = """
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "uk"
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""


def start_orca(session, locale):
    """speech-dispatcher and Orca, their settings and socket in the
    desktop's home and runtime folder. Gives Orca's debug log once Orca has
    said that the screen reader is on."""
    home = os.environ["HOME"]
    os.makedirs(os.environ["XDG_RUNTIME_DIR"] + "/speech-dispatcher")
    # espeak-ng in Ukrainian, played to ALSA's null device: without a sound
    # device Orca would wait for its first utterance to end, for ever.
    speechd = session.path("speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", speechd)
    with open(speechd + "/speechd.conf", "a") as conf:
        conf.write(SPEECHD_CONF)
    socket = os.environ["XDG_RUNTIME_DIR"] + "/speech-dispatcher/speechd.sock"
    session.start("speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", speechd,
                  "--communication-method", "unix_socket", "--socket-path", socket, "--log-dir", session.dir)
    if not desktop.wait_for(10, lambda: os.path.exists(socket)):
        sys.exit("orca_check: speech-dispatcher did not start")
    os.environ["SPEECHD_ADDRESS"] = "unix_socket:" + socket
    # Orca writes its debug log through a buffer, line by line only to a
    # terminal: so it writes to one that script(1) copies to the log as it comes.
    log = session.path("orca.log")
    session.start("script", "--quiet", "--flush", "--command",
                  f"exec env LC_ALL={locale} orca --user-prefs={shlex.quote(home + '/orca')} --debug-file=/dev/stdout", log)

    def ready():
        return os.path.exists(log) and b"SPEECH OUTPUT" in open(log, "rb").read()
    if not desktop.wait_for(30, ready):
        sys.exit("orca_check: Orca did not start:\n" + open(log, errors="replace").read()[-2000:])
    return log


def page_command():
    """A window of the page alone (--app), in Ukrainian; its accessibility on
    from the start, as a screen reader's user has it. Root's browser runs
    without its sandbox, which it would otherwise refuse, and without the
    bar that warns of it (--test-type), which would take a Tab stop."""
    command = ["chromium", "--user-data-dir=" + os.environ["HOME"] + "/chromium", "--no-first-run", "--disable-gpu",
               "--disable-quic", "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--accept-lang=uk", "--force-renderer-accessibility", "--window-size=820,560",
               "--app=file://" + os.path.abspath(PAGE)]
    return command + (["--no-sandbox", "--test-type"] if os.getuid() == 0 else [])


def main():
    global LOG, WINDOW
    desktop.require(*TOOLS, *(["chromium"] if PAGE else []))
    if not PAGE:
        desktop.program()  # skips without it
    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
        desktop.skip("another Orca of this user is running, and Orca would not start beside it")
    desktop.private_session()
    command = page_command() if PAGE else desktop.program()
    session = desktop.Desktop()
    try:
        # The learner's language, for the program and for Orca; made
        # privately where the machine has not got it.
        locale = "uk_UA.UTF-8"
        if not re.search(r"^uk_UA\.utf-?8$", subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout,
                         re.I | re.M):
            os.makedirs(session.path("locale"))
            subprocess.run(["localedef", "-i", "uk_UA", "-f", "UTF-8", session.path("locale/" + locale)],
                           capture_output=True)
            os.environ["LOCPATH"] = session.path("locale")
        session.start_desktop()
        if not session.start_atspi_bus():
            sys.exit("orca_check: the AT-SPI bus did not start")
        LOG = start_orca(session, locale)
        # Orca has turned accessibility on for the session; the program
        # learns it from the AT-SPI bus, as on a learner's desktop.
        _, WINDOW = session.start_program(command, locale, **({"LANGUAGE": "uk"} if PAGE else {}))
        result = unittest.main(exit=False, verbosity=2).result
        if os.environ.get("GRAVITY_ORCA_LOG"):
            shutil.copy(LOG, os.environ["GRAVITY_ORCA_LOG"])
    finally:
        session.close()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
