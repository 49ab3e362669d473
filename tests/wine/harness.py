"""Runs the real Windows programs under Wine on a private X server, as a person would use them.

A WineSession starts Xvfb on a free display and uses a private WINEPREFIX under the build
folder (made on first use by prefix.sh; one per ctest slot when tests run side by side). A
hidden program stays on its desktop from start to end, so Wine stays up between the programs
and a session whose Wine cannot open windows fails at its start, saying why. It starts
programs, answers message boxes, sends keys and clicks with xdotool, reads window sizes and
takes screenshots. It ends only the processes it started, by their process id.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import warnings
from pathlib import Path

BUILD_DIR = Path(os.environ.get("FENN_WINDOWS_BUILD", Path(__file__).resolve().parents[2] / "build" / "windows"))
FENN_EXE = BUILD_DIR / "Fenn.exe"
# The same host with a five-second test pattern in place of the production: a white-framed
# gradient with a moving bar and a marker that follows the music's row.
TEST_PATTERN_EXE = BUILD_DIR / "FennTestPattern.exe"
# Asks Windows, from outside, about another program's windows: frame rectangle, extended style,
# the texts of a box.
WINDOW_PROBE_EXE = BUILD_DIR / "FennWindowProbe.exe"
# Another program on the same desktop (window_tool_win.cpp): posts to Fenn's window, takes the
# activation away and gives it back, moves the setup dialog; and the session's hidden keeper.
WINDOW_TOOL_EXE = BUILD_DIR / "FennWindowTool.exe"
# Wine as every script here starts it: without address randomisation (the README says why).
WINE = ["setarch", "-R", "wine"]
# Makes a Wine prefix ready and names the one a test in a ctest slot uses.
PREFIX_SCRIPT = Path(__file__).resolve().parent / "prefix.sh"
MAIN_CAPTION = "Carbon Lantern / nIMB (1996)"
MAIN_CLASS = "Fenn32Class"
# The eight CRT effects, as the configuration file names them.
CRT_EFFECTS = (b"Scanlines", b"Distortion", b"Glow", b"RGBMask", b"Persistence", b"ChromaticSeparation",
               b"ColorBleeding", b"Bloom")
# Every effect off: the frame goes to the screen through the plain GDI stretch, in the very
# colours of its palette.
PLAIN_PICTURE_INI = b"[CRT]\r\n" + b"".join(b"%s=0\r\n" % key for key in CRT_EFFECTS)
# The setup dialog's client area in dialog units, and its controls' rectangles (x, y, w, h).
SETUP_DIALOG_UNITS = (269, 317)
SETUP_CONTROLS = {
    "Run demo": (209, 296, 53, 14), "Exit": (141, 296, 53, 14), "Info": (74, 296, 53, 14),
    "Web": (7, 296, 53, 14), "resolution": (102, 26, 71, 100), "depth": (175, 26, 39, 100),
    "rate": (217, 26, 39, 100), "Stretch to fit": (105, 44, 75, 12), "Fullscreen": (19, 26, 65, 12),
    "Music": (19, 44, 65, 12), "Loop demo": (19, 62, 65, 12), "Aspect ratio 4:3": (19, 80, 69, 12),
    "note": (105, 62, 150, 38), "Fullscreen setup": (94, 7, 168, 96), "Scanlines": (19, 119, 100, 12),
    "flashing note": (7, 265, 255, 10), "Reduce flashing": (19, 277, 120, 12),
}


class WineProcess:
    """A program started under Wine; wait() gives its exit code."""

    def __init__(self, popen, log_path):
        self.popen = popen
        self.log_path = log_path

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError(f"program still running after {timeout} s; log:\n{self.log()}")

    def running(self):
        return self.popen.poll() is None

    def kill(self):
        if self.running():
            os.killpg(self.popen.pid, signal.SIGKILL)
            self.popen.wait()

    def log(self):
        try:
            return Path(self.log_path).read_text(errors="replace")
        except OSError:
            return ""

    def ended_early(self, before_what):
        """The message for a program that ended before before_what: its exit code and its log."""
        return f"the program ended (exit code {self.popen.returncode}) before {before_what}; log:\n{self.log()}"


class WineSession:
    def __init__(self, width=1280, height=1024, prefix_name="wineprefix", second_screen=None, registry=()):
        """registry: (key, value name, type, data) set in the prefix before its programs start."""
        self.processes = []
        self.work = Path(tempfile.mkdtemp(prefix="fenn-wine-"))
        self.xvfb = self.env = None
        # Wine that cannot open a window on a new X server is a fault of the machine, not of the
        # programs under test: it is said, and the session starts once more on another one.
        for attempt in (1, 2):
            try:
                self._start(width, height, prefix_name, second_screen, registry)
                return
            except RuntimeError as error:
                self._stop()
                if attempt == 2:
                    shutil.rmtree(self.work, ignore_errors=True)
                    raise
                warnings.warn(f"{error}\nthe session starts again on another X server")

    def _start(self, width, height, prefix_name, second_screen, registry):
        self.xvfb, self.display = self._start_xvfb(width, height, second_screen)
        # Wine's own errors (err:) stay in the programs' logs: they say why a program could not start.
        self.env = dict(os.environ, DISPLAY=self.display, WINEDEBUG="-all,err+all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # Side by side with another test, the prefix is the one of this test's slot (prefix.sh).
        # A virtual desktop's display modes stay with the prefix's wineserver and would be seen
        # by the next session: such tests take a prefix of their own.
        self.prefix = Path(subprocess.run([str(PREFIX_SCRIPT), str(BUILD_DIR / prefix_name)], env=self.env,
                                          capture_output=True, text=True, check=True, timeout=300).stdout.strip())
        self.env["WINEPREFIX"] = str(self.prefix)
        if registry:
            self._set_registry(registry)
        self._hold_the_desktop()

    # ----- the X server and the prefix -----

    def _start_xvfb(self, width, height, second_screen=None):
        """second_screen "WxH" adds a second monitor: two Xinerama heads, both with their
        top-left corner at 0, 0, which Wine sees as two monitors when RandR is off."""
        read_end, write_end = os.pipe()
        screens = ["-screen", "0", f"{width}x{height}x24"]
        if second_screen:
            screens = ["+xinerama", "-extension", "RANDR", *screens, "-screen", "1", f"{second_screen}x24"]
        with open(self.work / "xvfb.txt", "wb") as log:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), *screens, "-nolisten", "tcp"],
                                    pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        return xvfb, ":" + number.decode().strip()

    def close(self):
        self._stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def _stop(self):
        for process in self.processes:
            process.kill()
        self.processes = []
        # The prefix's wineserver and its desktop process outlive the programs by a few seconds,
        # tied to this X server: the next session must not meet them half gone.
        if self.env and "WINEPREFIX" in self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=60, check=False)
        if self.xvfb and self.xvfb.poll() is None:
            os.killpg(self.xvfb.pid, signal.SIGTERM)
            self.xvfb.wait()

    def _set_registry(self, values):
        for key, name, kind, data in values:
            subprocess.run([*WINE, "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
        # Some values (the screen's DPI) are read once, when Wine starts for a prefix: the
        # programs must meet a Wine started after them.
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120, check=False)

    def _hold_the_desktop(self, timeout=60):
        """Starts a program that stays on the desktop for the whole session, showing nothing
        (window_tool_win.cpp, "hold", says why), and waits until it has its window there."""
        keeper = self.start(WINDOW_TOOL_EXE, "hold")
        deadline = time.monotonic() + timeout
        while "ready" not in keeper.log():
            if not keeper.running() or time.monotonic() > deadline:
                x_server = "running" if self.xvfb.poll() is None else f"ended ({self.xvfb.returncode})"
                x_log = (self.work / "xvfb.txt").read_text(errors="replace")
                state = keeper.ended_early("it had a window") if not keeper.running() else \
                    f"no window after {timeout} s; log:\n{keeper.log()}"
                raise RuntimeError(f"Wine could not open a window on the X server {self.display}, {x_server}; "
                                   f"{state}\nX server log:\n{x_log}")
            time.sleep(0.05)

    # ----- programs -----

    def folder_with_fenn(self, test_pattern=False):
        """A fresh folder holding a copy of Fenn.exe (its configuration goes beside it). With
        test_pattern the copy is the test pattern build, under the same name."""
        folder = Path(tempfile.mkdtemp(prefix="run-", dir=self.work))
        shutil.copy2(TEST_PATTERN_EXE if test_pattern else FENN_EXE, folder / "Fenn.exe")
        return folder

    def start(self, exe, *args, cwd=None, dll_overrides=None, environment=None, desktop=None, desktop_name=None):
        """Starts exe under Wine; dll_overrides is added to WINEDLLOVERRIDES (e.g. "d3d11=" to hide it)
        and environment (a dict) to the environment. desktop "WxH" runs it in a Wine virtual desktop
        of that size, which offers many display modes where plain Xvfb has one; its exit code is
        then the desktop's, not the program's. desktop_name joins the desktop of an earlier
        process (its desktop_name)."""
        exe = Path(exe)
        log_path = self.work / f"log-{len(self.processes)}.txt"
        env = dict(self.env)
        if dll_overrides:
            env["WINEDLLOVERRIDES"] += ";" + dll_overrides
        env.update(environment or {})
        command = [*WINE, str(exe), *args]
        if desktop:
            desktop_name = desktop_name or f"fenn{len(self.processes)}"
            command = [*WINE, "explorer", f"/desktop={desktop_name},{desktop}", str(exe), *args]
        with open(log_path, "wb") as log:
            popen = subprocess.Popen(command, cwd=cwd or exe.parent, env=env,
                                     stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        process = WineProcess(popen, log_path)
        process.desktop_name = desktop_name
        self.processes.append(process)
        return process

    def run(self, exe, *args, timeout=60):
        return self.start(exe, *args).wait(timeout)

    def click_setup_control(self, dialog, name):
        """Clicks the middle of a setup dialog control (of a drop-down list: its closed box)."""
        x, y = self.window_origin(dialog)
        width, height = self.client_size(dialog)
        left, top, w, h = SETUP_CONTROLS[name]
        h = min(h, 12)
        self.click(x + (left + w // 2) * width // SETUP_DIALOG_UNITS[0],
                   y + (top + h // 2) * height // SETUP_DIALOG_UNITS[1])

    def find_setup_dialog(self, process, timeout=20):
        """The setup dialog: it carries the program's caption like the main window and the
        message boxes, and is told from them by its shape (SETUP_DIALOG_UNITS; at 150 % the
        font's rounding widens it by about 0.05 of its height)."""
        shape = SETUP_DIALOG_UNITS[0] / SETUP_DIALOG_UNITS[1]
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False).split():
                size = self.client_size(window, check=False)
                if size and size[1] > 300 and abs(size[0] / size[1] - shape) < 0.08:
                    return window
            if not process.running():
                raise AssertionError(process.ended_early("the setup dialog appeared"))
            time.sleep(0.1)
        raise AssertionError(f"no setup dialog within {timeout} s")

    def start_windowed(self, exe, *args, toggle=(), process=None):
        """Starts exe (or goes on with process) through the setup dialog, in a window: unticks
        "Fullscreen", toggles the named check boxes, then "Run demo". Returns the process and
        the main window."""
        # Windows of the same caption that were already there (a box, an earlier run) are not it.
        earlier = set(self.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False).split())
        process = process or self.start(exe, *args)
        dialog = self.find_setup_dialog(process)
        for name in ("Fullscreen", *toggle):
            self.click_setup_control(dialog, name)
        self.click_setup_control(dialog, "Run demo")
        deadline = time.monotonic() + 20
        while not self.window_gone(dialog) and time.monotonic() < deadline:
            time.sleep(0.1)
        return process, self.find_window(MAIN_CAPTION, process=process, excluding=earlier)

    # ----- windows, keys and pictures -----

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(args)} failed: {result.stderr}")
        return result.stdout

    def find_window(self, name, timeout=20, process=None, excluding=()):
        """The first visible window whose title is exactly name, other than those excluded."""
        deadline = time.monotonic() + timeout
        pattern = "^" + "".join("\\" + c if c in r"\^$.|?*+()[]{}/" else c for c in name) + "$"
        while time.monotonic() < deadline:
            found = [w for w in self.xdotool("search", "--onlyvisible", "--name", pattern, check=False).split()
                     if w not in excluding]
            if found:
                return found[0]
            if process is not None and not process.running():
                raise AssertionError(process.ended_early(f'a window "{name}" appeared'))
            time.sleep(0.1)
        raise AssertionError(f'no window "{name}" within {timeout} s')

    def window_gone(self, window):
        return self.xdotool("getwindowname", window, check=False) == ""

    def answer_box(self, caption, key="Return", timeout=20, process=None):
        """Finds a message box by its caption and presses key in it."""
        window = self.find_window(caption, timeout, process)
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--window", window, key)

    def key(self, window, key):
        """A key press as the user makes it: focus the window, then press."""
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", key)

    def close_window(self, window):
        """Closes the program's window as the user does with Alt+F4: the program ends as soon as
        its run notices, without the five-second interlude that follows Escape. For tests whose
        subject is not how a run ends."""
        self.key(window, "alt+F4")

    def click(self, x, y, button=1):
        self.xdotool("mousemove", str(x), str(y), "click", str(button))

    def client_size(self, window, check=True):
        """With no window manager the X window is exactly the client area. With check=False a
        window that has gone meanwhile gives None."""
        geometry = self.xdotool("getwindowgeometry", "--shell", window, check=check)
        values = dict(line.split("=", 1) for line in geometry.split())
        if "WIDTH" not in values:
            return None
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def window_origin(self, window):
        geometry = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in geometry.split())
        return int(values["X"]), int(values["Y"])

    def probe(self, *args):
        """FennWindowProbe.exe's answer as lines, or None when it found no such window."""
        result = subprocess.run([*WINE, str(WINDOW_PROBE_EXE), *args], env=self.env, capture_output=True,
                                text=True, timeout=60)
        return result.stdout.splitlines() if result.returncode == 0 else None

    def window_frame(self, class_name=MAIN_CLASS):
        """The Win32 window rectangle (left, top, right, bottom), frame included, and the extended
        style of the first window of that class."""
        lines = self.probe("window", class_name)
        assert lines, f"no window of class {class_name}"
        words = lines[0].split()
        return tuple(int(v) for v in words[1:5]), int(words[6], 16)

    def corner_pixels(self, window, width, height):
        """The top-left width x height pixels of a window's client area as rows of (r, g, b), read
        from the screen in one step, or None when the window has gone (before or during it)."""
        geometry = self.xdotool("getwindowgeometry", "--shell", window, check=False)
        values = dict(line.split("=", 1) for line in geometry.split())
        if "X" not in values:
            return None
        area = f"{width}x{height}+{values['X']}+{values['Y']}"
        result = subprocess.run(["import", "-window", "root", "-crop", area, "-depth", "8", "rgb:-"], env=self.env,
                                capture_output=True, timeout=30)
        data = result.stdout
        if result.returncode != 0 or len(data) != width * height * 3 or self.window_gone(window):
            return None
        return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]

    def screenshot(self, path, window=None):
        """A PNG of the whole screen, or of one window's area."""
        target = ["-window", "root"]
        subprocess.run(["import", *target, str(path)], env=self.env, check=True, timeout=30)
        if window is not None:
            x, y = self.window_origin(window)
            w, h = self.client_size(window)
            subprocess.run(["convert", str(path), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(path)],
                           check=True, timeout=30)
        return Path(path)

    def pixels(self, path):
        """The picture as rows of (r, g, b) tuples."""
        result = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True,
                                timeout=30)
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                              check=True, timeout=30).stdout.split()
        width, height = int(size[0]), int(size[1])
        data = result.stdout
        return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                for y in range(height)]

    def screenshot_settled(self, window, path, timeout=10):
        """Screenshots the window until two shots in a row are the same, or timeout seconds
        pass, and returns the last pixels: a window that has just appeared may still be painting."""
        previous = None

        def unchanged(pixels):
            nonlocal previous
            same, previous = pixels == previous, pixels
            return same

        return self.screenshot_when(window, path, unchanged, timeout=timeout)

    def screenshot_when(self, window, path, condition, timeout=60):
        """Screenshots the window until its pixels meet condition, or timeout seconds pass, and
        returns the last pixels: under load a large CRT paint may take a while to land."""
        deadline = time.monotonic() + timeout
        while True:
            pixels = self.pixels(self.screenshot(path, window))
            if condition(pixels) or time.monotonic() > deadline:
                return pixels
            time.sleep(0.3)
