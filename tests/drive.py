"""The real window on a virtual display with a window manager (desktop.py),
driven by the lesson's keys: the README's pictures, each the window with its
frame and any dialog over it as ImageMagick's import takes it.

  drive.py screenshot [FILE] [--keys "KEY ..."] [--windows] [-- OPTIONS]
  drive.py walkthrough [FOLDER] [-- OPTIONS]
  drive.py trace-pictures [FOLDER]
  drive.py display -- COMMAND...    COMMAND on a display with no window manager
  drive.py desktop -- COMMAND...    COMMAND on a display with a window manager

The program is GRAVITY_BIN (with --windows, the .exe, run under Wine with the
libraries of GRAVITY_WINDOWS_DEPS) with OPTIONS, in a Ukrainian classroom's
regional settings (GRAVITY_LOCALE, by default uk_UA.UTF-8). The display is
1024x640, or a projector's 1024x768 with OPTIONS, which make the window
taller; the trace table's pictures 1920x1080; GRAVITY_SCREEN gives another size.
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIALOG = "^Введіть число$"
TABLE = "Трасувальна таблиця"


def xdotool(*args, **options):
    return subprocess.run(["xdotool", *args], check=True, stdout=subprocess.PIPE, text=True, **options).stdout


def activate(window):
    subprocess.run(["timeout", "5", "xdotool", "windowactivate", "--sync", window], capture_output=True)


def find(pid, name, seconds=10):
    """The first visible window of the process whose name matches."""
    found, errors = desktop.find_windows(pid, name, seconds)
    if not found:
        sys.exit(f"{errors}No window '{name}' appeared")
    return found[0]


def shoot(window, file):
    """+repage: the picture is the window alone, not a piece of the screen at an offset."""
    subprocess.run(["import", "-frame", "-screen", "-window", window, file], check=True)
    subprocess.run(["mogrify", "+repage", file], check=True)


class Session(desktop.Desktop):
    """The desktop in a folder of its own, and on it the program."""

    def __init__(self, options=(), windows=False, screen=None):
        super().__init__(tempfile.mkdtemp())
        self.screen = os.environ.get("GRAVITY_SCREEN") or screen or ("1024x768" if options else "1024x640")
        self.command = [os.environ.get("GRAVITY_BIN") or sys.exit("GRAVITY_BIN names no program"), *options]
        if windows:
            # A prefix of its own, made before the display exists: Wine would show its "updating" window.
            self.prefix = self.path("wine")
            subprocess.run(["wineboot", "-i"], capture_output=True, stdin=subprocess.DEVNULL,
                           env={**os.environ, "WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                                "WINEDLLOVERRIDES": "mscoree,mshtml="})
            self.command[:0] = [ROOT + "/scripts/wine-run", self.prefix, os.environ["GRAVITY_WINDOWS_DEPS"]]
        self.windows = windows

    def __enter__(self):
        self.start_desktop(self.screen)
        self.program, self.window = self.start_program(self.command, os.environ.get("GRAVITY_LOCALE", "uk_UA.UTF-8"))
        return self

    def __exit__(self, *_):
        if self.windows:
            subprocess.run([ROOT + "/scripts/wine-run", "--stop", self.prefix])
        self.close()


def screenshot(args):
    out = os.path.abspath(args.file or f"{ROOT}/docs/screenshot{'-windows' if args.windows else ''}.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with Session(args.options, args.windows) as session:
        for key in args.keys.split():
            xdotool("key", key)
            time.sleep(0.5)
        shoot(session.window, out)
    print("Saved", out)


def walkthrough(args):
    """One whole lesson with the mass 10 by the lesson's keys (F9 Start, F8
    Next, Escape Stop), a frame after each press, and an animation of them."""
    out = os.path.abspath(args.folder or ROOT + "/docs")
    frames = out + "/walkthrough"
    os.makedirs(frames, exist_ok=True)
    for old in glob.glob(frames + "/*.png"):
        os.remove(old)
    saved = []
    with Session(args.options) as session:
        def frame(name, key=None):
            """Presses KEY and saves the window; a key that changed nothing in it was lost."""
            if key:
                xdotool("key", key)
            time.sleep(0.6)
            file = f"{frames}/{len(saved) + 1:02d}-{name}.png"
            shoot(session.window, file)
            if saved and subprocess.run(["compare", "-metric", "AE", saved[-1], file, "null:"],
                                        capture_output=True).returncode == 0:
                sys.exit(f"{name}: the window did not change")
            saved.append(file)

        frame("start-up")
        frame("start", "F9")
        frame("next-1", "F8")
        xdotool("key", "F8")
        activate(find(session.program.pid, DIALOG))
        xdotool("type", "--delay", "100", "10")
        frame("next-2-typing")
        frame("next-2", "Return")
        for i in (3, 4, 5):
            frame(f"next-{i}", "F8")
        frame("stop", "Escape")
    subprocess.run(["convert", "-delay", "180", "-loop", "0", *saved, out + "/walkthrough.gif"], check=True)
    print(f"Saved {len(saved)} frames in {frames} and {out}/walkthrough.gif")


def trace_pictures(args):
    """The teacher's worksheet for the mass 10 from the command line, its page
    as a PNG; and the trace table after a run with the mass 10, opened with
    --trace and run by the keys."""
    out = os.path.abspath(args.folder or ROOT + "/docs")
    os.makedirs(out, exist_ok=True)
    # A screen with room for the table beside the lesson, at its own size.
    session = Session(screen="1920x1080")
    session.command.append("--trace")
    pdf = session.path("worksheet.pdf")
    subprocess.run([session.command[0], "--worksheet", pdf, "--mass", "10"], check=True, stderr=subprocess.DEVNULL,
                   env={**os.environ, "LC_ALL": "uk_UA.UTF-8"})
    subprocess.run(["pdftoppm", "-r", "70", "-png", "-singlefile", pdf, out + "/worksheet"], check=True)
    print(f"Saved {out}/worksheet.png")
    with session:
        # Both windows show at once; told apart by their titles (xdotool's
        # own matching of non-ASCII names is not to be trusted), and each
        # key sent to its window.
        shown = xdotool("search", "--onlyvisible", "--pid", str(session.program.pid), "--name", ".").split()
        named = {xdotool("getwindowname", w).strip(): w for w in shown}
        table = named.pop(TABLE, None)
        if not table or not named:
            sys.exit("The trace table's window did not appear")
        window = next(iter(named.values()))

        def press(*keys):
            for key in keys:
                xdotool("key", "--window", window, key)
                time.sleep(0.3)
        press("F9", "F7", "F7")
        dialog = find(session.program.pid, DIALOG)
        xdotool("type", "--window", dialog, "10")
        xdotool("key", "--window", dialog, "Return")
        time.sleep(0.5)
        press("F7", "F7", "F7")
        activate(table)
        time.sleep(0.5)
        shoot(table, out + "/trace-table.png")
    print(f"Saved {out}/trace-table.png")


def display(args):
    """The command on the display, with a window manager (desktop) or none."""
    session = desktop.Desktop(tempfile.mkdtemp())
    try:
        session.start_desktop(manager=args.what == "desktop")
        return subprocess.run(args.command).returncode
    finally:
        session.close()


def main():
    argv, options = sys.argv[1:], []
    if "--" in argv:
        argv, options = argv[:argv.index("--")], argv[argv.index("--") + 1:]
    parser = argparse.ArgumentParser(description="The real window on a virtual display, driven by its keys.")
    commands = parser.add_subparsers(dest="what", required=True)
    shot = commands.add_parser("screenshot", prog="scripts/screenshot",
                               help="a PNG of the window (docs/screenshot.png)")
    shot.add_argument("file", nargs="?")
    shot.add_argument("--keys", default="", help="xdotool's key names, pressed one by one before the picture")
    shot.add_argument("--windows", action="store_true", help="the Windows build under Wine")
    walk = commands.add_parser("walkthrough", prog="scripts/walkthrough",
                               help="a lesson's frames and their animation (into docs/)")
    walk.add_argument("folder", nargs="?")
    commands.add_parser("trace-pictures", prog="scripts/trace-pictures",
                        help="the trace table and a worksheet page (into docs/)").add_argument("folder", nargs="?")
    commands.add_parser("display", help="-- COMMAND: COMMAND on a bare display")
    commands.add_parser("desktop", help="-- COMMAND: COMMAND on a display with a window manager")
    args = parser.parse_args(argv)
    if args.what in ("display", "desktop") and not options:
        parser.error(args.what + " needs -- COMMAND")
    if options and args.what not in ("screenshot", "walkthrough", "display", "desktop"):
        parser.error(args.what + " takes no program options")
    args.options = args.command = options
    return {"screenshot": screenshot, "walkthrough": walkthrough, "trace-pictures": trace_pictures,
            "display": display, "desktop": display}[args.what](args)


if __name__ == "__main__":
    sys.exit(main())
