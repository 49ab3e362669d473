"""Fenn.exe under Wine at 150 % display scale (144 DPI): the window keeps its size on screen and
draws the picture pixel for pixel, full screen covers the screen exactly, and the F2 panel grows
with the scale; moved to a monitor of another scale, the window takes the size Windows suggests."""

import time

import pytest

from harness import BUILD_DIR, PLAIN_PICTURE_INI, WineSession

ARTIFACTS = BUILD_DIR / "test-artifacts"
WHITE = (252, 252, 252)  # level 63 of the VGA DAC: the test pattern's frame
PANEL = (16, 16, 16)     # the F2 panel's background
SCALED = 144             # LogPixels: 150 %


@pytest.fixture(scope="module")
def scaled_wine():
    session = WineSession(prefix_name="wineprefix-dpi144",
                          registry=[(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(SCALED))])
    yield session
    session.close()


@pytest.fixture(scope="module")
def plain_wine():
    session = WineSession()
    yield session
    session.close()


def wait_for_size(wine, window, size, timeout=10):
    deadline = time.monotonic() + timeout
    while wine.client_size(window, check=False) != size and time.monotonic() < deadline:
        time.sleep(0.1)
    return wine.client_size(window, check=False)


def start_pattern(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    return wine.start_windowed(folder / "Fenn.exe")


def frame_box(pixels):
    """Left, right, top, bottom of the test pattern's white frame."""
    xs = [x for x, p in enumerate(pixels[len(pixels) // 2]) if p == WHITE]
    ys = [y for y, row in enumerate(pixels) if row[len(row) // 2] == WHITE]
    return (xs[0], xs[-1], ys[0], ys[-1]) if xs and ys else None


def panel_box(pixels):
    """Left, right, top, bottom of the F2 panel's background: the rows and columns that hold
    many of its pixels (a lone pixel of the gradient may share its colour)."""
    rows = [y for y, row in enumerate(pixels) if sum(p == PANEL for p in row) >= 10]
    columns = [x for x in range(len(pixels[0])) if sum(row[x] == PANEL for row in pixels) >= 10]
    return (columns[0], columns[-1], rows[0], rows[-1]) if rows and columns else None


def test_the_single_and_double_sizes_are_one_and_a_half_times_their_96_dpi_size(scaled_wine):
    wine = scaled_wine
    process, window = start_pattern(wine)
    assert wait_for_size(wine, window, (480, 360)) == (320 * 3 // 2, 240 * 3 // 2)
    ARTIFACTS.mkdir(exist_ok=True)
    # Pixel for pixel: the white frame (4 source pixels) runs along the client area's very edges.
    pixels = wine.screenshot_when(window, ARTIFACTS / "dpi144-single-size.png",
                                  lambda p: frame_box(p) == (0, 479, 0, 359), timeout=20)
    assert frame_box(pixels) == (0, 479, 0, 359)
    wine.key(window, "d")
    assert wait_for_size(wine, window, (960, 720)) == (640 * 3 // 2, 480 * 3 // 2)
    wine.key(window, "s")
    assert wait_for_size(wine, window, (480, 360)) == (480, 360)
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0


def full_screen_window(wine, timeout=10):
    """The main window once it covers the screen: its X window is made anew as it loses its
    frame, so it is looked up again."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for found in wine.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False).split():
            if wine.client_size(found, check=False) == (1280, 1024):
                return found
        time.sleep(0.2)
    return None


def test_full_screen_covers_the_screen_exactly(scaled_wine):
    wine = scaled_wine
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    # /nogui: full screen from the start, in the display's own mode, set anew.
    process = wine.start(folder / "Fenn.exe", "/nogui")
    ARTIFACTS.mkdir(exist_ok=True)
    # Stretched to fit at 4:3: 1280 x 960, centred, across the whole width of the screen. The
    # pattern plays for five seconds: the screen is watched from the start.
    deadline = time.monotonic() + 30
    while True:
        pixels = wine.pixels(wine.screenshot(ARTIFACTS / "dpi144-full-screen.png"))
        if frame_box(pixels) == (0, 1279, 32, 991) or time.monotonic() > deadline:
            break
    assert frame_box(pixels) == (0, 1279, 32, 991)
    window = full_screen_window(wine)
    assert window, "a window of the screen's size"
    assert wine.window_origin(window) == (0, 0)
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0


def panel_at(wine, path):
    """The F2 panel's box in a window of the single size."""
    process, window = start_pattern(wine)
    time.sleep(0.5)
    wine.key(window, "F2")
    pixels = wine.screenshot_when(window, path, lambda p: panel_box(p) is not None, timeout=20)
    wine.close_window(window)
    assert process.wait(timeout=20) == 0
    return panel_box(pixels), (len(pixels[0]), len(pixels))


def assert_panel_scaled_by_one_and_a_half(panel, size, panel96, size96):
    """The same panel at one and a half times the size, give or take the rounding of each line's
    height (13 lines) and of the glyphs' widths (and the frame rate's digits)."""
    (left, right, top, bottom), (left96, right96, top96, bottom96) = panel, panel96
    assert size == (480, 360) and size96 == (320, 240)
    assert abs((bottom - top + 1) - 1.5 * (bottom96 - top96 + 1)) <= 14, (panel, panel96)
    assert abs((right - left + 1) - 1.5 * (right96 - left96 + 1)) <= 0.06 * 1.5 * (right96 - left96 + 1), (panel, panel96)
    assert abs((size[0] - right) - 1.5 * (size96[0] - right96)) <= 2, "the margin to the right"


def test_the_f2_panel_grows_with_the_display_scale(scaled_wine, plain_wine):
    ARTIFACTS.mkdir(exist_ok=True)
    assert_panel_scaled_by_one_and_a_half(*panel_at(scaled_wine, ARTIFACTS / "dpi144-panel.png"),
                                          *panel_at(plain_wine, ARTIFACTS / "dpi96-panel.png"))


def test_moved_to_a_monitor_of_another_scale_the_window_takes_the_suggested_size_and_the_panel_scales(plain_wine):
    # Wine's monitors share one DPI and never announce a change: the test pattern build sends its
    # window WM_DPICHANGED itself, with the rectangle Windows would suggest, when a file asks.
    wine = plain_wine
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process, window = wine.start_windowed(folder / "Fenn.exe")
    wine.key(window, "F2")
    ARTIFACTS.mkdir(exist_ok=True)
    before = wine.screenshot_when(window, ARTIFACTS / "dpi-change-before.png", lambda p: panel_box(p) is not None,
                                  timeout=20)
    request = folder / "dpi-change.partial"
    request.write_text(str(SCALED))
    request.rename(folder / "dpi-change")
    assert wait_for_size(wine, window, (480, 360)) == (480, 360)
    # Pixel for pixel at the new size, the panel redrawn at the new scale.
    after = wine.screenshot_when(window, ARTIFACTS / "dpi-change-after.png",
                                 lambda p: frame_box(p) == (0, 479, 0, 359) and panel_box(p) is not None, timeout=20)
    wine.close_window(window)
    assert process.wait(timeout=20) == 0
    assert frame_box(after) == (0, 479, 0, 359)
    assert_panel_scaled_by_one_and_a_half(panel_box(after), (len(after[0]), len(after)),
                                          panel_box(before), (len(before[0]), len(before)))
