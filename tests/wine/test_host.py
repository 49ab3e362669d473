"""Fenn.exe under Wine: start-up, configuration, /record usage, keys, closing and the picture."""

import hashlib
import subprocess
import threading
import time

import pytest

from harness import BUILD_DIR, MAIN_CAPTION, PLAIN_PICTURE_INI

# SHA-256 of the 97-line, 2,945-byte commented template /saveconfig writes.
TEMPLATE_SHA256 = "e8b06c8527f3fd16cb2ef812c4bed34e13232f65b66b23ce0ab9a630110fd1a2"
ARTIFACTS = BUILD_DIR / "test-artifacts"
INTERLUDE_GREY = (170, 170, 170)  # the interlude's text, colour 7 of the text mode


def start_fenn(wine, folder, *args):
    """In a window: /nogui would go full screen, so the setup dialog's "Fullscreen" is unticked."""
    return wine.start_windowed(folder / "Fenn.exe", *args)


def test_a_run_that_ends_by_itself_is_followed_by_the_interlude_then_exit_code_0(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    started = time.monotonic()
    process, window = start_fenn(wine, folder)
    assert process.wait(timeout=40) == 0
    # The test pattern plays for five seconds of demo time, the interlude for five more.
    assert time.monotonic() - started >= 10.0


def test_the_window_shows_every_pixel_and_colour_of_the_moving_test_pattern(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process, window = start_fenn(wine, folder)
    time.sleep(1.5)
    ARTIFACTS.mkdir(exist_ok=True)
    shot = wine.screenshot(ARTIFACTS / "test-pattern.png", window)
    time.sleep(0.3)
    later = wine.screenshot(ARTIFACTS / "test-pattern-later.png", window)
    wine.close_window(window)
    assert process.wait(timeout=20) == 0

    pixels = wine.pixels(shot)
    assert (len(pixels[0]), len(pixels)) == (320, 240)
    # The white frame is 4 source pixels wide: 4 columns, and about 5 rows at 4:3. White is
    # level 63 of the VGA DAC, which shows as 63 x 4 = 252.
    for x, y in [(0, 0), (319, 0), (0, 239), (319, 239), (2, 120), (160, 2)]:
        assert pixels[y][x] == (252, 252, 252), (x, y)
    # Inside: a gradient of many colours, and the black bar crossing it.
    inside = {pixels[y][x] for y in range(10, 230, 7) for x in range(10, 310, 7)}
    assert len(inside) > 40
    middle_row = pixels[120][5:315]
    assert (0, 0, 0) in middle_row
    assert wine.pixels(later) != pixels, "frames keep arriving"


def test_p_freezes_the_picture_and_p_again_resumes_it(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    process, window = start_fenn(wine, folder)
    time.sleep(1.0)
    wine.key(window, "p")
    # A paint already under way may still land (a CRT paint can be slow on a loaded machine):
    # wait until the picture has settled, then it must stay as it is.
    deadline = time.monotonic() + 20
    previous = wine.pixels(wine.screenshot(wine.work / "paused.png", window))
    while True:
        time.sleep(0.8)
        current = wine.pixels(wine.screenshot(wine.work / "paused.png", window))
        if current == previous or time.monotonic() > deadline:
            break
        previous = current
    assert current == previous, "no new frame while paused"
    time.sleep(1.0)
    assert wine.pixels(wine.screenshot(wine.work / "paused.png", window)) == current, "still no new frame"
    wine.key(window, "p")
    time.sleep(1.0)
    resumed = wine.pixels(wine.screenshot(wine.work / "resumed.png", window))
    assert resumed != current, "frames move again after the second P"
    assert process.wait(timeout=40) == 0


def test_closing_the_window_ends_the_process_at_once_without_the_interlude(wine):
    # The production, whose run lasts minutes, in the plain colours of its palettes.
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process, window = start_fenn(wine, folder)
    time.sleep(1.0)
    ended = []
    watcher = threading.Thread(target=lambda: ended.append((process.popen.wait(), time.monotonic())))
    wine.key(window, "alt+F4")
    closed = time.monotonic()
    watcher.start()
    # The interlude's first line, its prompt, would come in the top left in the text screen's
    # light grey, a colour no 6-bit palette level times 4 makes.
    seen = set()
    while not ended and time.monotonic() - closed < 10:
        corner = wine.corner_pixels(window, 120, 16)
        if corner is not None:
            seen.update(pixel for row in corner for pixel in row)
        time.sleep(0.3)  # a screen grab is heavy work for the X server the program also needs
    watcher.join(timeout=10)
    assert ended and ended[0][0] == 0
    # Before the interlude could have ended, which alone lasts 5.7 s. (Closing takes 1 to 2 s
    # here, but a loaded machine reads the key late: up to 5 s was seen under load.)
    ended_after = ended[0][1] - closed
    assert ended_after < 5.7, f"the process ended {ended_after:.1f} s after the window was closed"
    assert INTERLUDE_GREY not in seen, "the interlude was shown"


def test_escape_ends_the_run_early_and_the_interlude_then_ends_the_process(wine):
    folder = wine.folder_with_fenn()
    process, window = start_fenn(wine, folder)
    started = time.monotonic()
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0
    # The 5 s interlude follows at once; a full run first would take 10 s.
    assert 4.5 <= time.monotonic() - started < 9.5


@pytest.mark.parametrize("aspect, client", [("0", (320, 200)), ("1", (320, 240))])
def test_aspect_setting_sizes_the_client_area(wine, aspect, client):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(f"[CRT]\r\nAspectRatio4x3={aspect}\r\n".encode())
    process, window = start_fenn(wine, folder)
    assert wine.client_size(window) == client
    wine.close_window(window)
    assert process.wait(timeout=20) == 0


def test_saveconfig_writes_the_template_in_an_empty_folder(wine):
    folder = wine.folder_with_fenn()
    process, window = start_fenn(wine, folder, "/saveconfig")
    wine.close_window(window)
    assert process.wait(timeout=20) == 0
    written = (folder / "Fenn.ini").read_bytes()
    assert len(written) == 2945
    assert hashlib.sha256(written).hexdigest() == TEMPLATE_SHA256


def test_saveconfig_leaves_an_existing_file_untouched_and_reads_it(wine):
    folder = wine.folder_with_fenn()
    mine = b"; my settings\r\n[crt]\r\nAspectRatio4x3 = 0\r\n"
    (folder / "Fenn.ini").write_bytes(mine)
    process, window = start_fenn(wine, folder, "/SaveConfig")
    assert wine.client_size(window) == (320, 200)
    wine.close_window(window)
    assert process.wait(timeout=20) == 0
    assert (folder / "Fenn.ini").read_bytes() == mine


@pytest.mark.parametrize("content", [
    bytes(range(256)) * 8,                                  # binary
    b"[CRT]\r\nAspectRatio4x3=0x0\r\nMusic=\xff\xfe\r\n[CRT",   # garbled
    b"\xef\xbb\xbf[CRT]\nAspectRatio4x3=-1\n" + b"=" * 5000,  # BOM, sign, junk
], ids=["binary", "garbled", "bom-sign-junk"])
def test_a_damaged_configuration_gives_the_defaults(wine, content):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(content)
    process, window = start_fenn(wine, folder)
    assert wine.client_size(window) == (320, 240)  # AspectRatio4x3 keeps its default
    wine.close_window(window)
    assert process.wait(timeout=20) == 0


@pytest.mark.parametrize("arguments", [
    ["/record", "70", "640"],
    ["/record", "0", "640", "480"],
    ["/record", "70", "15", "480"],
    ["/record", "70", "640", "480", "/record", "70", "640", "480"],
], ids=["too-few", "fps-0", "width-15", "twice"])
def test_a_malformed_record_switch_shows_the_usage_and_exits_with_2(wine, arguments):
    folder = wine.folder_with_fenn()
    process = wine.start(folder / "Fenn.exe", *arguments)
    box = wine.find_window("Fenn recording", process=process)
    assert wine.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False) == ""
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    assert process.wait(timeout=10) == 2


def answer_config_warning_then_play(wine, process):
    """The warning comes before the setup dialog and the main window; after OK the program
    goes on to the dialog and plays."""
    box = wine.find_window(MAIN_CAPTION, process=process)
    assert wine.client_size(box) != (320, 240), "the first window should be the warning box"
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    _, window = wine.start_windowed(None, process=process)
    return window


def test_saveconfig_in_a_folder_that_refuses_new_files_warns_and_plays_on(wine):
    folder = wine.folder_with_fenn()
    if subprocess.run(["chattr", "+i", str(folder)], capture_output=True).returncode != 0:
        pytest.skip("this file system cannot make a folder immutable")
    try:
        process = wine.start(folder / "Fenn.exe", "/saveconfig")
        window = answer_config_warning_then_play(wine, process)
        wine.close_window(window)
        assert process.wait(timeout=20) == 0
        assert not (folder / "Fenn.ini").exists()
    finally:
        subprocess.run(["chattr", "-i", str(folder)], check=True)


def test_a_configuration_path_too_long_to_form_warns_and_uses_the_defaults(wine):
    # Z:<folder>\Fenn.ini must reach 260 characters while Z:<folder>\F.exe stays below.
    base = wine.folder_with_fenn()
    windows_length = len("Z:" + str(base)) + 1
    deep = base / ("d" * (251 - windows_length))
    deep.mkdir()
    exe = deep / "F.exe"
    (base / "Fenn.exe").rename(exe)
    (deep / "Fenn.ini").write_bytes(b"[CRT]\r\nAspectRatio4x3=0\r\n")  # must not be read
    assert len("Z:" + str(exe)) < 260 <= len("Z:" + str(deep / "Fenn.ini"))
    process = wine.start(exe)
    window = answer_config_warning_then_play(wine, process)
    assert wine.client_size(window) == (320, 240)
    wine.close_window(window)
    assert process.wait(timeout=20) == 0


def music_marker_columns(pixels):
    """Columns of the black music marker in the bottom border (the border is white elsewhere)."""
    bottom = pixels[-2]
    return [x for x in range(4, len(bottom) - 4) if bottom[x] == (0, 0, 0)]


def test_without_a_sound_device_the_music_clock_still_runs(wine):
    # No sound card under this Wine: the output falls back to the counter clock, and the marker
    # that follows the music's row moves on.
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process, window = start_fenn(wine, folder)
    time.sleep(1.0)
    first = music_marker_columns(wine.pixels(wine.screenshot(wine.work / "music-1.png", window)))
    time.sleep(1.5)
    second = music_marker_columns(wine.pixels(wine.screenshot(wine.work / "music-2.png", window)))
    wine.close_window(window)
    assert process.wait(timeout=20) == 0
    assert first and second, "the marker is drawn"
    assert first != second, "the music's row advanced"


def luminance(pixel):
    return 0.299 * pixel[0] + 0.587 * pixel[1] + 0.114 * pixel[2]


def mean_step(pixels, along_rows):
    """Mean brightness change between neighbours in the middle of the picture."""
    steps = []
    for i in range(400, 560):
        a = pixels[i][640] if along_rows else pixels[480][i]
        b = pixels[i + 1][640] if along_rows else pixels[480][i + 1]
        steps.append(abs(luminance(a) - luminance(b)) if along_rows else sum(abs(x - y) for x, y in zip(a, b)))
    return sum(steps) / len(steps)


def crt_look(pixels):
    """True when the picture has curved corners, scanlines and the phosphor mask."""
    if len(pixels) < 960 or len(pixels[0]) < 1280:
        return False  # the window has not reached its new size yet
    curved = max(pixels[3][3]) < 40 and max(pixels[956][1276]) < 40
    return curved and mean_step(pixels, along_rows=True) > 4 and mean_step(pixels, along_rows=False) > 4


def test_the_crt_chain_curves_the_picture_and_adds_scanlines_and_the_mask(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    process, window = start_fenn(wine, folder)
    # Four times the frame's size: big enough for scanlines and the phosphor mask to show.
    wine.xdotool("windowmove", window, "0", "0")  # all of it on the 1280 x 1024 screen
    wine.xdotool("windowsize", window, "1280", "960")
    wine.key(window, "p")  # hold one frame so both pictures show the same moment
    ARTIFACTS.mkdir(exist_ok=True)
    crt = wine.screenshot_when(window, ARTIFACTS / "crt-on.png", crt_look)
    assert wine.client_size(window) == (1280, 960)
    wine.key(window, "space")  # the master switch
    plain = wine.screenshot_when(window, ARTIFACTS / "crt-off.png", lambda p: p[3][3] == (252, 252, 252))
    wine.close_window(window)
    assert process.wait(timeout=30) == 0

    # Curvature: the corners fall outside the curved screen and stay black; without the chain
    # the white frame reaches them.
    assert max(crt[3][3]) < 40 and max(crt[956][1276]) < 40
    assert plain[3][3] == (252, 252, 252)
    # Scanlines darken every fifth row or so; the plain picture only has its gentle gradient.
    assert mean_step(crt, along_rows=True) > 4 * max(mean_step(plain, along_rows=True), 1)
    # The mask tints neighbouring columns red, green and blue in turn.
    assert mean_step(crt, along_rows=False) > 4 * max(mean_step(plain, along_rows=False), 1)


def test_a_gpu_failure_during_a_run_says_so_and_exits_with_1(wine):
    # Wine's Direct3D set up without compute shaders, as a driver lacking them would be: the
    # device and the swap chain are made, the run starts, and the first paint through the CRT
    # chain (on by default) cannot make its shaders (Wine 8's own compiler cannot compile them
    # either).
    folder = wine.folder_with_fenn()
    process = wine.start(folder / "Fenn.exe", "/nogui", environment={"WINE_D3D_CONFIG": "MaxShaderModelCS=0"})
    wine.find_window(MAIN_CAPTION, process=process)
    wine.answer_box("Direct3D 11 required", process=process)
    assert process.wait(timeout=20) == 1


def test_without_direct3d_11_the_program_says_so_and_exits_with_1(wine):
    folder = wine.folder_with_fenn()
    process = wine.start(folder / "Fenn.exe", "/nogui", dll_overrides="d3d11=")
    box = wine.find_window("Direct3D 11 required", process=process)
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    assert process.wait(timeout=15) == 1


def test_without_direct3d_11_run_demo_says_so_and_the_setup_stays_open(wine):
    folder = wine.folder_with_fenn()
    process = wine.start(folder / "Fenn.exe", dll_overrides="d3d11=")
    dialog = wine.find_setup_dialog(process)
    wine.click_setup_control(dialog, "Run demo")
    box = wine.find_window("Direct3D 11 required", process=process)
    # The box comes before anything else is made; of the program only the dialog is on screen.
    assert wine.xdotool("search", "--onlyvisible", "--name", "^Carbon Lantern", check=False).split() == [dialog]
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    time.sleep(0.5)
    assert process.running() and not wine.window_gone(dialog), "the user may still choose Exit"
    wine.click_setup_control(dialog, "Exit")
    assert process.wait(timeout=15) == 0
