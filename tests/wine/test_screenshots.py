"""Fenn.exe under Wine: F12 screenshots. The window's picture, CRT chain included, is saved as
Fenn-shot-N.png and the frame it shows as Fenn-shot-N-vga.png; a brief notice says so; a folder
that refuses files gets a notice instead, and the production plays on.

The window's PNG is compared with a screenshot of the window itself (paused, so the picture
stands still), the VGA PNG with the frames of the offline run (fenn-preview), which it must
equal exactly."""

import struct
import subprocess
import time
import zlib

import pytest

from harness import BUILD_DIR
from offline_run import frame_rgb, native_tools_dir, play_offline

ARTIFACTS = BUILD_DIR / "test-artifacts"
FRAME_RATE = 70
NOTICE_SECONDS = 4  # how long the notice stays
TITLE_STAGE = 2     # the first title word: every frame of its fade has colours of its own
SEARCH = 6 * FRAME_RATE  # offline frames searched after where the run should be (and all before)
LEAD_IN_SEARCH = 400  # frames after stage 1 begins in which the first picture lights the screen
NOTICE_PANEL = (16, 16, 16)


def rgb(path):
    return subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=30).stdout


def size_of(path):
    width, height = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                                   check=True, timeout=30).stdout.split()
    return int(width), int(height)


def png_kind(path):
    """The PNG's colour type from its IHDR: 2 truecolour, 3 paletted."""
    return path.read_bytes()[25]


def is_lit(path):
    brightest = subprocess.run(["convert", str(path), "-format", "%[fx:maxima]", "info:"], capture_output=True,
                               text=True, check=True, timeout=30).stdout
    return float(brightest) > 11 / 255


def reference_frame(path):
    """A frame of the offline run (written magnified twice, truecolour, rows unfiltered, as the
    preview tool writes them) as packed 320 x 200 RGB: quicker than ImageMagick for hundreds."""
    data = path.read_bytes()
    width, height = struct.unpack(">II", data[16:24])
    at, packed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            packed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(packed)
    stride = 1 + 3 * width
    assert all(raw[y * stride] == 0 for y in range(height)), "a row with a filter"
    return b"".join(raw[y * stride + 1 + 6 * x:y * stride + 4 + 6 * x]
                    for y in range(0, height, 2) for x in range(width // 2))


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, what
        time.sleep(0.1)


def differing_pixels(a, b, width):
    """(x, y) of every pixel where two packed RGB pictures of the same size differ."""
    return [(i // 3 % width, i // 3 // width) for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]


def notice_shown(pixels):
    """The notice's dark panel with white text near the top-left corner."""
    corner = [p for row in pixels[8:30] for p in row[8:200]]
    return corner.count(NOTICE_PANEL) > 200 and (255, 255, 255) in corner


def start_playing(wine, folder):
    """Fenn.exe in a window with the default CRT chain; returns the process, the window and the
    moment the run's first frame was on screen (read from the first lit picture)."""
    process, window = wine.start_windowed(folder / "Fenn.exe")
    shown = time.monotonic()
    while not is_lit(wine.screenshot(wine.work / "first-light.png", window)):
        assert time.monotonic() - shown < 30, "the screen stayed black"
    return process, window


def test_f12_saves_the_window_as_shown_and_the_vga_frame_under_the_next_free_number(wine):
    # Once for the stage log, once more for the frames: the lead-in's end and those around the
    # moment the test pauses the run.
    references = wine.work / "preview-shots"
    references.mkdir()
    length, stages = play_offline(references)
    target = (stages[TITLE_STAGE] + stages[TITLE_STAGE + 1]) // 2
    lead_in = range(stages[1], stages[1] + LEAD_IN_SEARCH)
    near = range(stages[1], min(length, target + SEARCH))
    frames = sorted(set(lead_in).union(near))
    subprocess.run([str(native_tools_dir() / "preview" / "fenn-preview"), "--out", str(references), "--every", "100000",
                    "--limit", str(frames[-1] + 1), *[a for f in frames for a in ("--frame", str(f))], "production"],
                   capture_output=True, check=True, timeout=600)  # the run stops after the last frame wanted
    first_lit = next(f for f in lead_in if is_lit(references / f"production-{f}.png"))

    folder = wine.folder_with_fenn()
    taken = folder / "Fenn-shot-1-vga.png"  # a lone file of number 1: that number is taken
    taken.write_bytes(b"not a picture of ours")
    process, window = start_playing(wine, folder)
    lit_at = time.monotonic()
    time.sleep(max(0.0, (target - first_lit) / FRAME_RATE - (time.monotonic() - lit_at)))
    wine.key(window, "p")
    time.sleep(1.0)  # a paint already under way may still land
    before = wine.screenshot(wine.work / "paused.png", window)
    wine.key(window, "F12")
    shot, vga = folder / "Fenn-shot-2.png", folder / "Fenn-shot-2-vga.png"
    wait_for(lambda: shot.exists() and vga.exists(), 20, "no screenshot files")
    time.sleep(0.5)
    ARTIFACTS.mkdir(exist_ok=True)
    with_notice = wine.screenshot(ARTIFACTS / "screenshot-notice.png", window)
    assert taken.read_bytes() == b"not a picture of ours"
    assert not (folder / "Fenn-shot-1.png").exists()

    # The window's PNG: the window's size, in full colour, the very pixels the window showed.
    width, height = wine.client_size(window)
    assert size_of(shot) == (width, height)
    assert png_kind(shot) == 2
    saved = rgb(shot)
    assert saved == rgb(before), "the saved picture is not what the window showed"
    # Meanwhile the notice covers a band at the top of the window, and only that.
    assert notice_shown(wine.pixels(with_notice))
    changed = differing_pixels(saved, rgb(with_notice), width)
    assert changed and max(y for _, y in changed) < 40
    # Once it has gone, the window is the saved picture again.
    time.sleep(NOTICE_SECONDS + 1)
    after = wine.screenshot(ARTIFACTS / "screenshot-after-notice.png", window)
    assert rgb(after) == saved

    # The VGA PNG: 320 x 200 palette indices, equal to a frame of the offline run near where
    # the run was paused.
    assert size_of(vga) == (320, 200)
    assert png_kind(vga) == 3
    frame = frame_rgb(vga)
    matches = [f for f in near if reference_frame(references / f"production-{f}.png") == frame]
    assert matches, "the VGA frame is none of the offline run's frames near the pause"

    # A second F12 takes the next number.
    wine.key(window, "F12")
    wait_for(lambda: (folder / "Fenn-shot-3-vga.png").exists(), 20, "no second screenshot")
    assert rgb(folder / "Fenn-shot-3.png") == saved
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0


def test_f12_in_a_folder_that_refuses_files_says_so_and_the_production_plays_on(wine):
    folder = wine.folder_with_fenn()
    process, window = start_playing(wine, folder)
    if subprocess.run(["chattr", "+i", str(folder)], capture_output=True).returncode != 0:
        pytest.skip("this file system cannot make a folder immutable")
    try:
        wine.key(window, "F12")
        ARTIFACTS.mkdir(exist_ok=True)
        pixels = wine.screenshot_when(window, ARTIFACTS / "screenshot-refused.png", notice_shown, timeout=10)
        assert notice_shown(pixels)
        # The production goes on: the picture keeps changing under the notice.
        later = wine.screenshot(wine.work / "refused-later.png", window)
        time.sleep(1.0)
        assert rgb(wine.screenshot(wine.work / "refused-later-2.png", window)) != rgb(later)
        assert process.running()
        assert not list(folder.glob("Fenn-shot-*"))
    finally:
        subprocess.run(["chattr", "-i", str(folder)], check=True)
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0
