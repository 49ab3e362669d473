"""Fenn.exe under Wine with other programs around: full screen in a changed display mode gives
the desktop its mode back while another program is active, and the program keeps the display
and the system awake while it plays (the system only, while it records)."""

import re
import time

import pytest

from harness import MAIN_CAPTION, PLAIN_PICTURE_INI, WINDOW_TOOL_EXE, WineSession

# SetThreadExecutionState's flags.
ES_CONTINUOUS, ES_SYSTEM_REQUIRED, ES_DISPLAY_REQUIRED = 0x80000000, 0x1, 0x2
PLAYING = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED
RECORDING = ES_CONTINUOUS | ES_SYSTEM_REQUIRED
RELEASED = ES_CONTINUOUS


@pytest.fixture(scope="module")
def desktop_wine():
    session = WineSession(prefix_name="wineprefix-focus")
    yield session
    session.close()


@pytest.fixture(scope="module")
def relay_wine():
    """Wine's relay trace of SetThreadExecutionState alone: every call and its argument, as the
    program makes it."""
    session = WineSession(prefix_name="wineprefix-relay", registry=[
        (r"HKCU\Software\Wine\Debug", "RelayInclude", "REG_SZ", "kernel32.SetThreadExecutionState")])
    yield session
    session.close()


def desktop_size(wine):
    for found in wine.xdotool("search", "--onlyvisible", "--name", " - Wine desktop$", check=False).split():
        return wine.client_size(found, check=False)
    return None


def wait_for_desktop(wine, size, timeout=20):
    deadline = time.monotonic() + timeout
    while desktop_size(wine) != size and time.monotonic() < deadline:
        time.sleep(0.2)
    return desktop_size(wine)


def window_state(wine, process):
    """iconic and the window rectangle, as the main window's own desktop sees them."""
    path = wine.work / "window-state.txt"
    path.unlink(missing_ok=True)
    tool = wine.start(WINDOW_TOOL_EXE, "state", "Z:" + str(path).replace("/", "\\"), desktop="1024x768",
                      desktop_name=process.desktop_name)
    tool.wait(timeout=30)
    # The desktop's explorer may return before the program it started has written.
    deadline = time.monotonic() + 15
    while not path.exists() and time.monotonic() < deadline:
        time.sleep(0.2)
    time.sleep(0.2)
    found = re.search(r"iconic=(\d) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+)", path.read_text() if path.exists() else "")
    assert found, "the tool found no main window"
    return int(found.group(1)), tuple(int(v) for v in found.groups()[1:])


def test_losing_activation_in_a_changed_mode_restores_the_desktop_and_activation_enters_the_mode_again(desktop_wine):
    wine = desktop_wine
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", desktop="1024x768")
    dialog = wine.find_setup_dialog(process)
    assert wait_for_desktop(wine, (1024, 768)) == (1024, 768)
    # The resolution list, past "Run demo", "Exit" and "Info": the next entry is 320 x 200.
    wine.xdotool("windowfocus", "--sync", dialog)
    wine.xdotool("key", "Tab", "Tab", "Tab", "Down", "Return")
    assert wait_for_desktop(wine, (320, 200)) == (320, 200), "full screen in the chosen mode"
    window = wine.find_window(MAIN_CAPTION, process=process, excluding=(dialog,))
    assert window_state(wine, process) == (0, (0, 0, 320, 200))

    # Another program becomes the active one: the desktop gets its own mode back, and the
    # window goes out of its way.
    thief = wine.start(WINDOW_TOOL_EXE, "steal", "8000", desktop="1024x768", desktop_name=process.desktop_name)
    assert wait_for_desktop(wine, (1024, 768)) == (1024, 768), "the desktop's mode while another program is active"
    assert window_state(wine, process)[0] == 1, "minimised"
    thief.wait(timeout=30)
    assert process.running(), "the production goes on meanwhile"

    # Back to the program: its mode again, and the window covers the display.
    wine.start(WINDOW_TOOL_EXE, "activate", desktop="1024x768", desktop_name=process.desktop_name).wait(timeout=30)
    assert wait_for_desktop(wine, (320, 200)) == (320, 200), "the chosen mode again"
    assert window_state(wine, process) == (0, (0, 0, 320, 200))
    first = wine.pixels(wine.screenshot(wine.work / "focus-back.png"))
    time.sleep(0.7)
    assert wine.pixels(wine.screenshot(wine.work / "focus-later.png")) != first, "frames keep coming"
    wine.key(window, "Escape")
    deadline = time.monotonic() + 20
    while not wine.window_gone(window) and time.monotonic() < deadline:
        time.sleep(0.2)
    assert wine.window_gone(window)
    assert wait_for_desktop(wine, (1024, 768), timeout=10) in (None, (1024, 768))
    process.kill()  # the virtual desktop stays open after its program


def execution_states(process):
    return [int(value, 16) for value in
            re.findall(r"Call KERNEL32\.SetThreadExecutionState\(([0-9a-fA-F]+)\)", process.log())]


def test_the_display_and_system_stay_on_while_the_production_plays_and_not_in_the_interlude(relay_wine):
    wine = relay_wine
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", environment={"WINEDEBUG": "+relay"})
    process, window = wine.start_windowed(folder / "Fenn.exe", toggle=("Loop demo",), process=process)
    # The first run: asked for as it starts.
    deadline = time.monotonic() + 10
    while execution_states(process) != [PLAYING] and time.monotonic() < deadline:
        time.sleep(0.1)
    assert execution_states(process) == [PLAYING]
    # Five seconds of pattern, then the interlude lets go; 5.7 s later the second run asks again.
    deadline = time.monotonic() + 30
    while len(execution_states(process)) < 3 and time.monotonic() < deadline:
        time.sleep(0.1)
    assert execution_states(process) == [PLAYING, RELEASED, PLAYING]
    wine.key(window, "Escape")
    assert process.wait(timeout=30) == 0
    # The interlude after Escape, then the exit.
    assert execution_states(process) == [PLAYING, RELEASED, PLAYING, RELEASED, RELEASED]


def test_a_recording_keeps_the_system_on_but_lets_the_display_sleep(relay_wine):
    wine = relay_wine
    folder = wine.folder_with_fenn(test_pattern=True)
    process = wine.start(folder / "Fenn.exe", "/record", "2", "64", "48", environment={"WINEDEBUG": "+relay"})
    assert process.wait(timeout=120) == 0, process.log()[-2000:]
    assert (folder / "Fenn-record-2.avi").exists()
    assert execution_states(process) == [RECORDING, RELEASED]
