"""Fenn.exe /record under Wine: the file, its frames and sound, its name, determinism, Escape and
the failures of a full disk, a folder that cannot be written, a graphics device that cannot run
the CRT chain and a device lost after frames were written.

Two recordings are of the real production, each of the whole run: a small one at 70 frames a
second that must hold every demo frame, the tail and the song from 1.4 s on, and one at a frame
a second, 320 x 200 through the plain stretch, whose frames must be the very frames of the
offline run (fenn-preview). What a recording does with any frame (the schedule at 60 and 140
frames a second, silence with Music off, names, Escape, failures, the same bytes twice with the
CRT chain on) is shown on the test pattern build, whose run is 350 demo frames: its bar moves
one pixel per demo frame, so each output frame tells which demo frame it shows."""

import json
import shutil
import struct
import subprocess
import time

import pytest

from harness import BUILD_DIR, CRT_EFFECTS, MAIN_CAPTION, PLAIN_PICTURE_INI
from offline_run import offline_frame, play_offline

RECORD_CAPTION = "Fenn recording"
DIRECT3D_CAPTION = "Direct3D 11 required"
MEMORY_CAPTION = "Not enough memory"
DEMO_RATE = 70
SAMPLE_RATE = 44100
TAIL_SECONDS = 5
# The test pattern plays five seconds of demo time.
PATTERN_DEMO_FRAMES = 350
# The demo starts the song 1.4 s into the production: at demo frame 98, on the recording clock.
MUSIC_START_SAMPLES = 98 * SAMPLE_RATE // DEMO_RATE

# The eight CRT effects off and no aspect correction: the frame is composed by the plain GDI
# stretch, one to one at 320 x 200, in the very colours of its palette.
PLAIN_INI = PLAIN_PICTURE_INI + b"AspectRatio4x3=0\r\n"
# Every effect on, the persistence's history too: the longest chain the recorder can run.
FULL_CHAIN_INI = b"[CRT]\r\n" + b"".join(b"%s=1\r\n" % key for key in CRT_EFFECTS)


def record(wine, folder, fps, width, height, timeout=300):
    process = wine.start(folder / "Fenn.exe", "/record", str(fps), str(width), str(height))
    return process, process.wait(timeout)


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-of", "json", str(path)],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)["streams"]


def audio_samples(path):
    """The audio track as 16-bit stereo bytes."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:a", "-f", "s16le", "-"],
                            capture_output=True, timeout=300)
    assert result.returncode == 0, result.stderr
    return result.stdout


def video_frames(path, width, height):
    """Every video frame decoded by ffmpeg, as packed RGB rows top first."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:v", "-f", "rawvideo",
                             "-pix_fmt", "rgb24", "-"], capture_output=True, timeout=300)
    assert result.returncode == 0, result.stderr
    size = width * height * 3
    assert len(result.stdout) % size == 0
    return [result.stdout[i:i + size] for i in range(0, len(result.stdout), size)]


def check_recording(path, fps, width, height, frames):
    """Two streams of the right kind; frames video frames, every one decodable; the audio ends
    with the last frame. Returns the audio."""
    video, audio = probe(path)
    assert (video["codec_type"], video["codec_name"]) == ("video", "rawvideo")
    assert (video["width"], video["height"], video["r_frame_rate"]) == (width, height, f"{fps}/1")
    assert int(video["nb_read_frames"]) == frames
    assert (audio["codec_name"], audio["sample_rate"], audio["channels"]) == ("pcm_s16le", str(SAMPLE_RATE), 2)
    samples = audio_samples(path)
    assert len(samples) // 4 == frames * SAMPLE_RATE // fps
    return samples


def recorded_frames(demo_frames, fps):
    """Output frames whose time lies in a run of demo_frames, and five seconds of the interlude."""
    return (demo_frames * fps + DEMO_RATE - 1) // DEMO_RATE + fps * TAIL_SECONDS


def silent(samples):
    return samples.count(0) == len(samples)


# ----- the real production -----

@pytest.fixture(scope="module")
def offline_run(wine):
    """The offline run of the production on its 1/70 s clock: its length in demo frames, where
    each stage begins, and a PNG of every 70th frame from the 70th on (the ones a recording at
    one frame a second shows) in the folder."""
    folder = wine.work / "offline"
    folder.mkdir()
    length, stages = play_offline(folder, range(DEMO_RATE, 250 * DEMO_RATE, DEMO_RATE))
    return length, stages, folder


def record_production(wine, length, fps, width, height):
    """The real production recorded through the plain stretch (the chain's own cost is not what
    these recordings are about, and it would make them many minutes longer), checked as a
    whole. Returns its path and its audio."""
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_bytes(PLAIN_INI)
    _, code = record(wine, folder, fps, width, height, timeout=600)
    assert code == 0
    path = folder / f"Fenn-record-{fps}.avi"
    assert path.exists() and not (folder / f"Fenn-record-{fps}.avi.partial").exists()
    return path, check_recording(path, fps, width, height, recorded_frames(length, fps))


def test_a_recording_of_the_production_holds_every_demo_frame_the_tail_and_the_song_from_1_4_s(wine, offline_run):
    length, _, _ = offline_run
    _, samples = record_production(wine, length, 70, 32, 20)

    # Silence through the lead-in, the song from its first sample on the clock, cut where the
    # production ends: the interlude that follows is silent again.
    start = MUSIC_START_SAMPLES * 4
    end = length * SAMPLE_RATE // DEMO_RATE * 4
    assert silent(samples[:start])
    assert not silent(samples[start:start + SAMPLE_RATE // 10 * 4]), "the song starts at 1.4 s"
    assert not silent(samples[end - 2 * SAMPLE_RATE * 4:end]), "the song plays to the end of the production"
    assert silent(samples[end:])


def test_a_plain_recording_shows_the_very_frames_of_the_offline_run(wine, offline_run):
    length, stages, references = offline_run
    path, _ = record_production(wine, length, 1, 320, 200)
    frames = video_frames(path, 320, 200)
    # At one frame a second, output frame n shows demo frame 70 n: one in every stage that lasts
    # a second or more. The first is the black lead-in. Lit frames are counted: black ones would
    # match anything black.
    assert not any(frames[0])
    compared = 0
    for n in range(1, (length + DEMO_RATE - 1) // DEMO_RATE):
        reference = offline_frame(references, n * DEMO_RATE)
        assert frames[n] == reference, f"output frame {n} differs from demo frame {n * DEMO_RATE}"
        compared += any(reference)
    assert compared > len(stages) // 2
    # After the production, the interlude: not a frame of it.
    last = offline_frame(references, (length - 1) // DEMO_RATE * DEMO_RATE)
    assert frames[-1] != last


# ----- what the recorder does with any frame, on the test pattern -----

def bar_positions(frames, width):
    """For each decoded 320 x 16 test-pattern frame, the demo frame it shows, told by its black
    bar (it moves one pixel per demo frame; the border hides it at the edges: None there)."""
    row = 8 * width * 3  # a row across the middle, inside the border
    positions = []
    for frame in frames:
        black = [x for x in range(4, width - 4) if frame[row + x * 3:row + x * 3 + 3] == b"\0\0\0"]
        positions.append(black[0] if black and black[0] > 4 and len(black) == 8 else None)
    return positions


def test_the_same_recording_with_the_whole_crt_chain_again_is_identical_under_the_next_name(wine):
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(FULL_CHAIN_INI)
    _, code = record(wine, folder, 35, 64, 48)
    assert code == 0
    first = folder / "Fenn-record-35.avi"
    samples = check_recording(first, 35, 64, 48, recorded_frames(PATTERN_DEMO_FRAMES, 35))
    assert not silent(samples), "the song is in the recording"

    # The name is taken now: the next recording gets the first numbered one, and, the clock
    # being a sample counter, the very same bytes.
    _, code = record(wine, folder, 35, 64, 48)
    assert code == 0
    second = folder / "Fenn-record-35-001.avi"
    assert second.exists()
    assert second.read_bytes() == first.read_bytes()


@pytest.mark.parametrize("fps, music", [(60, True), (140, False)])
def test_output_frames_show_the_first_demo_frame_after_their_time(wine, fps, music):
    """At 60 frames a second demo frames 7, 14, 21... (counting from 1) are never shown, at 140
    every one is shown twice; with Music off the sound track is all zero."""
    folder = wine.folder_with_fenn(test_pattern=True)
    (folder / "Fenn.ini").write_bytes(PLAIN_INI + (b"" if music else b"Music=0\r\n"))
    # What an earlier failed recording left is kept: its name is taken too.
    left_over = folder / f"Fenn-record-{fps}.avi.partial"
    left_over.write_bytes(b"kept")
    _, code = record(wine, folder, fps, 320, 16)
    assert code == 0
    path = folder / f"Fenn-record-{fps}-001.avi"
    assert left_over.read_bytes() == b"kept" and not (folder / f"Fenn-record-{fps}.avi").exists()
    samples = check_recording(path, fps, 320, 16, recorded_frames(PATTERN_DEMO_FRAMES, fps))
    assert silent(samples) != music

    run = bar_positions(video_frames(path, 320, 16), 320)[:recorded_frames(PATTERN_DEMO_FRAMES, fps) - fps * 5]
    expected = [n * DEMO_RATE // fps % 320 for n in range(len(run))]
    seen = [(shown, wanted) for shown, wanted in zip(run, expected) if shown is not None]
    assert len(seen) > len(run) // 2
    assert all(shown == wanted for shown, wanted in seen), seen


def resized(frame, width, height, to_width, to_height, how):
    """A decoded frame brought to to_width x to_height by ImageMagick: "-scale" takes the mean of
    the area each pixel covers, "-sample" one point of it."""
    return subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                           how, f"{to_width}x{to_height}!", "-depth", "8", "rgb:-"],
                          input=frame, capture_output=True, check=True, timeout=30).stdout


def test_escape_ends_the_recording_early_with_a_complete_file_and_the_window_previews_it_smoothed(wine):
    # A frame twice the window's size, through the default CRT chain, whose scanlines are the
    # detail a point-sampled preview would lose.
    folder = wine.folder_with_fenn(test_pattern=True)
    process = wine.start(folder / "Fenn.exe", "/record", "70", "640", "480")
    window = wine.find_window(MAIN_CAPTION, process=process)
    partial = folder / "Fenn-record-70.avi.partial"
    deadline = time.monotonic() + 60
    while not (partial.exists() and partial.stat().st_size > 4_000_000) and time.monotonic() < deadline:
        time.sleep(0.1)
    # The window is black until the first preview reaches the screen.
    preview = wine.screenshot_when(window, wine.work / "record-preview.png",
                                   lambda pixels: any(max(pixel) > 64 for row in pixels for pixel in row))
    wine.key(window, "Escape")
    assert process.wait(60) == 0
    final = folder / "Fenn-record-70.avi"
    assert final.exists() and not partial.exists()
    video, _ = probe(final)
    frames = int(video["nb_read_frames"])
    assert 10 < frames < recorded_frames(PATTERN_DEMO_FRAMES, 70)
    assert len(audio_samples(final)) // 4 == frames * SAMPLE_RATE // 70

    # The window showed one of the recorded frames, each pixel the mean of the area it covers.
    height, width = len(preview), len(preview[0])
    shown = bytes(channel for row in preview for pixel in row for channel in pixel)
    recorded = video_frames(final, 640, 480)
    means = [resized(frame, 640, 480, width, height, "-scale") for frame in recorded]
    closest = min(range(len(means)), key=lambda n: sum(abs(a - b) for a, b in zip(shown[::97], means[n][::97])))
    assert max(abs(a - b) for a, b in zip(shown, means[closest])) <= 3
    point_sampled = resized(recorded[closest], 640, 480, width, height, "-sample")
    assert max(abs(a - b) for a, b in zip(shown, point_sampled)) > 20


# ----- failures -----

@pytest.fixture
def small_folder(wine):
    """A folder on a tmpfs of its own, with room for Fenn.exe and a little more."""
    folder = wine.folder_with_fenn(test_pattern=True)
    mount = folder / "small"
    mount.mkdir()
    size = (folder / "Fenn.exe").stat().st_size + 600 * 1024
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(mount)], check=True)
    (mount / "Fenn.exe").write_bytes((folder / "Fenn.exe").read_bytes())
    yield mount
    subprocess.run(["umount", str(mount)], check=False)


def fail_recording(wine, folder, caption=RECORD_CAPTION, **start_options):
    """Records at 70 frames a second, 64 x 48, until the failure's message box (of caption) shows;
    answers it. The exit code: the run must end without a second box."""
    process = wine.start(folder / "Fenn.exe", "/record", "70", "64", "48", **start_options)
    box = wine.find_window(caption, timeout=120, process=process)
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    return process.wait(30)


# Where the header holds what completing the file patches in: each stream's length, and the
# count of RIFF segments its super index lists, whose first slot points at the first segment's
# standard index.
VIDEO_LENGTH_AT, AUDIO_LENGTH_AT = 140, 65832
VIDEO_SUPER_INDEX_AT, AUDIO_SUPER_INDEX_AT = 220, 65888
HEADER_BYTES = 131728


def completed_header(path):
    """The segments each stream's super index lists, and the video and audio lengths."""
    header = path.read_bytes()[:HEADER_BYTES]
    le32 = lambda at: struct.unpack_from("<I", header, at)[0]
    return ((le32(VIDEO_SUPER_INDEX_AT + 4), le32(AUDIO_SUPER_INDEX_AT + 4)), le32(VIDEO_LENGTH_AT),
            le32(AUDIO_LENGTH_AT))


def first_standard_indexes(path):
    """The code and entry count of each stream's first standard index, found through its super
    index (None where that points past the end of the file)."""
    found = []
    with open(path, "rb") as file:
        header = file.read(HEADER_BYTES)
        for super_index in (VIDEO_SUPER_INDEX_AT, AUDIO_SUPER_INDEX_AT):
            file.seek(struct.unpack_from("<Q", header, super_index + 24)[0])
            chunk = file.read(16)
            found.append((chunk[:4].decode("latin-1"), struct.unpack_from("<I", chunk, 12)[0])
                         if len(chunk) == 16 else None)
    return found


def test_a_full_disk_fails_with_the_message_and_keeps_a_partial_file_with_its_totals(wine, small_folder):
    assert fail_recording(wine, small_folder) == 1
    assert not (small_folder / "Fenn-record-70.avi").exists()
    partial = small_folder / "Fenn-record-70.avi.partial"
    assert partial.exists()
    # The header lies on the disk already: the completion's counts and lengths reach it even
    # though the disk is full. Each frame had the audio before it; the last span is not written
    # after a failure. ffprobe, which reads a file without indexes too, finds no more frames.
    segments, frames, samples = completed_header(partial)
    assert segments == (1, 1)
    assert frames > 0 and samples == (frames - 1) * SAMPLE_RATE // DEMO_RATE
    video, _ = probe(partial)
    assert video["codec_name"] == "rawvideo" and 0 < int(video["nb_read_frames"]) <= frames


def test_a_folder_that_cannot_be_written_fails_with_the_message_and_no_file(wine, small_folder):
    subprocess.run(["mount", "-o", "remount,ro", str(small_folder)], check=True)
    assert fail_recording(wine, small_folder) == 1
    assert [p.name for p in small_folder.iterdir()] == ["Fenn.exe"]


def crt_failure_folder(wine):
    """A folder with the test pattern build whose CRT chain fails as its FENN_CRT_FAILURE
    ("device N" or "memory N") says, after N frames."""
    folder = wine.folder_with_fenn()
    shutil.copy2(BUILD_DIR / "FennCrtFailure.exe", folder / "Fenn.exe")
    return folder


@pytest.mark.parametrize("crt_failure, start_options, caption", [
    # Wine's Direct3D set up without compute shaders, as a driver lacking them would be: the
    # device is made, and the first capture's CRT chain cannot make its shaders.
    (None, {"environment": {"WINE_D3D_CONFIG": "MaxShaderModelCS=0"}}, DIRECT3D_CAPTION),
    # No Direct3D 11 at all: the recording ends before its first frame.
    (None, {"dll_overrides": "d3d11="}, DIRECT3D_CAPTION),
    # The chain's buffers do not fit at the first capture.
    ("memory 0", {}, MEMORY_CAPTION),
], ids=["no compute shaders", "no Direct3D 11", "no memory for the CRT chain"])
def test_a_graphics_failure_before_the_first_frame_says_what_failed_and_leaves_no_file(wine, crt_failure, start_options,
                                                                                        caption):
    if crt_failure:
        folder = crt_failure_folder(wine)
        start_options = {"environment": {"FENN_CRT_FAILURE": crt_failure}}
    else:
        folder = wine.folder_with_fenn(test_pattern=True)
    # The failure's own message, as playback shows it; no recording's message follows, as there
    # is no file to speak of.
    assert fail_recording(wine, folder, caption=caption, **start_options) == 1
    assert [p.name for p in folder.iterdir()] == ["Fenn.exe"]


def test_a_device_lost_after_frames_were_written_leaves_the_partial_file_completed(wine):
    """The device fails at the capture of frame 36."""
    folder = crt_failure_folder(wine)
    assert fail_recording(wine, folder, environment={"FENN_CRT_FAILURE": "device 35"}) == 1
    partial = folder / "Fenn-record-70.avi.partial"
    assert sorted(p.name for p in folder.iterdir()) == ["Fenn-record-70.avi.partial", "Fenn.exe"]
    frames = 35
    assert completed_header(partial) == ((1, 1), frames, (frames - 1) * SAMPLE_RATE // DEMO_RATE)
    assert first_standard_indexes(partial) == [("ix00", frames), ("ix01", frames - 1)]
    video, _ = probe(partial)
    assert int(video["nb_read_frames"]) == frames
    assert len(audio_samples(partial)) // 4 == (frames - 1) * SAMPLE_RATE // DEMO_RATE
