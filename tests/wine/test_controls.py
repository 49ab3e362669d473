"""Fenn.exe under Wine: the setup dialog, the window sizes, full screen, the keys and the Options menu."""

import subprocess
import time

import pytest

from harness import BUILD_DIR, MAIN_CAPTION, PLAIN_PICTURE_INI, SETUP_CONTROLS, SETUP_DIALOG_UNITS, WineSession

ARTIFACTS = BUILD_DIR / "test-artifacts"
MODE_REFUSED = "Windows could not activate the selected display mode. The demo will remain windowed."

WHITE = (252, 252, 252)  # level 63 of the VGA DAC: the test pattern's frame (FennTestPattern.exe)
WS_EX_TOPMOST = 0x8
# The Info box: the title, the credits (a line of each kind) and the five lines of help.
INFO_LINES = ["Carbon Lantern / nIMB (1996)", "", "code: ", "gfx: ", "music: ", "", "win32 port: ", "",
              "Right-click the demo for display, sound and playback options.",
              "F2: show/hide FPS, frame time and CRT information.",
              "/saveconfig: create a default INI file if missing.",
              "/nogui: run immediately without the setup dialog.",
              "/record FPS WIDTH HEIGHT: record AVI (e.g. /record 70 640 480)."]


def open_setup(wine, *args, desktop=None, ini=None):
    folder = wine.folder_with_fenn()
    if ini is not None:
        (folder / "Fenn.ini").write_bytes(ini)
    process = wine.start(folder / "Fenn.exe", *args, desktop=desktop)
    return process, wine.find_setup_dialog(process)


def control_pixels(pixels, name):
    """The pixels of one dialog control, cut from a screenshot of the dialog."""
    height, width = len(pixels), len(pixels[0])
    left, top, w, h = SETUP_CONTROLS[name]
    h = min(h, 14)  # a drop-down list's closed box
    x0, x1 = left * width // SETUP_DIALOG_UNITS[0], (left + w) * width // SETUP_DIALOG_UNITS[0]
    y0, y1 = top * height // SETUP_DIALOG_UNITS[1], (top + h) * height // SETUP_DIALOG_UNITS[1]
    return [row[x0:x1] for row in pixels[y0:y1]]


def has_black_text(pixels):
    return any(max(p) < 60 for row in pixels for p in row)


def is_drawn(pixels):
    """Something other than the dialog's plain face: a greyed button's frame and text."""
    return len({p for row in pixels for p in row}) > 1


def no_main_window(wine):
    return wine.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False) == ""


def test_the_setup_dialog_shows_the_current_mode_and_unticking_fullscreen_greys_its_controls(wine):
    process, dialog = open_setup(wine)
    ARTIFACTS.mkdir(exist_ok=True)
    # Xvfb's one mode, 1280 x 1024 at 32 bits, is selected in the three lists; the text of a
    # selected entry is black, an empty list shows none.
    fullscreen_parts = ("resolution", "depth", "rate", "Stretch to fit", "note", "Fullscreen setup")

    def enabled(pixels):
        # A greyed control shows in its pixels, except the group box: under Wine's common controls 6
        # its caption keeps its colour, so Windows is asked whether it is enabled.
        names = [name for name in fullscreen_parts[:-1] if has_black_text(control_pixels(pixels, name))]
        if "Fullscreen setup" not in (wine.probe("disabled", MAIN_CAPTION) or []):
            names.append("Fullscreen setup")
        return names

    def all_enabled(pixels):  # on a painted dialog: a window not yet painted is all black
        return is_drawn(control_pixels(pixels, "Music")) and enabled(pixels) == list(fullscreen_parts)

    # A freshly shown dialog may still be painting its last controls when it becomes visible.
    shown = wine.screenshot_when(dialog, ARTIFACTS / "setup-dialog.png", all_enabled, timeout=10)
    assert enabled(shown) == list(fullscreen_parts)
    music_before = control_pixels(shown, "Music")

    wine.click_setup_control(dialog, "Fullscreen")
    greyed = wine.screenshot_when(dialog, ARTIFACTS / "setup-dialog-windowed.png",
                                  lambda pixels: not enabled(pixels), timeout=10)
    assert enabled(greyed) == [], "greyed"
    assert control_pixels(greyed, "Music") == music_before, "the options stay as they were"
    assert has_black_text(control_pixels(greyed, "Fullscreen"))

    wine.click_setup_control(dialog, "Fullscreen")
    again = wine.screenshot_when(dialog, wine.work / "setup-again.png", all_enabled, timeout=10)
    assert enabled(again) == list(fullscreen_parts), "enabled again"

    wine.click_setup_control(dialog, "Exit")
    assert process.wait(timeout=15) == 0
    assert no_main_window(wine)


@pytest.mark.parametrize("key", ["Escape", "alt+F4"])
def test_leaving_the_setup_dialog_ends_with_0_before_anything_is_made(wine, key):
    process, dialog = open_setup(wine)
    wine.key(dialog, key)
    assert process.wait(timeout=15) == 0
    assert no_main_window(wine)


def test_info_shows_the_credits_and_web_is_greyed(wine):
    process, dialog = open_setup(wine)
    shot = wine.screenshot_when(dialog, wine.work / "setup-buttons.png",
                                lambda pixels: has_black_text(control_pixels(pixels, "Info"))
                                and is_drawn(control_pixels(pixels, "Web")), timeout=10)
    assert is_drawn(control_pixels(shot, "Web"))
    assert not has_black_text(control_pixels(shot, "Web")), "no web address: greyed"
    assert has_black_text(control_pixels(shot, "Info"))
    wine.click_setup_control(dialog, "Web")
    wine.click_setup_control(dialog, "Info")
    box = wine.find_window(MAIN_CAPTION, process=process, excluding=(dialog,))
    ARTIFACTS.mkdir(exist_ok=True)
    wine.screenshot(ARTIFACTS / "setup-info.png", box)
    texts = wine.probe("texts", MAIN_CAPTION) or []
    assert INFO_LINES[0] in texts, texts
    shown = texts[texts.index(INFO_LINES[0]):][:len(INFO_LINES)]
    # Credit lines by their beginnings, the rest exactly.
    assert [line[:len(want)] if want.endswith(": ") else line for line, want in zip(shown, INFO_LINES)] == INFO_LINES
    assert all(len(line) > len(want) for line, want in zip(shown, INFO_LINES) if want.endswith(": ")), shown
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    time.sleep(0.5)
    assert process.running() and not wine.window_gone(dialog)
    wine.key(dialog, "Escape")
    assert process.wait(timeout=15) == 0


def test_run_demo_uses_the_choices_and_s_d_a_size_the_window(wine):
    process, dialog = open_setup(wine)
    _, window = wine.start_windowed(None, toggle=("Aspect ratio 4:3",), process=process)
    assert wine.client_size(window) == (320, 200)
    steps = [("d", (640, 400)), ("a", (640, 480)), ("s", (320, 240)), ("d", (640, 480)), ("a", (640, 400)),
             ("s", (320, 200))]
    for key, size in steps:
        wine.key(window, key)
        deadline = time.monotonic() + 5
        while wine.client_size(window) != size and time.monotonic() < deadline:
            time.sleep(0.1)
        assert wine.client_size(window) == size, key
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def test_a_held_key_acts_once(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn() / "Fenn.exe")
    wine.key(window, "p")  # the run lasts while paused
    assert wine.client_size(window) == (320, 240)
    wine.xdotool("windowfocus", "--sync", window)
    # Xvfb repeats a held key after 660 ms, 25 times a second; a second client listening to the
    # window's keys counts the presses that reached it.
    listener = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", window, "-event", "keyboard"], env=wine.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    time.sleep(0.5)
    wine.xdotool("keydown", "a")
    # Held until two seconds after the window changed (some fifty repeats), ten at most.
    sizes, changed_at = [], None
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and (changed_at is None or time.monotonic() < changed_at + 2):
        time.sleep(0.1)
        sizes.append(wine.client_size(window))
        if changed_at is None and sizes[-1] == (320, 200):
            changed_at = time.monotonic()
    wine.xdotool("keyup", "a")
    time.sleep(0.5)
    listener.terminate()
    presses = listener.communicate(timeout=10)[0].count("KeyPress event")
    assert presses >= 10, f"the held key reached the window {presses} times: no repeats to ignore"
    # One change, and never back while the repeats arrive.
    assert changed_at is not None, sizes
    assert set(sizes[sizes.index((320, 200)):]) == {(320, 200)}, sizes
    time.sleep(0.5)
    assert wine.client_size(window) == (320, 200)
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def test_space_turns_the_crt_chain_off_and_on(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn(test_pattern=True) / "Fenn.exe")
    wine.key(window, "p")  # one frame for all three pictures
    wine.key(window, "d")  # large enough for the curvature to show
    curved = lambda p: len(p) == 480 and max(p[3][3]) < 40  # the curved screen leaves the corner black
    plain = lambda p: len(p) == 480 and p[3][3] == WHITE    # without the chain the white frame reaches it
    assert curved(wine.screenshot_when(window, wine.work / "space-1.png", curved))
    wine.key(window, "space")
    assert plain(wine.screenshot_when(window, wine.work / "space-2.png", plain))
    wine.key(window, "space")
    assert curved(wine.screenshot_when(window, wine.work / "space-3.png", curved))
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def check_mark_rows(pixels):
    """Groups of rows with dark pixels in the menu's check-mark column."""
    rows = [y for y, row in enumerate(pixels) if any(max(p) < 80 for p in row[3:14])]
    groups = []
    for y in rows:
        if groups and y - groups[-1][-1] <= 2:
            groups[-1].append(y)
        else:
            groups.append([y])
    return [(g[0], g[-1]) for g in groups]


def open_menu(wine, window, path):
    """Right-clicks the window; the popup opens as a window of its own at the pointer."""
    x, y = wine.window_origin(window)
    at = (x + 100, y + 100)
    wine.click(*at, button=3)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for found in wine.xdotool("search", "--onlyvisible", "--name", "", check=False).split():
            if found != window and wine.xdotool("getwindowname", found, check=False).strip() == "" \
                    and wine.window_origin(found) == at:
                return found, wine.screenshot_settled(found, path)
        time.sleep(0.2)
    raise AssertionError("no popup menu at the pointer")


def test_the_options_menu_shows_the_state_and_runs_the_chosen_item(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn() / "Fenn.exe")
    wine.key(window, "p")  # the run lasts while paused
    time.sleep(1.0)
    ARTIFACTS.mkdir(exist_ok=True)
    menu, pixels = open_menu(wine, window, ARTIFACTS / "options-menu.png")
    # Single size, Aspect ratio 4:3, the six effects that are on by default and Pause; not
    # Phosphor persistence, Mute, Performance or Always on top.
    first = check_mark_rows(pixels)
    assert len(first) == 10, first
    # While the popup is open it reads the keys of its owner.
    wine.key(window, "Escape")
    time.sleep(1.0)
    assert wine.window_gone(menu) and process.running()

    wine.key(window, "l")  # Scanlines off
    time.sleep(0.5)
    menu, pixels = open_menu(wine, window, ARTIFACTS / "options-menu-scanlines-off.png")
    second = check_mark_rows(pixels)
    # The third mark, Scanlines, went; the others stay where they were.
    assert second == first[:2] + first[3:], (first, second)
    # The second item, Double size, chosen with the keyboard.
    wine.xdotool("windowfocus", "--sync", window)
    wine.xdotool("key", "Down", "Down", "Return")
    deadline = time.monotonic() + 5
    while wine.client_size(window) != (640, 480) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert wine.client_size(window) == (640, 480)
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def popup_at(wine, window, origin, timeout=10):
    """The nameless popup window whose top-left corner is at origin, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for found in wine.xdotool("search", "--onlyvisible", "--name", "", check=False).split():
            if found != window and wine.xdotool("getwindowname", found, check=False).strip() == "" \
                    and wine.window_origin(found) == origin:
                return found
        time.sleep(0.2)
    return None


def ink(pixels, rows):
    """Dark pixels in a band of menu rows, right of the check-mark column: how much text it holds."""
    return sum(1 for y in range(rows[0], rows[1] + 1) for p in pixels[y][16:] if max(p) < 80)


def test_the_menu_opens_from_the_keyboard_and_f2_swaps_the_performance_item(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn() / "Fenn.exe")
    wine.key(window, "p")  # the run lasts while paused
    time.sleep(1.0)
    # From the keyboard the popup opens 30 right of and 50 below the window's frame corner.
    (left, top, _, _), _ = wine.window_frame()
    wine.key(window, "shift+F10")
    menu = popup_at(wine, window, (left + 30, top + 50))
    assert menu, "no popup at the window's corner + (30, 50)"
    hidden = wine.screenshot_settled(menu, wine.work / "menu-performance-hidden.png")
    wine.key(window, "Escape")
    time.sleep(1.0)
    assert wine.window_gone(menu)

    wine.key(window, "F2")
    time.sleep(0.5)
    _, shown = open_menu(wine, window, ARTIFACTS / "options-menu-performance-shown.png")
    wine.key(window, "Escape")
    marks_hidden, marks_shown = check_mark_rows(hidden), check_mark_rows(shown)
    added = [rows for rows in marks_shown if rows not in marks_hidden]
    assert len(marks_shown) == len(marks_hidden) + 1 and len(added) == 1, (marks_hidden, marks_shown)
    # "Performance: FPS / ms/frame" in place of "Performance: hidden": eight more letters.
    band = (added[0][0] - 4, added[0][1] + 4)
    assert ink(shown, band) > 1.25 * ink(hidden, band), (ink(hidden, band), ink(shown, band))
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def test_t_keeps_the_window_above_others_and_t_again_lets_it_go(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn() / "Fenn.exe")
    wine.key(window, "p")  # the run lasts while paused

    def topmost_after(key, wanted):
        wine.key(window, key)
        deadline = time.monotonic() + 5
        while bool(wine.window_frame()[1] & WS_EX_TOPMOST) != wanted and time.monotonic() < deadline:
            time.sleep(0.2)
        return bool(wine.window_frame()[1] & WS_EX_TOPMOST)

    assert not wine.window_frame()[1] & WS_EX_TOPMOST
    assert topmost_after("t", True), "T puts the window above the others"
    assert not topmost_after("t", False), "T again lets it go"
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def volume_shown(pixels):
    """The test pattern's volume bar: 3 white pixels per percent from column 8, in source rows 8
    to 11 (window row 12 at 320 x 240)."""
    row = pixels[12]
    length = 0
    while 8 + length < len(row) and row[8 + length] == WHITE:
        length += 1
    return length // 3


def test_m_mutes_and_plus_and_minus_step_the_volume_while_mute_keeps_it_silent(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    # Looped, so the pattern comes back after each interlude for as long as the keys take.
    process, window = wine.start_windowed(folder / "Fenn.exe", toggle=("Loop demo",))
    steps = [(None, 100), ("KP_Subtract", 95), ("minus", 90), ("m", 0), ("KP_Add", 0), ("plus", 0), ("m", 100)]
    for key, volume in steps:
        if key:
            wine.key(window, key)
            time.sleep(1.0)  # the key has been handled and new frames drawn
        pixels = wine.screenshot_when(window, wine.work / "volume.png",
                                      lambda p: len(p) == 240 and p[0][0] == WHITE and volume_shown(p) == volume,
                                      timeout=20)
        assert volume_shown(pixels) == volume, (key, volume_shown(pixels))
    wine.key(window, "Escape")  # ends the run, and the loop: the interlude, then the end
    assert process.wait(timeout=20) == 0


def test_f_enters_full_screen_in_the_current_mode_and_leaves_it(wine):
    process, window = wine.start_windowed(wine.folder_with_fenn() / "Fenn.exe")
    origin = wine.window_origin(window)
    wine.key(window, "f")
    deadline = time.monotonic() + 10
    while wine.client_size(window) != (1280, 1024) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert wine.client_size(window) == (1280, 1024) and wine.window_origin(window) == (0, 0)
    wine.key(window, "f")
    deadline = time.monotonic() + 10
    while wine.client_size(window) != (320, 240) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert wine.client_size(window) == (320, 240) and wine.window_origin(window) == origin
    wine.close_window(window)
    assert process.wait(timeout=15) == 0


def frame_edges(wine, path):
    """Left, right, top and bottom of the white frame along the screen's middle row and column."""
    wine.screenshot(path)
    row, column = path.with_suffix(".row.png"), path.with_suffix(".column.png")
    subprocess.run(["convert", str(path), "-crop", "1280x1+0+512", "+repage", str(row)], check=True, timeout=30)
    subprocess.run(["convert", str(path), "-crop", "1x1024+640+0", "+repage", str(column)], check=True, timeout=30)
    across = [x for x, p in enumerate(wine.pixels(row)[0]) if p == WHITE]
    down = [y for y, line in enumerate(wine.pixels(column)) if line[0] == WHITE]
    return (across[0], across[-1], down[0], down[-1]) if across and down else None


def edges_when(wine, wanted, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        edges = frame_edges(wine, wine.work / "full-screen.png")
        if edges == wanted or time.monotonic() > deadline:
            return edges
        time.sleep(0.2)


def test_nogui_starts_full_screen_in_the_current_mode_with_the_zoom_keys(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", "/nogui")
    # Xvfb's one mode is the current one: switching to it succeeds, so a refusal box is a fault.
    # The window's X window is made anew as it loses its frame, so only what stays counts.
    window = None
    deadline = time.monotonic() + 30
    while window is None and time.monotonic() < deadline:
        for found in wine.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False).split():
            found_size = wine.client_size(found, check=False)
            assert not (found_size and found_size[1] < 200), "the current mode was refused"
            if found_size == (1280, 1024):
                time.sleep(0.5)
                if wine.client_size(found, check=False) == found_size:
                    window = found
        time.sleep(0.2)
    assert window, "no full-screen window"
    assert wine.client_size(window) == (1280, 1024) and wine.window_origin(window) == (0, 0)
    # The five-second pattern is held as soon as its frame shows, so that it lasts for every key.
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        corner = wine.corner_pixels(window, 1, 40)
        if corner and corner[35][0] == WHITE:
            break
        time.sleep(0.1)
    wine.key(window, "p")
    # Stretched to fit at 4:3: 1280 x 960, centred.
    assert edges_when(wine, (0, 1279, 32, 991)) == (0, 1279, 32, 991)
    wine.key(window, "KP_Multiply")  # whole multiples instead: 320 x 240 to start with
    assert edges_when(wine, (480, 799, 392, 631)) == (480, 799, 392, 631)
    for _ in range(6):
        wine.key(window, "Prior")  # 1280 / 320: four times across at most
    wine.key(window, "Home")
    assert edges_when(wine, (0, 1279, 272, 751)) == (0, 1279, 272, 751)
    ARTIFACTS.mkdir(exist_ok=True)
    wine.screenshot(ARTIFACTS / "fullscreen-zoom-4x2.png", window)
    for _ in range(6):
        wine.key(window, "Next")
    wine.key(window, "End")
    wine.key(window, "End")
    assert edges_when(wine, (480, 799, 392, 631)) == (480, 799, 392, 631), "never below 1"
    # Locked: F, S and D change nothing.
    for key in ("f", "s", "d"):
        wine.key(window, key)
    time.sleep(0.5)
    assert wine.client_size(window) == (1280, 1024)
    wine.key(window, "Escape")
    assert process.wait(timeout=15) == 0


@pytest.fixture(scope="module")
def desktop_wine():
    session = WineSession(prefix_name="wineprefix-desktop")
    yield session
    session.close()


def desktop_size(wine, process):
    for found in wine.xdotool("search", "--onlyvisible", "--name", " - Wine desktop$", check=False).split():
        return wine.client_size(found, check=False)
    return None


def test_in_a_virtual_desktop_run_demo_switches_to_the_chosen_mode_and_escape_restores_it(desktop_wine):
    wine = desktop_wine
    # A Wine virtual desktop of 1024 x 768 offers fourteen sizes where plain Xvfb has one. The
    # lists open on its current mode; the next resolution is the first of the driver's list.
    process, dialog = open_setup(wine, desktop="1024x768", ini=PLAIN_PICTURE_INI)
    assert desktop_size(wine, process) == (1024, 768)
    # Clicks land elsewhere in a virtual desktop; the keyboard reaches the resolution list
    # past "Run demo", "Exit" and "Info" ("Web" is greyed).
    wine.xdotool("windowfocus", "--sync", dialog)
    wine.xdotool("key", "Tab", "Tab", "Tab", "Down")
    time.sleep(0.5)
    ARTIFACTS.mkdir(exist_ok=True)
    wine.screenshot(ARTIFACTS / "setup-virtual-desktop-320x200-chosen.png")
    wine.xdotool("key", "Return")
    deadline = time.monotonic() + 20
    while desktop_size(wine, process) != (320, 200) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert desktop_size(wine, process) == (320, 200), "the display runs in the chosen mode"
    window = wine.find_window(MAIN_CAPTION, process=process, excluding=(dialog,))
    assert wine.client_size(window) == (320, 200), "the window covers it"
    time.sleep(1.0)  # the first frames
    wine.screenshot(ARTIFACTS / "full-screen-virtual-desktop-320x200.png")
    wine.key(window, "Escape")
    deadline = time.monotonic() + 20
    while not wine.window_gone(window) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert wine.window_gone(window)
    # The virtual desktop outlives its program: its size is the mode the program left behind.
    deadline = time.monotonic() + 10
    while desktop_size(wine, process) != (1024, 768) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert desktop_size(wine, process) == (1024, 768), "the mode is restored at the end"
    process.kill()  # the virtual desktop stays open after its program
