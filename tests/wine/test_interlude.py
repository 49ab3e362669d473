"""Fenn.exe under Wine: the performance panel (F2) and the text-mode interlude between runs."""

import re
import subprocess
import time

from harness import BUILD_DIR, MAIN_CAPTION, PLAIN_PICTURE_INI
from offline_run import native_tools_dir

ARTIFACTS = BUILD_DIR / "test-artifacts"

# No CRT effects and no 4:3 correction: the 640 x 400 text screen shows at exactly twice its size
# in a 1280 x 800 client area, so every text pixel is a 2 x 2 block.
PLAIN_2X_INI = PLAIN_PICTURE_INI + b"AspectRatio4x3=0\r\n"
CLIENT = (1280, 800)
SCALE = 2

PROMPT = "C:\\NIMB\\RELEASES\\FENN>"
GREY = (170, 170, 170)   # colour 7, light grey
BLACK = (0, 0, 0)
PANEL = (16, 16, 16)
TEXT_WHITE = (255, 255, 255)
BORDER_WHITE = (252, 252, 252)  # the test pattern's frame (FennTestPattern.exe): DAC level 63


def load_font():
    """The 256 glyphs of 16 rows the program was built with."""
    text = (native_tools_dir() / "vga_font.inc").read_text()
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-F]{2})", text)]
    assert len(values) == 4096
    return [values[c * 16:c * 16 + 16] for c in range(256)]


FONT = load_font()


def expected_cell(code):
    """The 8 x 16 pixels of one cell in light grey on black."""
    return [[GREY if FONT[code][y] & (0x80 >> x) else BLACK for x in range(8)] for y in range(16)]


def underline_cell():
    return [[GREY if y in (13, 14) else BLACK for x in range(8)] for y in range(16)]


def shown_cell(pixels, cell):
    """A cell of the screenshot at text-screen resolution (each 2 x 2 block must be uniform)."""
    x0, y0 = (cell % 80) * 8 * SCALE, (cell // 80) * 16 * SCALE
    rows = []
    for y in range(16):
        row = []
        for x in range(8):
            block = {pixels[y0 + y * SCALE + dy][x0 + x * SCALE + dx] for dy in range(SCALE) for dx in range(SCALE)}
            row.append(block.pop() if len(block) == 1 else None)
        rows.append(row)
    return rows


def shows_text(pixels, text, first_cell=0):
    return all(shown_cell(pixels, first_cell + i) == expected_cell(ord(c)) for i, c in enumerate(text))


def cursor_state(pixels, cell):
    """"shown", "hidden" or None when the cell holds anything else."""
    seen = shown_cell(pixels, cell)
    if seen == underline_cell():
        return "shown"
    if seen == expected_cell(ord(" ")):
        return "hidden"
    return None


def grab(wine, window, height=None):
    """The top rows of the client area (all of it by default) as rows of (r, g, b), read in one
    step: much quicker than a screenshot file, so a moving picture can be polled."""
    width, height = CLIENT[0], height or CLIENT[1]
    data = subprocess.run(["import", "-window", window, "-crop", f"{width}x{height}+0+0", "-depth", "8", "rgb:-"],
                          env=wine.env, capture_output=True, check=True, timeout=30).stdout
    assert len(data) == width * height * 3
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def top_text_row(wine, window):
    return grab(wine, window, 16 * SCALE)


def start_2x(wine, test_pattern=False, loop_demo=False):
    folder = wine.folder_with_fenn(test_pattern)
    (folder / "Fenn.ini").write_bytes(PLAIN_2X_INI)
    if loop_demo:
        process, window = wine.start_windowed(folder / "Fenn.exe", toggle=("Loop demo",))
    else:
        process = wine.start(folder / "Fenn.exe", "/nogui")
        window = wine.find_window(MAIN_CAPTION, process=process)
    wine.xdotool("windowmove", window, "0", "0")
    wine.xdotool("windowsize", window, str(CLIENT[0]), str(CLIENT[1]))
    deadline = time.monotonic() + 10
    while wine.client_size(window) != CLIENT and time.monotonic() < deadline:
        time.sleep(0.1)
    assert wine.client_size(window) == CLIENT
    return process, window


def wait_for_prompt(wine, window, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        row = top_text_row(wine, window)
        if shows_text(row, PROMPT):
            return row
        time.sleep(0.1)
    raise AssertionError("the prompt did not appear")


def test_escape_shows_the_prompt_with_a_blinking_cursor_and_ends_the_process_5_s_later(wine):
    process, window = start_2x(wine)
    time.sleep(1.0)
    wine.key(window, "Escape")
    wait_for_prompt(wine, window)
    prompt_seen = time.monotonic()

    # The whole screen: the prompt in light grey, the cursor cell, and black everywhere else.
    ARTIFACTS.mkdir(exist_ok=True)
    screen = wine.pixels(wine.screenshot(ARTIFACTS / "interlude-prompt.png", window))
    assert (len(screen[0]), len(screen)) == CLIENT
    assert shows_text(screen, PROMPT)
    assert cursor_state(screen, 22) is not None
    outside = {screen[y][x] for y in range(0, CLIENT[1], 3) for x in range(0, CLIENT[0], 3)
               if y >= 16 * SCALE or x >= 23 * 8 * SCALE}
    assert outside == {BLACK}

    # The underline blinks: shown and hidden in turn, each for half a second.
    states = set()
    while time.monotonic() - prompt_seen < 4.5 and len(states) < 2:
        row = top_text_row(wine, window)
        assert shows_text(row, PROMPT), "the prompt stays"
        assert shows_text(row, " ", 23), "nothing is typed"
        states.add(cursor_state(row, 22))
    assert states == {"shown", "hidden"}

    assert process.wait(timeout=20) == 0
    ended = time.monotonic() - prompt_seen
    # 5 s from the interlude's start; it is seen a little after it starts, and ending takes a moment.
    assert 3.5 <= ended <= 8.0, ended


def test_a_second_escape_during_the_interlude_ends_it_at_once(wine):
    process, window = start_2x(wine)
    wine.key(window, "Escape")
    wait_for_prompt(wine, window)
    pressed = time.monotonic()
    wine.key(window, "Escape")
    assert process.wait(timeout=10) == 0
    assert time.monotonic() - pressed < 3.0


def panel_text_lines(pixels, left, right, top, bottom):
    """Runs of rows of the panel that hold white text."""
    runs, inside = 0, False
    for y in range(top, bottom):
        white = any(pixels[y][x] == TEXT_WHITE for x in range(left, right))
        runs += white and not inside
        inside = white
    return runs


def test_f2_shows_the_panel_in_the_top_right_corner_and_hides_it_again(wine):
    process, window = start_2x(wine, test_pattern=True)
    first_pattern_state(wine, window)
    wine.key(window, "p")  # a still picture: only the panel changes
    wine.key(window, "F2")
    time.sleep(1.5)
    ARTIFACTS.mkdir(exist_ok=True)
    shown = wine.pixels(wine.screenshot(ARTIFACTS / "overlay-panel.png", window))
    wine.key(window, "space")  # the CRT filters off: only their own line is listed
    time.sleep(1.0)
    filters_off = wine.pixels(wine.screenshot(ARTIFACTS / "overlay-panel-filters-off.png", window))
    wine.key(window, "F2")
    time.sleep(1.0)
    hidden = wine.pixels(wine.screenshot(wine.work / "overlay-hidden.png", window))
    wine.key(window, "alt+F4")
    assert process.wait(timeout=20) == 0

    # The panel reaches 8 pixels from the right and top edges, in its dark grey.
    width = CLIENT[0]
    assert shown[8][width - 9] in (PANEL, TEXT_WHITE)
    assert shown[8][width - 8] == BORDER_WHITE
    assert shown[7][width - 9] == BORDER_WHITE
    left = next(x for x in range(width - 9, 0, -1) if shown[8][x - 1] != PANEL)
    bottom = next(y for y in range(8, CLIENT[1]) if shown[y][width - 9] not in (PANEL, TEXT_WHITE))
    assert width // 2 < left < width - 200, "a panel of a few hundred pixels at the right"
    # Lines A to D, nine effect lines and the scene's line; with the filters off, A to D, one
    # effect line and the scene's.
    assert panel_text_lines(shown, left, width - 8, 8, bottom) == 14
    assert panel_text_lines(filters_off, left, width - 8, 8, CLIENT[1]) == 6
    assert hidden[8][width - 9] == BORDER_WHITE, "F2 again hides the panel"


FRAMES_PER_ROW = 70 * 6 * 2.5 / 110  # the soundtrack's speed 6 at 110 BPM


def pattern_state(pixels):
    """(frame number modulo 320, music row) of a test-pattern picture, or None for anything else."""
    if pixels[2][2] != BORDER_WHITE:
        return None
    middle = pixels[CLIENT[1] // 2]
    bar = [x for x in range(16, CLIENT[0] - 16) if middle[x] == BLACK]
    marker = [x for x in range(16, CLIENT[0] - 16) if pixels[-3][x] == BLACK]
    frame = (bar[0] // 4) if bar and bar[0] > 16 else 0  # the bar starts at x = frame, under the border at first
    return frame, (marker[0] // 20 if marker else 0)


def first_pattern_state(wine, window, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        state = pattern_state(grab(wine, window))
        if state is not None:
            return state
    raise AssertionError("the test pattern did not appear")


def test_with_loop_demo_the_name_is_typed_and_the_run_starts_again(wine):
    process, window = start_2x(wine, test_pattern=True, loop_demo=True)
    first_run = first_pattern_state(wine, window)

    wait_for_prompt(wine, window)
    typed = ""
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        row = top_text_row(wine, window)
        if not shows_text(row, PROMPT):
            break  # the new run has begun
        for count in range(4, 0, -1):
            if shows_text(row, "fenn"[:count], 22):
                typed = "fenn"[:count]
                break
        if typed == "fenn":
            assert cursor_state(row, 26) is not None, "the cursor follows the name"
    assert typed == "fenn", f"typed so far: {typed!r}"

    second_run = first_pattern_state(wine, window)
    assert process.running(), "the process goes on with the new run"
    wine.key(window, "alt+F4")
    assert process.wait(timeout=20) == 0

    # Each run starts from its first frame with the soundtrack from its first row: where a run
    # was caught, its frame count and the music's row agree (a row lasts 6 ticks at 110 BPM,
    # 136 ms, 9.5 frames), in the new run as in the first. The new run was caught early.
    for frame, music_row in (first_run, second_run):
        assert abs(music_row - frame / FRAMES_PER_ROW) <= 2, (first_run, second_run)
    assert second_run[0] < 140, (first_run, second_run)
