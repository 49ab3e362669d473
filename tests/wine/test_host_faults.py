"""Fenn.exe under Wine, where others meddle: a stray "demo finished" message from another
program, an executable in a drive root, and the setup dialog moved to a second monitor."""

import os
import time

import pytest

from harness import PLAIN_PICTURE_INI, SETUP_DIALOG_UNITS, WINDOW_TOOL_EXE, WineSession

WM_APP_DEMO_FINISHED = 0x8000 + 42  # WM_APP + 42: the message loop's own "the demo thread ended"
VRR_CONTROL = (137, 225, 120, 12)   # "VRR (G-SYNC / FreeSync)", dialog units
VRR_ID = 1030
TEXT_GREY = (170, 170, 170)         # the interlude's text colour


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


def test_a_demo_finished_message_from_another_program_during_a_run_is_ignored(wine):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)  # the picture in its palette's very colours
    process, window = wine.start_windowed(folder / "Fenn.exe")
    assert wine.start(WINDOW_TOOL_EXE, "post", str(WM_APP_DEMO_FINISHED)).wait(timeout=30) == 0
    # Taken for the end of the run, it would put the interlude's prompt (light grey on black)
    # over the production.
    for shot in range(6):
        time.sleep(0.5)
        pixels = wine.pixels(wine.screenshot(wine.work / "after-stray-message.png", window))
        assert {p for row in pixels for p in row} != {(0, 0, 0), TEXT_GREY}, "no interlude over the run"
    assert process.running(), "the run goes on"
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0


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


def vrr_tick(wine):
    """The VRR check box's state, as the dialog itself holds it."""
    path = wine.work / "vrr-tick.txt"
    path.unlink(missing_ok=True)
    assert wine.start(WINDOW_TOOL_EXE, "tick", str(VRR_ID), "Z:" + str(path).replace("/", "\\")).wait(timeout=30) == 0
    return int(path.read_text())


def test_unticking_vrr_survives_moving_the_dialog_to_another_monitor(two_monitor_wine):
    wine = two_monitor_wine
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(b"[CRT]\r\nVRR=1\r\n")
    process = wine.start(folder / "Fenn.exe")
    dialog = wine.find_setup_dialog(process)
    assert vrr_tick(wine) == 1, "VRR is offered here (Wine allows tearing) and the file asks for it"
    x, y = wine.window_origin(dialog)
    width, height = wine.client_size(dialog)
    left, top, w, h = VRR_CONTROL
    wine.click(x + (left + 5) * width // SETUP_DIALOG_UNITS[0], y + (top + h // 2) * height // SETUP_DIALOG_UNITS[1])
    deadline = time.monotonic() + 10
    while vrr_tick(wine) != 0 and time.monotonic() < deadline:
        time.sleep(0.2)
    assert vrr_tick(wine) == 0, "the click unticks it"

    # The end of a drag onto the second monitor, which only it holds.
    assert wine.start(WINDOW_TOOL_EXE, "move-dialog", "700", "500").wait(timeout=30) == 0
    deadline = time.monotonic() + 10
    while wine.window_origin(dialog) == (x, y) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert wine.window_origin(dialog) != (x, y), "the dialog is on the second monitor"
    time.sleep(1.0)
    assert vrr_tick(wine) == 0, "still unticked"
    wine.key(dialog, "Escape")
    assert process.wait(timeout=20) == 0
