"""Fenn.exe under Wine, where others meddle: a stray "demo finished" message from another
program, an executable in a drive root, and the setup dialog moved to a second monitor."""

import os
import time

import pytest

from harness import MAIN_CAPTION, PLAIN_PICTURE_INI, SETUP_DIALOG_UNITS, WINDOW_TOOL_EXE, WineSession

WM_APP_DEMO_FINISHED = 0x8000 + 42  # WM_APP + 42: the message loop's own "the demo thread ended"
VRR_CONTROL = (137, 225, 120, 12)   # "VRR (G-SYNC / FreeSync)", dialog units


@pytest.fixture(scope="module")
def wine():
    session = WineSession()
    yield session
    session.close()


@pytest.fixture(scope="module")
def two_monitor_wine():
    """A 640 x 480 primary monitor and a 1024 x 768 second one; both start at 0, 0, so only the
    second holds the point (700, 500)."""
    session = WineSession(640, 480, prefix_name="wineprefix-two-monitors", second_screen="1024x768")
    yield session
    session.close()


def colours(pixels):
    return {p for row in pixels[4:-4] for p in row[4:-4]}


def test_a_demo_finished_message_from_another_program_during_a_run_is_ignored(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process, window = wine.start_windowed(folder / "Fenn.exe")
    started = time.monotonic()
    assert wine.start(WINDOW_TOOL_EXE, "post", str(WM_APP_DEMO_FINISHED)).wait(timeout=30) == 0
    time.sleep(1.0)
    # Still the moving test pattern, not the interlude's prompt on black.
    shot = wine.pixels(wine.screenshot(wine.work / "after-stray-message.png", window))
    assert len(colours(shot)) > 40, "the run goes on"
    # Five seconds of pattern, then five of interlude: the run was not cut short.
    assert process.wait(timeout=40) == 0
    assert time.monotonic() - started >= 8.5


def test_an_executable_in_a_drive_root_records_into_that_root(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "elsewhere").mkdir()
    drive = wine.prefix / "dosdevices" / "q:"
    if drive.is_symlink():
        drive.unlink()
    os.symlink(folder, drive)
    try:
        # Started from Q:\elsewhere, the program must still make Q:\ its folder.
        process = wine.start(r"Q:\Fenn.exe", "/record", "2", "64", "48", cwd=folder / "elsewhere")
        assert process.wait(timeout=120) == 0, process.log()[-2000:]
    finally:
        drive.unlink()
    assert (folder / "Fenn-record-2.avi").exists(), sorted(p.name for p in folder.rglob("*"))
    assert not (folder / "elsewhere" / "Fenn-record-2.avi").exists()


def vrr_box(wine, dialog, path):
    """The pixels of the VRR check box's square and the start of its text."""
    pixels = wine.screenshot_settled(dialog, path)
    height, width = len(pixels), len(pixels[0])
    left, top, w, h = VRR_CONTROL
    x0, y0 = left * width // SETUP_DIALOG_UNITS[0], top * height // SETUP_DIALOG_UNITS[1]
    y1 = (top + h) * height // SETUP_DIALOG_UNITS[1]
    return [row[x0:x0 + 2 * (y1 - y0)] for row in pixels[y0:y1]]


def test_unticking_vrr_survives_moving_the_dialog_to_another_monitor(two_monitor_wine):
    wine = two_monitor_wine
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(b"[CRT]\r\nVRR=1\r\n")
    process = wine.start(folder / "Fenn.exe")
    dialog = wine.find_setup_dialog(process)
    ticked = vrr_box(wine, dialog, wine.work / "vrr-ticked.png")
    x, y = wine.window_origin(dialog)
    width, height = wine.client_size(dialog)
    left, top, w, h = VRR_CONTROL
    wine.click(x + (left + 5) * width // SETUP_DIALOG_UNITS[0], y + (top + h // 2) * height // SETUP_DIALOG_UNITS[1])
    unticked = vrr_box(wine, dialog, wine.work / "vrr-unticked.png")
    assert unticked != ticked, "VRR is offered here (Wine allows tearing) and the click unticks it"

    assert wine.start(WINDOW_TOOL_EXE, "move-dialog", "700", "500").wait(timeout=30) == 0
    deadline = time.monotonic() + 10
    while wine.window_origin(dialog) == (x, y) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert wine.window_origin(dialog) != (x, y), "the dialog is on the second monitor"
    assert vrr_box(wine, dialog, wine.work / "vrr-moved.png") == unticked, "still unticked"
    wine.key(dialog, "Escape")
    assert process.wait(timeout=20) == 0
