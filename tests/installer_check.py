"""The Windows installers proved under Wine, in a fresh prefix of their own,
on the display that DISPLAY names (scripts/package --windows --check builds
what it needs into WORK and runs it there):

  WORK/setup.exe, newer-setup.exe (99.0), signed-setup.exe   the NSIS installer
  WORK/x64.msi, older.msi (0.9), signed.msi                  the MSI
  WORK/uninstall.exe                                         what runs the uninstaller
  WORK/signed/gravity.exe, signed-uninstall.exe, sign.crt    signed, and the throwaway CA
  WORK/files                                                 the install rules' file list

  python3 tests/installer_check.py WORK VERSION

Every step prints what it proved; the first failure ends the check with 1.
The uninstall steps look the moment the uninstaller returns, without waiting
for Wine's other processes: what a deployment tool sees.
"""

import os
import re
import struct
import subprocess
import sys
import time

WORK, VERSION = sys.argv[1], sys.argv[2]
APP = "Лінійний алгоритм. Сила тяжіння."
PROJECTOR = APP + " (збільшено для проєктора)"
KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\org.example.Gravity"
USER_KEY = KEY.replace("HKLM", "HKCU", 1)
SEPARATOR = os.environ.get("GRAVITY_WINDOWS_DECIMAL", ",")
PREFIX = os.path.join(WORK, "wine")
DRIVE = os.path.join(PREFIX, "drive_c")
PROGRAM_FILES = os.path.join(DRIVE, "Program Files", "Gravity")
MENU = os.path.join(DRIVE, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")
PROFILE = os.path.join(DRIVE, "users", os.environ.get("USER") or subprocess.getoutput("id -un"))
USER_DIR = os.path.join(PROFILE, "AppData", "Local", "Programs", "Gravity")
USER_MENU = os.path.join(PROFILE, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
# Wine's own services outlive a program for a few seconds; never its files.
os.environ.update(WINEPREFIX=PREFIX, WINEARCH="win64", WINEDEBUG="-all",
                  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")


def fail(message):
    print(f"installer check: FAILED: {message}", file=sys.stderr, flush=True)
    sys.exit(1)


def ok(message):
    print(f"installer check: {message}", flush=True)


def wine(*args, wait=True, timeout=300):
    """The exit code of a Windows program; with wait, once Wine's processes ended too."""
    rc = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL, timeout=timeout).returncode
    if wait:
        subprocess.run(["wineserver", "-w"], timeout=120)
    return rc


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def registry(key):
    """KEY's values as the text of its export, or None without the key."""
    out = os.path.join(WORK, "export.reg")
    if wine("reg", "export", key, windows_path(out), "/y", wait=False) != 0:
        return None
    with open(out, encoding="utf-16") as f:
        return f.read().replace("\r", "")


def value(key, name):
    text = registry(key) or ""
    found = re.search(rf'^"{name}"="((?:[^"\\]|\\.)*)"$', text, re.M)
    return found and found.group(1).replace("\\\\", "\\").replace('\\"', '"')


def tree(top):
    """Every file and folder under TOP, relative to it."""
    return {os.path.relpath(os.path.join(d, n), top) for d, dirs, files in os.walk(top) for n in dirs + files}


def lnk(path):
    """A shortcut's target path and arguments (MS-SHLLINK 2.3, 2.4)."""
    data = open(path, "rb").read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if not flags & 0x02:  # HasLinkInfo
        fail(f"{path} has no local target path")
    info = pos
    header_size, info_flags, _, local = struct.unpack_from("<IIII", data, info + 4)
    if not info_flags & 0x01:  # VolumeIDAndLocalBasePath
        fail(f"{path} has no local target path")
    if header_size >= 0x24:  # the Unicode path follows
        start = info + struct.unpack_from("<I", data, info + 0x1C)[0]
        end = next(i for i in range(start, len(data), 2) if data[i:i + 2] == b"\0\0")
        target = data[start:end].decode("utf-16-le")
    else:
        target = data[info + local:data.index(b"\0", info + local)].decode("latin-1")
    # The strings after the LinkInfo: name, relative path, working folder, arguments.
    pos, arguments = info + struct.unpack_from("<I", data, info)[0], ""
    width = 2 if flags & 0x80 else 1  # IsUnicode
    for flag in (0x04, 0x08, 0x10, 0x20):
        if flags & flag:
            count = struct.unpack_from("<H", data, pos)[0]
            text = data[pos + 2:pos + 2 + count * width].decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            pos += 2 + count * width
            arguments = text if flag == 0x20 else arguments
    return target, arguments


def installed_files():
    """What the install rules install, as paths relative to the folder."""
    return {os.path.normpath(f) for f in open(os.path.join(WORK, "files")).read().split("\n") if f}


def nothing_left(folder, menu, key):
    if os.path.exists(folder):
        fail(f"left behind in {folder}: {sorted(tree(folder))}")
    for name in (APP, PROJECTOR):
        if os.path.exists(os.path.join(menu, name + ".lnk")):
            fail(f"the Start-menu entry {name!r} is left behind in {menu}")
    if registry(key) is not None:
        fail(f"the key {key} is left behind")


def xdotool(*args, timeout=30):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout).stdout


def keys(*names, pause=0.5):
    for name in names:
        xdotool("key", name)
        time.sleep(pause)


def window(name, timeout=30, pattern=None):
    """The visible window titled NAME (or matching PATTERN), waited for."""
    try:
        found = xdotool("search", "--sync", "--onlyvisible", "--name", pattern or "^" + re.escape(name) + "$",
                        timeout=timeout)
    except subprocess.TimeoutExpired:
        found = ""
    return found.split()[0] if found.split() else fail(f"the window {name or pattern!r} did not appear")


def width(win):
    return int(re.search(r"WIDTH=(\d+)", xdotool("getwindowgeometry", "--shell", win)).group(1))


def activate(win):
    try:  # slow on a busy machine
        subprocess.run(["xdotool", "windowactivate", "--sync", win], capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        pass


def close(win):
    """Closed as by its title bar's button (the window manager's Alt+F4). The
    key goes to the active window, which on a busy machine the program's may
    become late: it is pressed once that window is active, or after 30 s."""
    activate(win)
    deadline = time.monotonic() + 30
    while xdotool("getactivewindow").strip() != win and time.monotonic() < deadline:
        xdotool("windowactivate", win)
        time.sleep(0.5)
    keys("alt+F4", pause=0)
    try:
        subprocess.run(["wineserver", "-w"], timeout=60)
    except subprocess.TimeoutExpired:
        names = [xdotool("getwindowname", w).strip() for w in xdotool("search", "--onlyvisible", "--name", ".").split()]
        fail(f"the program did not end when its window was closed; the windows shown: {names}")


def lesson_by_keys(win):
    """Start, then Next to the end, typing the mass 10, then the screen's
    lines, copied by its context menu through the clipboard."""
    activate(win)
    time.sleep(1)
    keys("F9", "F7", "F7")
    dialog = window("Введіть число", timeout=10)
    activate(dialog)
    time.sleep(0.5)
    xdotool("type", "--delay", "100", "10")
    keys("Return", "F7", "F7", "F7")
    # Below the screen's two lines on the first tab (page at 2, 27; screen at 418, 240).
    at = ["--window", win, str(2 + 418 + 30), str(27 + 240 + 100)]
    for menu_key in ("Up", "Down"):  # Select All, the menu's last item; then Copy, its first
        xdotool("mousemove", *at, "click", "3")
        time.sleep(0.7)
        keys(menu_key, "Return")
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True,
                          timeout=5).stdout.replace("\r", "")


def verify(path):
    out = subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(WORK, "sign.crt"), "-in", path],
                         capture_output=True, text=True).stdout
    if not re.search(r"^Signature verification: ok", out, re.M):
        fail(f"{path}: no valid signature")


def execution_level(path):
    """The requestedExecutionLevel of a program's manifest."""
    levels = re.findall(rb'requestedExecutionLevel\s+level="(\w+)"', open(path, "rb").read())
    return levels[0].decode() if len(levels) == 1 else fail(f"{path}: {len(levels)} execution levels")


def check_signatures_and_manifests():
    for path in ("signed/gravity.exe", "signed-uninstall.exe", "signed-setup.exe", "signed.msi"):
        verify(os.path.join(WORK, path))
    ok("gravity.exe, the uninstaller, the installer and the MSI signed and verified (the uninstaller once installed too)")
    # highestAvailable: elevated for administrators, as they are (no prompt) for
    # others, who install for themselves; never requireAdministrator.
    for path in (os.path.join(WORK, "setup.exe"), os.path.join(WORK, "uninstall.exe")):
        level = execution_level(path)
        if level != "highestAvailable":
            fail(f"{path} asks for {level}, not highestAvailable")
    ok("the installer's and the uninstaller's manifests ask for highestAvailable, never requireAdministrator")


def check_install_and_program(setup):
    # A new prefix says it is Windows 7, on which Qt 6 does not run.
    subprocess.run(["wineboot", "-i"], capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
    subprocess.run(["wineserver", "-w"], timeout=120)
    if wine(setup, "/S") != 3 or os.path.exists(PROGRAM_FILES):
        fail("the installer did not refuse Windows 7 with 3")
    subprocess.run(["winecfg", "-v", "win10"], capture_output=True, timeout=120)
    # A Ukrainian classroom's Region setting: the comma as decimal symbol.
    wine("reg", "add", r"HKCU\Control Panel\International", "/v", "sDecimal", "/t", "REG_SZ", "/d", SEPARATOR, "/f")

    if wine(setup, "/S") != 0:
        fail("the silent install failed")
    missing = installed_files() - tree(PROGRAM_FILES)
    missing |= {"uninstall.exe", "remove.exe"} - tree(PROGRAM_FILES)
    if missing:
        fail(f"not installed into Program Files: {sorted(missing)}")
    if execution_level(os.path.join(PROGRAM_FILES, "remove.exe")) != "highestAvailable":
        fail("the installed remove.exe asks for another execution level than highestAvailable")
    registered = registry(KEY) or fail("no uninstall key")
    for expected in (f'"DisplayName"="{APP}"', f'"DisplayVersion"="{VERSION}"', '"EstimatedSize"=dword:',
                     '"Publisher"="The gravity lesson authors"', '"UninstallString"=', '"QuietUninstallString"='):
        if expected not in registered:
            fail(f"the uninstall key lacks {expected}:\n{registered}")
    ok("installed every file of the install rules, with its Start-menu entries and uninstall key "
       "(remove.exe's manifest asks for highestAvailable too)")

    target, _ = lnk(os.path.join(MENU, APP + ".lnk"))
    if target.lower() != r"c:\program files\gravity\gravity.exe":
        fail(f"the shortcut points to {target}")
    program = subprocess.Popen(["wine", target], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    win = window(APP)
    ok(f"the shortcut's target {target} shows its window {APP!r}")
    shown, expected = lesson_by_keys(win), f"Сила тяжіння: 98{SEPARATOR}1"
    if expected not in shown.split("\n"):
        fail(f"the screen shows\n{shown}\nand not {expected!r}")
    ok(f"a whole lesson by keys prints {expected!r}")
    before = open(os.path.join(PROGRAM_FILES, "gravity.exe"), "rb").read()
    rc = wine(setup, "/S", wait=False)
    if rc != 4 or open(os.path.join(PROGRAM_FILES, "gravity.exe"), "rb").read() != before:
        fail(f"installing over the running program exited with {rc}, not 4, or changed gravity.exe")
    ok("installing over the running program is refused (exit code 4)")
    plain = width(win)
    close(win)
    program.wait(timeout=60)

    projector, arguments = lnk(os.path.join(MENU, PROJECTOR + ".lnk"))
    if projector != target:
        fail("the projector's entry starts another program")
    program = subprocess.Popen(["wine", target, *arguments.split()], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = window(APP)
    enlarged = width(win)
    if abs(enlarged * 2 - plain * 3) > 4:
        fail(f"the projector's window is {enlarged} wide, not 1.5 times {plain}")
    ok(f"the projector's entry ({arguments}) shows the window {enlarged} wide, 1.5 times {plain}")
    close(win)
    program.wait(timeout=60)


def quiet_uninstall(key):
    """Runs KEY's QuietUninstallString, as Add/Remove Programs does, and returns when it does."""
    command = value(key, "QuietUninstallString") or fail(f"no QuietUninstallString in {key}")
    program, arguments = re.fullmatch(r'"([^"]+)"\s*(.*)', command).groups()
    if wine(program, *arguments.split(), wait=False) != 0:
        fail(f"the silent uninstall ({command}) failed")
    return command


def uninstall(key):
    """Runs KEY's UninstallString, as Add/Remove Programs does, confirms on
    the uninstaller's page with Enter, and returns when it does."""
    command = value(key, "UninstallString") or fail(f"no UninstallString in {key}")
    program = subprocess.Popen(["wine", re.fullmatch(r'"([^"]+)"', command).group(1)], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    page = window(None, pattern="^" + re.escape(APP[:-1]) + " Видалення")
    activate(page)
    keys("Return", pause=0)
    if program.wait(timeout=120) != 0:
        fail(f"the uninstall ({command}) failed")
    return command


def check_upgrades(setup, newer):
    if wine(newer, "/S") != 0 or value(KEY, "DisplayVersion") != "99.0":
        fail("the upgrade to 99.0 failed")
    if wine(setup, "/S") != 5 or value(KEY, "DisplayVersion") != "99.0":
        fail("the downgrade from 99.0 was not refused with 5, or changed the registered version")
    if wine(setup, "/S", "/ALLOWDOWNGRADE") != 0 or value(KEY, "DisplayVersion") != VERSION:
        fail(f"the downgrade with /ALLOWDOWNGRADE did not register {VERSION}")
    ok("upgrade to 99.0, downgrade refused (exit code 5), and allowed with /ALLOWDOWNGRADE")
    # /D= moves the install (the old copy uninstalled first); the next goes where the last went.
    school = os.path.join(DRIVE, "Schule", "Gravity")
    if wine(setup, "/S", r"/D=C:\Schule\Gravity") != 0 or wine(setup, "/S") != 0:
        fail(r"the installs into C:\Schule\Gravity and after it failed")
    if not os.path.isfile(os.path.join(school, "gravity.exe")) or os.path.exists(PROGRAM_FILES):
        fail(r"not one copy, in C:\Schule\Gravity")
    if value(KEY, "InstallLocation") != r"C:\Schule\Gravity":
        fail(r"the key does not name C:\Schule\Gravity")
    ok(r"after /D=C:\Schule\Gravity one copy, there, and the next install goes there too")
    temp_before = temp()
    command = uninstall(KEY)
    nothing_left(school, MENU, KEY)
    ok(f"the moment the uninstall ({command}, confirmed on its page) returned, nothing was left")
    check_temp(temp_before)


def temp():
    """The files in the user's temporary folder (%TEMP%)."""
    folder = subprocess.run(["wine", "cmd", "/c", "echo %TEMP%"], capture_output=True, text=True).stdout.strip()
    return tree(subprocess.run(["winepath", "-u", folder], capture_output=True, text=True).stdout.strip())


def check_temp(before):
    """The uninstaller's own file, moved into its temporary folder: gone,
    or (still running as it was deleted) left for Windows to delete at the
    next restart, which Wine's restart does."""
    left = temp() - before
    if left:
        pending = registry(r"HKLM\System\CurrentControlSet\Control\Session Manager") or ""
        if "PendingFileRenameOperations" not in pending:
            fail(f"left in the temporary folder, and not to be deleted on restart: {sorted(left)}")
        subprocess.run(["wineboot", "-r"], capture_output=True, timeout=300)
        subprocess.run(["wineserver", "-w"], timeout=120)
        if temp() - before:
            fail(f"left in the temporary folder after a restart: {sorted(temp() - before)}")
        ok(f"its own moved file, {sorted(left)} in the temporary folder, was deleted at the next restart")
    else:
        ok("and nothing in the temporary folder either")


def snapshot():
    """Every file outside the user's profile, and HKLM's text."""
    files = {p for p in tree(DRIVE) if not os.path.join(DRIVE, p).startswith(PROFILE + os.sep)}
    return files, open(os.path.join(PREFIX, "system.reg"), encoding="utf-8", errors="replace").read()


def check_current_user(signed_setup):
    before_files, before_machine = snapshot()
    temp_before = temp()
    if wine(signed_setup, "/S", "/CURRENTUSER") != 0:
        fail("the install for the current user failed")
    if not os.path.isfile(os.path.join(USER_DIR, "gravity.exe")) or \
            not os.path.isfile(os.path.join(USER_MENU, APP + ".lnk")) or value(USER_KEY, "DisplayVersion") != VERSION:
        fail("not installed into the user's programs folder, menu and registry")
    verify(os.path.join(USER_DIR, "uninstall.exe"))
    verify(os.path.join(USER_DIR, "remove.exe"))
    after_files, after_machine = snapshot()
    if after_files - before_files:
        fail(f"the install for the user wrote outside the user's profile: {sorted(after_files - before_files)}")
    if registry(KEY) is not None or "org.example.Gravity" in after_machine:
        fail("the install for the user wrote to HKLM")
    command = quiet_uninstall(USER_KEY)
    nothing_left(USER_DIR, USER_MENU, USER_KEY)
    after_files, after_machine = snapshot()
    if after_files - before_files or "org.example.Gravity" in after_machine:
        fail(f"the uninstall for the user wrote outside the user's profile or HKCU: {sorted(after_files - before_files)}")
    ok(f"installed for the current user alone (/CURRENTUSER): only in the profile and HKCU; "
       f"the moment {command} returned, nothing was left")
    check_temp(temp_before)


def msi_products():
    """The uninstall keys of the MSI's products, by their product codes."""
    root = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
    text = registry(root) or ""
    return [k for k in re.findall(r"^\[(HKEY_LOCAL_MACHINE\\[^\]]*\\\{[0-9A-F-]+\})\]$", text, re.M)
            if f'"DisplayName"="{APP}"' in (registry(k) or "")]


def check_msi(msi, older):
    # Wine's Windows Installer puts a machine's Start-menu entries into the
    # user's menu (ProgramMenuFolder is the user's there): either is taken.
    def menu():
        return next((m for m in (MENU, USER_MENU) if os.path.isfile(os.path.join(m, APP + ".lnk"))), None)
    if wine("msiexec", "/i", older, "/qn") != 0 or len(msi_products()) != 1:
        fail("msiexec /i of version 0.9 failed")
    if wine("msiexec", "/i", msi, "/qn") != 0:
        fail(f"msiexec /i of {VERSION} over 0.9 failed")
    products = msi_products()
    if len(products) != 1 or value(products[0], "DisplayVersion") != VERSION:
        fail(f"after the upgrade from 0.9 not one product of version {VERSION}: {products}")
    missing = installed_files() - tree(PROGRAM_FILES)
    if missing or menu() is None or not os.path.isfile(os.path.join(menu(), PROJECTOR + ".lnk")):
        fail(f"the MSI did not install every file and both Start-menu entries: {sorted(missing)}")
    location = value(products[0], "InstallLocation") or ""
    if location.rstrip("\\").lower() != r"c:\program files\gravity":
        fail(f"the MSI's uninstall key gives InstallLocation {location!r}")
    target, arguments = lnk(os.path.join(menu(), PROJECTOR + ".lnk"))
    if target.lower() != r"c:\program files\gravity\gravity.exe" or arguments != "--projector":
        fail(f"the MSI's projector entry runs {target} {arguments}")
    ok(f"msiexec /i /qn installed 0.9, then upgraded it in place to {VERSION}: one product, every file, both entries, "
       "its folder as InstallLocation")
    if wine("msiexec", "/i", older, "/qn") == 0 or value(msi_products()[0], "DisplayVersion") != VERSION:
        fail("the MSI of 0.9 was installed over the newer one")
    ok("the MSI of 0.9 is refused over the newer one")
    entries = menu()
    command = value(products[0], "UninstallString")
    if wine("msiexec", "/x", products[0].rsplit("\\", 1)[1], "/qn", wait=False) != 0:
        fail(f"msiexec /x /qn ({command}) failed")
    nothing_left(PROGRAM_FILES, entries, products[0])
    if registry(r"HKLM\Software\org.example.Gravity") is not None:
        fail(r"HKLM\Software\org.example.Gravity is left behind")
    ok("the moment msiexec /x /qn returned, nothing of the MSI was left")


def main():
    check_signatures_and_manifests()
    check_install_and_program(os.path.join(WORK, "setup.exe"))
    check_upgrades(os.path.join(WORK, "setup.exe"), os.path.join(WORK, "newer-setup.exe"))
    check_current_user(os.path.join(WORK, "signed-setup.exe"))
    check_msi(os.path.join(WORK, "x64.msi"), os.path.join(WORK, "older.msi"))


main()
