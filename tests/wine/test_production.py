"""Fenn.exe under Wine: the whole production in real time, from the black lead-in to the closing
picture, with a pause in a 3D scene; and Escape during the lead-in.

What each major scene should look like comes from the offline preview tool (fenn-preview, built
natively), which plays the same timeline on a clock of 1/70 s per frame and logs where each
stage begins. The screenshots are compared with its frames by their colours: every scene has
palettes of its own, and a frame of the wrong scene, or a black or frozen screen, shares few of
its colours with the right one."""

import subprocess
import time

from harness import BUILD_DIR, MAIN_CAPTION, PLAIN_PICTURE_INI
from offline_run import frame_rgb, offline_frame, play_offline

ARTIFACTS = BUILD_DIR / "test-artifacts"
FRAME_RATE = 70
INTERLUDE_SECONDS = 5

# The major scenes: the stage that plays each, and where in the stage (a fraction of its length)
# to look, away from its fades.
SCENES = [
    ("title", 2, 0.5),
    ("animation-window", 4, 0.5),
    ("animation", 17, 0.5),
    ("first-flight", 22, 0.6),
    ("ball-cloud", 24, 0.6),
    ("second-flight", 28, 0.5),
    ("spinning-object", 30, 0.6),
    ("fourth-flight", 32, 0.5),
    ("closing-picture", 33, 0.5),
]
PAUSED_SCENE = ("first-flight-paused", 22, 0.3)
PAUSE_SECONDS = 3.0
REFERENCE_SPAN = 3 * FRAME_RATE // 2  # reference frames from 1.5 s before to 1.5 s after
REFERENCE_STEP = 3
LEAD_IN_SEARCH = 400  # frames after stage 1 begins in which the first picture lights the screen


def stage_frame(stages, stage, fraction):
    """The frame at the given fraction of a stage's length."""
    start = stages[stage]
    end = stages.get(stage + 1, start)
    return start + int((end - start) * fraction)


def rgb(path):
    """The packed RGB bytes of a picture."""
    return subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=30).stdout


def colours(path, step=1):
    """The colours of a picture (every step-th pixel), as 6-bit levels: what the VGA DAC holds."""
    data = rgb(path)
    return [(data[i] >> 2, data[i + 1] >> 2, data[i + 2] >> 2) for i in range(0, len(data), 3 * step)]


def scene_match(shot, references):
    """The share of the screenshot's lit pixels whose colour appears in the reference frames,
    and the share of lit pixels in the screenshot."""
    every_colour = subprocess.run(["convert", *map(str, references), "-unique-colors", "-background", "black",
                                   "-append", "-depth", "8", "rgb:-"], capture_output=True, check=True,
                                  timeout=120).stdout
    palette = {(every_colour[i] >> 2, every_colour[i + 1] >> 2, every_colour[i + 2] >> 2)
               for i in range(0, len(every_colour), 3)}
    pixels = colours(shot, step=7)
    lit = [p for p in pixels if max(p) > 2]
    if not lit:
        return 0.0, 0.0
    return sum(p in palette for p in lit) / len(lit), len(lit) / len(pixels)


LIT_BYTE = 11  # above level 2 of the VGA DAC (8 in 8 bits): the least that lights the screen


def is_lit(path):
    """Anything on the screen brighter than level 2 of the VGA DAC."""
    brightest = subprocess.run(["convert", str(path), "-format", "%[fx:maxima]", "info:"], capture_output=True,
                               text=True, check=True, timeout=30).stdout
    return float(brightest) > LIT_BYTE / 255


def screen_is_lit(wine):
    """is_lit for the whole screen as it is now, without a file: a quick look, so that the moment
    the screen first lights is known closely."""
    screen = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=wine.env,
                            capture_output=True, check=True, timeout=30).stdout
    return max(screen) > LIT_BYTE


def first_light(wine, since):
    """The moment the screen first lit: halfway between the last look that found it black and the
    first that found it lit (each look takes a while on a busy machine)."""
    dark = since
    while True:
        looked = time.monotonic()
        if screen_is_lit(wine):
            return (dark + looked) / 2
        assert looked - since < 30, "the screen stayed black"
        dark = looked


def locate(shot, folder, frames):
    """The frame of the offline run (among those given) that the full-screen screenshot shows:
    the one it differs least from."""
    # Full screen on 1280 x 1024: the frame stretched to 1280 x 960, 32 rows down.
    shown = frame_rgb(shot, "1280x960+0+32")[::7]
    def distance(frame):
        reference = offline_frame(folder, frame)[::7]
        return sum(abs(x - y) for x, y in zip(shown, reference))
    return min(frames, key=distance)


def reference_frames(length, frame):
    """The offline frames around a moment of the run, within the run."""
    return [f for f in range(frame - REFERENCE_SPAN, frame + REFERENCE_SPAN + 1, REFERENCE_STEP) if 0 <= f < length]


def wait_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def test_the_whole_production_plays_in_real_time_and_a_pause_in_a_3d_scene_resumes_where_it_stopped(wine):
    # Once for the stage log, once more for the frames it places.
    references = wine.work / "preview"
    references.mkdir()
    length, stages = play_offline(references)
    moments = {name: stage_frame(stages, stage, fraction) for name, stage, fraction in SCENES + [PAUSED_SCENE]}
    wanted = {f for name, _, _ in SCENES for f in reference_frames(length, moments[name])}
    paused = moments[PAUSED_SCENE[0]]
    around_pause = range(paused - 2 * FRAME_RATE, paused + 6 * FRAME_RATE, 2)
    lead_in = range(stages[1], stages[1] + LEAD_IN_SEARCH)
    play_offline(references, sorted(wanted.union(around_pause, lead_in)))
    production_seconds = length / FRAME_RATE
    first_lit = next(f for f in lead_in if is_lit(references / f"production-{f}.png"))

    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", "/nogui")
    window = wine.find_window(MAIN_CAPTION, process=process)
    # The run's clock starts a moment after the window shows (the device and the thread come
    # first): it is read from the first picture that lights the screen.
    started = first_light(wine, since=time.monotonic()) - first_lit / FRAME_RATE
    ARTIFACTS.mkdir(exist_ok=True)

    # One pass through the run in its order: a screenshot in each scene, and the pause in its
    # place; every moment after the pause moves by the pause's length.
    shots, pause = {}, 0.0
    for name, frame in sorted(moments.items(), key=lambda m: m[1]):
        moment = started + pause + frame / FRAME_RATE
        assert moment > time.monotonic(), f"the test fell behind the run before {name}"
        wait_until(moment)
        if name != PAUSED_SCENE[0]:
            shots[name] = wine.screenshot(ARTIFACTS / f"production-{name}.png")
            continue
        wine.key(window, "p")
        time.sleep(0.5)  # a paint already under way may still land
        before = wine.screenshot(ARTIFACTS / "production-paused.png")
        time.sleep(PAUSE_SECONDS - 0.5)
        still = wine.screenshot(wine.work / "production-still-paused.png")
        wine.key(window, "p")
        pause = time.monotonic() - moment
        time.sleep(0.25)
        resumed = wine.screenshot(ARTIFACTS / "production-resumed.png")
        time.sleep(PAUSE_SECONDS)
        later = wine.screenshot(wine.work / "production-resumed-later.png")

    assert process.wait(timeout=production_seconds + 60) == 0
    elapsed = time.monotonic() - started
    expected = production_seconds + pause + INTERLUDE_SECONDS
    # Real time: the stages wait for the song, which plays at its own speed, and the pause adds
    # its length; a slow machine may add a little at the end (shutting down), never remove any.
    assert expected - 1.5 <= elapsed <= expected + 10, (elapsed, expected)

    matches = {name: scene_match(shot, [references / f"production-{f}.png"
                                        for f in reference_frames(length, moments[name])])
               for name, shot in shots.items()}
    for name, (matched, lit) in matches.items():
        assert lit > 0.003, f"{name}: the screen is black ({matches})"  # a title word covers a little of it
        assert matched > 0.6, f"{name}: {matched:.0%} of the picture's colours belong to the scene ({matches})"

    # Paused, the picture stands still; resumed, the flight goes on from where it stopped instead
    # of jumping ahead by the time spent paused. Where the run was is found among the offline
    # run's frames: a quarter of a second after resuming it is a few frames on, and three seconds
    # later about three seconds on.
    assert rgb(still) == rgb(before), "no new frame while paused"
    at_pause, at_resume, at_later = (locate(shot, references, around_pause) for shot in (before, resumed, later))
    assert 0 <= at_resume - at_pause <= FRAME_RATE, (at_pause, at_resume, at_later)
    assert 2 * FRAME_RATE <= at_later - at_pause <= 5 * FRAME_RATE, (at_pause, at_resume, at_later)


def test_escape_during_the_black_lead_in_ends_the_run_before_anything_is_shown(wine):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_PICTURE_INI)
    process = wine.start(folder / "Fenn.exe", "/nogui")
    window = wine.find_window(MAIN_CAPTION, process=process)
    wine.key(window, "Escape")
    pressed = time.monotonic()
    # Until the interlude's text appears the screen stays black: the first picture of the
    # production waits for the song, and the song never started.
    lit_shots = 0
    while process.running() and time.monotonic() - pressed < 4:
        lit = [p for p in colours(wine.screenshot(wine.work / "lead-in.png"), step=13) if max(p) > 2]
        if lit and not all(p == (42, 42, 42) for p in lit):  # light grey: the interlude's text
            lit_shots += 1
        time.sleep(0.2)
    assert process.wait(timeout=20) == 0
    assert lit_shots == 0, "a picture of the production was shown"
    assert time.monotonic() - pressed < INTERLUDE_SECONDS + 4.5, "the run ended at once, then the interlude"
