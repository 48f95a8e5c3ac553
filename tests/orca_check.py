"""What Orca says to a blind learner, press by press.

Run by scripts/orca-check with Debian's /usr/bin/python3 while Orca reads
the real program on a virtual display. Drives a whole lesson by keys
(xdotool): a bad input and a step back over it, the mass 10, tabbing
through the cells mid-lesson, reading the screen and the program text with
the arrow keys, a step back and Stop, then the trace table's window (not
on the page, which has none). After each press it waits until Orca
has fallen silent, takes what Orca said from the "SPEECH OUTPUT" lines of
its debug log, and checks it. The announcements are written out here in
full, apart from the program's own wording of them.

The page (PAGE given) is read in Chromium: there the announcements come
from a live region, and the Tab key may pass the browser's own stops on its
way round to the tabs.

Usage: orca_check.py ORCA_DEBUG_LOG WINDOW [page]
"""

import re
import subprocess
import sys
import time

LOG, WINDOW = sys.argv[1], sys.argv[2]
PAGE = sys.argv[3:] == ["page"]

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
ASK_M = "Передбач: яке значення отримає m у рядку 6?"
ASK_F = "Передбач: яке значення отримає F у рядку 7?"
ASK_CELLS = "Передбач: які комірки рядок 8 прочитає, а які запише?"
RIGHT = "Правильно"
WRONG_M = ("Неправильно. " + NEXT[2] +
           ". ReadLn(m) записує в m введене число, а комірка показує його щонайбільше з трьома знаками після коми")
ENDED_COUNT = NEXT[5] + ". Правильних відповідей: 2 з 3"
ANNOUNCEMENTS = {STARTED, BACK_TO_5, BACK_TO_8, BACK_TO_START, RESET, *NEXT.values(), CAPTION_ON, CAPTION_OFF, PREDICT_ON,
                 PREDICT_OFF, ASK_LINE, ASK_M, ASK_F, ASK_CELLS, RIGHT, WRONG_M, ENDED_COUNT}
PREFIX = "сповіщення "  # how Orca presents a notification

passed, failed = 0, 0
transcript = []  # (press, what Orca said)


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + what, flush=True)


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
    if until is not None:
        check(any(until in w for w in words), f"{press}: Orca said {until!r}: {words}")
    transcript.append((press, words))
    return words


def announced(press, words, want):
    """Exactly the one announcement wanted (or none), and whole."""
    got = [normal(w) for w in words if w.startswith(PREFIX) or normal(w) in ANNOUNCEMENTS]
    check(got == ([want] if want else []), f"{press}: announced {got}, not {[want] if want else []}")


def heard(press, words, *parts):
    joined = " | ".join(" ".join(w.split()) for w in words)
    for part in parts:
        check(re.search(part, joined) is not None, f"{press}: {part!r} not heard in {joined!r}")


def lesson_press(press, key, want):
    # Waits for the announcement itself: Orca may be slow to come to it.
    words = said(press, key, until=want)
    announced(press, words, want)
    return words


def orca_major():
    with open(LOG, "rb") as log:
        version = re.search(rb"(?:Launching version|Orca version) (\d+)", log.read())
    return int(version.group(1)) if version else 0


def dialog(press):
    """Next into the input dialog: its caption, and the prompt with its field.
    Orca 45 and later now and then handle the key only once the dialog is up,
    and then move their focus into the field without a word: there the
    prompt is noted when missing, not failed."""
    words = said(press, "F8", until="Введіть число")
    prompt = any("Введіть масу" in w for w in words) or any(
        "Введіть масу" in w for w in said(press + ", the field", quiet=1.0))
    if orca_major() < 45:
        check(prompt, f"{press}: Orca said the prompt 'Введіть масу': {words}")
    elif not prompt:
        print(f"NOTE: {press}: Orca {orca_major()} did not say the prompt 'Введіть масу': {words}", flush=True)
    return words


def tab_to(press, text):
    """Tab until the text is heard: once in the window, up to three times on the page."""
    for _ in range(3 if PAGE else 1):
        words = said(press, "Tab", until=None if PAGE else text)
        if any(text in w for w in words):
            return words
    check(False, f"{press}: Orca said {text!r}")
    return words


def predicted_lesson():
    """The caption strip and predict mode on: each sentence is heard as
    without them, once; each Next first asks, and a digit or a typed value
    answers, told at once; the end brings the count."""
    lesson_press("F3 (the caption strip)", "F3", CAPTION_ON)
    lesson_press("F6 (predict mode)", "F6", PREDICT_ON)
    lesson_press("F9 (Start, with the caption)", "F9", STARTED)
    lesson_press("F8 (asks for line 5)", "F8", ASK_LINE)
    lesson_press("5 (the right line)", "5", RIGHT)
    lesson_press("F8 (shows line 5)", "F8", NEXT[1])
    dialog("F8 (asks for line 6), the dialog")
    words = said("10, Return", ("type", "10"), "Return", until=ASK_M)
    announced("10, Return (the question of m)", words, ASK_M)
    # The value's field has the focus.
    words = said("9, Return (a wrong value)", ("type", "9"), "Return", until="Неправильно")
    announced("9, Return (a wrong value)", words, WRONG_M)
    lesson_press("F8 (shows line 6)", "F8", NEXT[2])
    lesson_press("F8 (asks for line 7)", "F8", ASK_F)
    lesson_press("F8 (shows line 7, unanswered)", "F8", NEXT[3])
    lesson_press("F8 (asks for line 8)", "F8", ASK_CELLS)
    lesson_press("F8 (shows line 8)", "F8", NEXT[4])
    lesson_press("F8 (asks for the end)", "F8", ASK_LINE)
    lesson_press("9 (end.)", "9", RIGHT)
    lesson_press("F8 (the end, with the count)", "F8", ENDED_COUNT)
    lesson_press("Escape (Stop)", "Escape", RESET)
    lesson_press("F6 (predict mode off)", "F6", PREDICT_OFF)
    lesson_press("F3 (the caption strip off)", "F3", CAPTION_OFF)


def trace_table():
    """The trace table's window: opened by F4, the lesson's keys and their
    announcements in it, a value heard with its part in the step, a row
    chosen by the arrow keys and Enter, and F4 closing it."""
    lesson_press("F9 (Start again)", "F9", STARTED)
    said("F4 (the trace table)", "F4", until="Трасувальна таблиця")
    lesson_press("F8 in the table (line 5)", "F8", NEXT[1])
    # The last row is current; up to Start's row, and right to its g cell.
    said("Up in the table", "Up", until="Програму запущено")
    said("Right in the table", "Right", quiet=0.5)
    said("Right again", "Right", until="Програму запущено")
    said("Right to g", "Right", until="9,81, запис")
    lesson_press("Enter on Start's row", "Return", BACK_TO_START)
    said("F4 (closed)", "F4", until="Лінійний алгоритм")
    lesson_press("Escape (Stop) after the table", "Escape", RESET)


def main():
    subprocess.run(["xdotool", "windowactivate", "--sync", WINDOW], check=False, timeout=5)
    time.sleep(1)
    lesson_press("F9 (Start)", "F9", STARTED)
    lesson_press("F8 (line 5)", "F8", NEXT[1])

    # A text that is no number: the dialog and the error box are heard, and
    # the failed step announces nothing.
    words = dialog("F8 (line 6), the dialog")
    announced("the dialog", words, None)
    words = said("abc, Return", ("type", "abc"), "Return", until="abc")
    announced("the error box", words, None)
    words = said("Return on the error box", "Return")
    announced("the error box closed", words, None)
    lesson_press("Page Up (back over the failed input)", "Page_Up", BACK_TO_5)

    dialog("F8 (line 6) again, the dialog")
    words = said("10, Return", ("type", "10"), "Return", until=NEXT[2])
    announced("10, Return", words, NEXT[2])
    lesson_press("F8 (line 7)", "F8", NEXT[3])

    # Tabbing mid-lesson: each cell by its name, whole value and role.
    tab_to("Tab to the tabs", "Демонстрація")
    heard("Tab to g", said("Tab to g", "Tab", until="читання"), r"Пам'ять", r"(^|\| )g\b", r"\b9,81\b")
    heard("Tab to m", said("Tab to m", "Tab", until="читання"), r"(^|\| )m\b", r"\b10\b")
    heard("Tab to F", said("Tab to F", "Tab", until="запис"), r"(^|\| )F\b", r"\b98,1\b")
    heard("Tab to the screen", said("Tab to the screen", "Tab", until="Введіть масу: 10"), r"Екран")

    # The lesson goes on from the screen; its lines are read by the arrows.
    lesson_press("F8 (line 8)", "F8", NEXT[4])
    said("Ctrl+Home on the screen", "ctrl+Home")
    said("Down on the screen", "Down", until="Сила тяжіння: 98,1")
    said("Up on the screen", "Up", until="Введіть масу: 10")
    lesson_press("F8 (the end)", "F8", NEXT[5])
    lesson_press("Shift+F8 (back)", "shift+F8", BACK_TO_8)
    lesson_press("Escape (Stop)", "Escape", RESET)

    # The program text, line by line, on the second tab.
    tab_to("Tab to the tabs again", "Демонстрація")
    said("Right to the program text", "Right", until="Текст програми")
    words = said("Tab into the program text", "Tab", until="Gravitation;")
    # Chromium names the field as its tab, just said; Orca then leaves the name out.
    heard("Tab into the program text", words, *(() if PAGE else ("Текст програми",)), "program Gravitation;")
    heard("Down in the program text", said("Down in the program text", "Down", until="g=9.81;"),
          r"const g=9\.81;")
    heard("Down again", said("Down again", "Down", until="real;"), "var m,F: real;")
    if not PAGE:
        predicted_lesson()
        trace_table()

    with open(LOG, "rb") as log:
        version = re.search(rb"(?:Launching version|Orca version) ([\w.]+)", log.read())
    print(f"What Orca {version.group(1).decode() if version else '(version unknown)'} said, press by press:")
    for press, words in transcript:
        print(f"  {press}: " + " | ".join(words))
    print(f"orca: {passed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


sys.exit(main())
