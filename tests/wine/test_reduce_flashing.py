"""Fenn.exe under Wine: the "Reduce flashing" option from the configuration file, the setup
dialog's tick and the E key, as the Options menu shows it; and the dialog's line about the
flashing lights."""

import time

from harness import BUILD_DIR
from test_controls import check_mark_rows, control_pixels, has_black_text, open_menu, open_setup

ARTIFACTS = BUILD_DIR / "test-artifacts"


def menu_marks(wine, window, name):
    """The check marks of the Options menu, then the menu closed again."""
    menu, pixels = open_menu(wine, window, ARTIFACTS / name)
    marks = check_mark_rows(pixels)
    wine.key(window, "Escape")
    deadline = time.monotonic() + 5
    while not wine.window_gone(menu) and time.monotonic() < deadline:
        time.sleep(0.1)
    return marks


def test_the_dialog_names_the_flashing_lights_and_its_tick_turns_the_option_on(wine):
    ARTIFACTS.mkdir(exist_ok=True)
    process, dialog = open_setup(wine)
    pixels = wine.screenshot_settled(dialog, ARTIFACTS / "setup-flashing.png")
    assert has_black_text(control_pixels(pixels, "flashing note"))
    assert has_black_text(control_pixels(pixels, "Reduce flashing"))
    _, window = wine.start_windowed(None, toggle=("Reduce flashing",), process=process)
    wine.key(window, "p")  # paused, the menu's marks stay put
    time.sleep(1.0)
    ticked = menu_marks(wine, window, "options-menu-reduce-flashing.png")
    wine.key(window, "e")
    time.sleep(0.5)
    unticked = menu_marks(wine, window, "options-menu-reduce-flashing-off.png")
    # Pause and Reduce flashing are the last two marks; E takes the last away.
    assert unticked == ticked[:-1], (ticked, unticked)
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0


def test_reduce_flashing_1_in_the_configuration_ticks_the_option_and_e_toggles_it(wine):
    ARTIFACTS.mkdir(exist_ok=True)
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(b"[CRT]\r\nReduceFlashing=1\r\n")
    process, window = wine.start_windowed(folder / "Fenn.exe")
    wine.key(window, "p")
    time.sleep(1.0)
    on = menu_marks(wine, window, "options-menu-ini-reduce-flashing.png")
    wine.key(window, "e")
    time.sleep(0.5)
    off = menu_marks(wine, window, "options-menu-ini-reduce-flashing-off.png")
    wine.key(window, "e")
    time.sleep(0.5)
    again = menu_marks(wine, window, "options-menu-ini-reduce-flashing-on.png")
    assert off == on[:-1] and again == on, (on, off, again)
    wine.key(window, "Escape")
    assert process.wait(timeout=20) == 0
