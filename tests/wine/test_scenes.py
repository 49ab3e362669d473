"""Fenn.exe under Wine: jumps between the production's scenes by the arrow keys, by the "Scenes"
submenu and by /scene N, a bad /scene N, and a recording of one scene.

After a jump the picture must be the offline run's (fenn-preview) from that scene's start on,
frame for frame: each screenshot is located among the offline frames of the scene, where it must
match one exactly (up to the screen's scaling) and at about the time since the jump. A screenshot
taken after the first stage of a scene has ended by the song (the title words end on a row of the
music) also shows the song plays from the scene's position: from any other, the stage would end
elsewhere."""

import time

import pytest

from harness import MAIN_CAPTION, PLAIN_PICTURE_INI
from offline_run import frame_rgb, offline_frame, play_offline
from test_controls import open_menu
from test_record import PLAIN_INI, RECORD_CAPTION, SAMPLE_RATE, audio_samples, probe, silent, video_frames

FRAME_RATE = 70
# The scenes used here: their number (1 to 10) and first stage.
TITLE_WORDS, STROBES, KNOTTED_TUNNEL, CREDITS, DUCT, GALLERY = (2, 2), (3, 16), (4, 22), (6, 25), (7, 28), (9, 32)
# Full screen on 1280 x 1024: the frame stretched to 1280 x 960, 32 rows down.
FULL_SCREEN_FRAME = "1280x960+0+32"
# Mean difference per colour byte below which a screenshot is the frame (the stretch and its
# sampling back keep colours; a neighbouring frame of a moving scene differs by far more).
SAME_FRAME = 2.0
# A jump acts within this long on a busy machine: the run playing ends at its next frame, and the
# next may first have to play unseen up to its scene.
ACTING = 2.5


def difference(a, b):
    return sum(abs(x - y) for x, y in zip(a[::5], b[::5])) / len(a[::5])


@pytest.fixture(scope="module")
def stages(wine):
    """Where each stage of the offline run begins."""
    folder = wine.work / "offline-stages"
    folder.mkdir()
    return play_offline(folder)[1]


class Shots:
    """Screenshots taken after jumps, each to be found among the offline frames of its scene
    once the run is over (writing the frames is slow: only those near each shot are written)."""

    def __init__(self, wine, stages, name):
        self.wine, self.stages, self.taken = wine, stages, []
        self.folder = wine.work / name
        self.folder.mkdir()

    def take(self, scene, jumped, what, at=ACTING, acting=ACTING):
        """A screenshot of the scene jumped to at the moment jumped, taken at seconds after it.
        The jump has acted within acting seconds of it."""
        time.sleep(max(0.0, at - (time.monotonic() - jumped)))
        before = time.monotonic() - jumped
        path = self.wine.screenshot(self.wine.work / f"{self.folder.name}-{len(self.taken)}.png")
        self.taken.append((path, scene, (before - acting, time.monotonic() - jumped), what))

    def window(self, scene, since):
        """The offline frames the shot may show: from when it began less the time the jump may
        take to act, to half a second after it ended (on a busy machine a screenshot takes
        seconds)."""
        start = self.stages[scene[1]]
        return range(max(start, start + int(since[0] * FRAME_RATE)), start + int((since[1] + 0.5) * FRAME_RATE))

    def check(self):
        wanted = sorted({f for _, scene, since, _ in self.taken for f in self.window(scene, since)})
        play_offline(self.folder, wanted)
        for path, scene, since, what in self.taken:
            shown = frame_rgb(path, FULL_SCREEN_FRAME)
            diff = min(difference(shown, offline_frame(self.folder, f)) for f in self.window(scene, since))
            assert diff < SAME_FRAME, f"{what}: no frame {max(0.0, since[0]):.1f} to {since[1]:.1f} s into the scene matches ({diff:.1f})"


def start_full_screen(wine, *args):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", "/nogui", *args)
    return process, wine.find_window(MAIN_CAPTION, process=process)


def test_the_arrow_keys_and_the_scenes_menu_jump_to_the_very_frames_of_each_scene(wine, stages):
    shots = Shots(wine, stages, "keys")
    process, window = start_full_screen(wine)
    time.sleep(1.5)  # into the opening's lead-in

    wine.key(window, "Right")  # the opening -> the title words
    jumped = time.monotonic()
    shots.take(TITLE_WORDS, jumped, "Right to the title words")
    # The first title word ends on a row of the song, 4.4 s in: 6.5 s after the jump, less the
    # two seconds it may have taken to act, the lantern's window that follows it plays, where the
    # song says.
    shots.take(TITLE_WORDS, jumped, "the title words, after the song ended their first stage", at=6.5, acting=2.0)

    wine.key(window, "Right")  # -> the strobes
    shots.take(STROBES, time.monotonic(), "Right to the strobes", at=0.8)
    # The screenshot shows the strobes, so they have been playing since it ended. Left later than
    # two seconds into a scene goes to its start, and within two seconds to the scene before.
    time.sleep(2.5)
    wine.key(window, "Left")  # -> the start of the strobes
    time.sleep(0.5)
    wine.key(window, "Left")  # -> the title words
    shots.take(TITLE_WORDS, time.monotonic(), "Left late, then early, in the strobes")
    # Had this Left been ignored, the title words would be at the lantern's window by the shot.
    time.sleep(3.0)
    wine.key(window, "Left")  # -> the start of the title words
    shots.take(TITLE_WORDS, time.monotonic(), "Left late in the title words")

    # The menu: its last item is "Scenes"; the fourth scene is the knotted tunnel.
    open_menu(wine, window, wine.work / "menu.png")
    wine.xdotool("windowfocus", "--sync", window)
    for key in ("Up", "Right", "Down", "Down", "Down", "Return"):
        wine.xdotool("key", key)
        time.sleep(0.15)
    shots.take(KNOTTED_TUNNEL, time.monotonic(), "the menu's knotted tunnel")

    # Escape after jumps behaves as after playing: the interlude, then the end.
    wine.key(window, "Escape")
    assert process.wait(timeout=30) == 0
    shots.check()


def test_scene_n_starts_there_and_a_bad_n_gets_the_usage_message_and_exit_code_2(wine, stages):
    shots = Shots(wine, stages, "switch")
    process, window = start_full_screen(wine, "/scene", str(GALLERY[0]))
    shown = time.monotonic()
    while True:  # black until the scene is found and shown
        # Lit: brighter than level 2 of the DAC somewhere (a black screen is not all zeros).
        if max(frame_rgb(wine.screenshot(wine.work / "gallery.png"), FULL_SCREEN_FRAME)) > 11:
            break
        assert time.monotonic() - shown < 60, "the screen stayed black"
    # The first lit screenshot: the scene began after the window showed (its first seconds are
    # dark, so this may be a while into it).
    shots.taken.append((wine.work / "gallery.png", GALLERY, (0.0, time.monotonic() - shown), "/scene 9"))
    wine.key(window, "Escape")
    assert process.wait(timeout=30) == 0
    shots.check()

    for bad in (["/scene", "0"], ["/scene", "11"], ["/scene", "two"], ["/scene"]):
        folder = wine.folder_with_fenn()
        process = wine.start(folder / "Fenn.exe", "/nogui", *bad)
        box = wine.find_window(RECORD_CAPTION, process=process)
        text = wine.xdotool("getwindowname", box)
        assert text.strip() == RECORD_CAPTION
        wine.answer_box(RECORD_CAPTION)
        assert process.wait(timeout=20) == 2, bad


def test_a_recording_of_one_scene_holds_that_scene_alone_and_its_song(wine, stages):
    offline_folder = wine.work / "offline-record"
    offline_folder.mkdir()
    start, end = stages[CREDITS[1]], stages[DUCT[1]]
    play_offline(offline_folder, range(start, end))

    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_INI)
    process = wine.start(folder / "Fenn.exe", "/record", "70", "320", "200", "/scene", str(CREDITS[0]))
    assert process.wait(timeout=300) == 0
    path = folder / "Fenn-record-70.avi"
    assert path.exists()
    video, audio = probe(path)
    assert int(video["nb_read_frames"]) == end - start
    frames = video_frames(path, 320, 200)
    for n, frame in enumerate(frames):
        assert frame == offline_frame(offline_folder, start + n), f"output frame {n} is not demo frame {start + n}"
    # The song from the scene's position to the scene's end: the very samples a recording of the
    # whole production holds there (one frame a second, tiny: only its sound is looked at).
    samples = audio_samples(path)
    assert len(samples) // 4 == (end - start) * SAMPLE_RATE // FRAME_RATE
    assert not silent(samples[:SAMPLE_RATE // 10 * 4]), "the song plays from the scene's first frame"
    process = wine.start(folder / "Fenn.exe", "/record", "1", "16", "16")
    assert process.wait(timeout=600) == 0
    whole = audio_samples(folder / "Fenn-record-1.avi")
    first = start * SAMPLE_RATE // FRAME_RATE * 4
    assert samples == whole[first:first + len(samples)], "the scene's sound is the song at the scene's place"
