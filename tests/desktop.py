"""A private desktop for the checks that read the real program as assistive
technology does: a virtual display with a window manager, a D-Bus session
and the AT-SPI bus of their own, and the program on it.

The program is GRAVITY_BIN (CTest gives this tree's; autopkgtest the
installed one). A check exits with SKIP (CTest's SKIP_RETURN_CODE) and says
why when a tool it needs is missing. Nothing it starts outlives it: the
check runs in a PID namespace of its own where it can make one (root, or a
user namespace), and whatever is left in it ends with it.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ["Xvfb", "openbox", "xdotool", "dbus-run-session", "gdbus", "dbus-send", "/usr/libexec/at-spi-bus-launcher"]


def skip(reason):
    print(f"SKIP: {os.path.basename(sys.argv[0])}: {reason}", flush=True)
    sys.exit(SKIP)


def require(*tools):
    """Skips unless every tool (a command, or a path) is there."""
    missing = [t for t in tools if not (os.access(t, os.X_OK) if t.startswith("/") else shutil.which(t))]
    if missing:
        skip("missing " + ", ".join(missing))


def program():
    """The command that starts GRAVITY_BIN; skips without one."""
    if not os.access(os.environ.get("GRAVITY_BIN", ""), os.X_OK):
        skip("GRAVITY_BIN names no program")
    return [os.environ["GRAVITY_BIN"]]


def private_session():
    """Runs this script again in a private D-Bus session, in a PID namespace
    of its own, unless it is inside one already."""
    if os.environ.get("GRAVITY_A11Y_SESSION"):
        return
    # A folder for the session, and in it a home of its own for what the
    # programs keep there (dconf, which D-Bus starts, openbox, Orca).
    folder = tempfile.mkdtemp()
    home = folder + "/home"
    os.makedirs(home)
    os.environ.update(GRAVITY_A11Y_SESSION=folder, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                      XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache")
    # In a chroot only root may make one, and there its mounts keep their
    # propagation, since the chroot's root is no mount point (the testbed's
    # maker has made them private). A user in a chroot, as in autopkgtest's
    # testbed, relies on its maker (autopkgtest runs each test in its own).
    own = ["unshare", "--pid", "--kill-child", "--mount-proc"] + ([] if os.getuid() == 0 else ["--map-current-user"])
    for ns in (own, own + ["--propagation", "unchanged"], []):
        if not ns or subprocess.run(ns + ["true"], capture_output=True).returncode == 0:
            break
    with open(os.devnull) as null:
        os.dup2(null.fileno(), 0)
    command = ns + ["dbus-run-session", "--", sys.executable, *sys.argv]
    os.execvp(command[0], command)


def find_windows(pid, name=".", seconds=60):
    """The visible windows of the process whose name matches, once there is
    one, or none after `seconds`; and xdotool's last error. xdotool ends at
    once on an X error, as when a window it is looking at has gone meanwhile
    (Chromium makes and drops some as it starts): it is asked again."""
    end = time.monotonic() + seconds
    windows, errors = [], ""
    while not windows and time.monotonic() < end:
        found = subprocess.run(["timeout", str(max(1, round(end - time.monotonic()))), "xdotool", "search", "--sync",
                                "--onlyvisible", "--pid", str(pid), "--name", name], capture_output=True, text=True)
        windows, errors = found.stdout.split(), found.stderr
        if not windows:
            time.sleep(0.2)
    return windows, errors


def wait_for(seconds, ready):
    end = time.monotonic() + seconds
    while not ready():
        if time.monotonic() > end:
            return False
        time.sleep(0.1)
    return True


class Desktop:
    """The display, its window manager and the AT-SPI bus in a folder (by
    default the private session's), ended by close(), which removes it."""

    def __init__(self, folder=None):
        self.dir = folder or os.environ["GRAVITY_A11Y_SESSION"]
        self.processes = []
        # A runtime folder of its own, for the bus's socket: two launchers
        # on one path remove each other's socket as they end.
        os.environ["XDG_RUNTIME_DIR"] = self.path("run")
        os.makedirs(self.path("run"), mode=0o700)

    def path(self, name):
        return os.path.join(self.dir, name)

    def start(self, *command, **options):
        options.setdefault("stdout", subprocess.DEVNULL)
        options.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def start_desktop(self, screen="1024x640", manager=True):
        """Xvfb on a free display number, and (unless not manager) openbox
        on it. Another size than 1024x640 gives another title bar."""
        read, write = os.pipe()
        self.start("Xvfb", "-displayfd", str(write), "-screen", "0", screen + "x24", "-nolisten", "tcp",
                   pass_fds=[write])
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            sys.exit("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number
        if not manager:
            return
        # A window mapped while the manager is still taking over is never
        # shown: the program starts once openbox runs its startup command.
        ready = self.path("desktop-ready")
        # Its log and session files in the folder, not in the home folder.
        self.start("openbox", "--startup", "touch " + ready, env={**os.environ, "XDG_CACHE_HOME": self.dir})
        if not wait_for(60, lambda: os.path.exists(ready)):
            sys.exit("The window manager did not start")

    def start_atspi_bus(self):
        """The AT-SPI bus's address, or None when it did not start."""
        self.start("/usr/libexec/at-spi-bus-launcher", "--launch-immediately")
        # Asked only once the launcher holds the name: asking before would
        # have D-Bus start a second launcher.
        if subprocess.run(["gdbus", "wait", "--session", "--timeout", "10", "org.a11y.Bus"],
                          capture_output=True).returncode != 0:
            return None
        reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
        return reply.stdout.strip() or None

    def start_program(self, command, locale="uk_UA.UTF-8", **env):
        """The command in a Ukrainian classroom's regional settings; gives
        its process and its window, activated."""
        log = open(self.path("app.log"), "w")
        program = self.start(*command, env={**os.environ, "LC_ALL": locale, **env}, stderr=log)
        windows, errors = find_windows(program.pid)
        if not windows:
            log.close()
            with open(self.path("app.log")) as text:
                sys.exit(text.read() + errors + "The program's window did not appear")
        subprocess.run(["timeout", "5", "xdotool", "windowactivate", "--sync", windows[0]], capture_output=True)
        time.sleep(1)
        return program, windows[0]

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in reversed(self.processes):
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
