"""Fenn.exe /record under Wine: the file, its frames and sound, its name, determinism, Escape and
the failures of a full disk and a folder that cannot be written."""

import json
import subprocess
import time

import pytest

from harness import MAIN_CAPTION

# The built-in pattern plays five seconds of demo time: 350 demo frames.
PRODUCTION_DEMO_FRAMES = 350
RECORD_CAPTION = "Fenn recording"


def record(wine, folder, fps, width, height, timeout=300):
    process = wine.start(folder / "Fenn.exe", "/record", str(fps), str(width), str(height))
    return process, process.wait(timeout)


def probe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-of", "json", str(path)],
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)["streams"]


def audio_samples(path):
    result = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:a", "-f", "s16le", "-"],
                            capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return result.stdout


def expected_frames(fps):
    production = (PRODUCTION_DEMO_FRAMES * fps + 69) // 70  # output frames whose time lies in the run
    return production + fps * 5                             # and five seconds of the interlude


def check_recording(path, fps, width, height):
    video, audio = probe(path)
    assert (video["codec_type"], video["codec_name"]) == ("video", "rawvideo")
    assert (video["width"], video["height"], video["r_frame_rate"]) == (width, height, f"{fps}/1")
    assert int(video["nb_read_frames"]) == expected_frames(fps)
    assert (audio["codec_name"], audio["sample_rate"], audio["channels"]) == ("pcm_s16le", "44100", 2)
    samples = audio_samples(path)
    assert len(samples) // 4 == expected_frames(fps) * 44100 // fps  # the audio ends with the last frame
    return samples


def test_a_recording_holds_the_run_and_the_tail_and_the_same_recording_again_is_identical(wine):
    folder = wine.folder_with_fenn()
    _, code = record(wine, folder, 70, 64, 48)
    assert code == 0
    first = folder / "Fenn-record-70.avi"
    assert first.exists() and not (folder / "Fenn-record-70.avi.partial").exists()
    samples = check_recording(first, 70, 64, 48)
    assert samples.count(0) < len(samples), "the song is in the recording"

    # The name is taken now: the next recording gets the first numbered one, and, the clock
    # being a sample counter, the very same bytes, CRT chain and all.
    _, code = record(wine, folder, 70, 64, 48)
    assert code == 0
    second = folder / "Fenn-record-70-001.avi"
    assert second.exists()
    assert second.read_bytes() == first.read_bytes()


def test_sixty_frames_a_second_pass_over_one_demo_frame_in_seven(wine):
    folder = wine.folder_with_fenn()
    # What an earlier failed recording left is kept: its name is taken too.
    left_over = folder / "Fenn-record-60.avi.partial"
    left_over.write_bytes(b"kept")
    _, code = record(wine, folder, 60, 64, 48)
    assert code == 0
    check_recording(folder / "Fenn-record-60-001.avi", 60, 64, 48)
    assert left_over.read_bytes() == b"kept"
    assert not (folder / "Fenn-record-60.avi").exists()


def test_with_music_off_and_140_frames_a_second_the_sound_is_silence_and_each_demo_frame_twice(wine):
    folder = wine.folder_with_fenn()
    (folder / "Fenn.ini").write_text("[CRT]\r\nMusic=0\r\n")
    _, code = record(wine, folder, 140, 32, 24)
    assert code == 0
    samples = check_recording(folder / "Fenn-record-140.avi", 140, 32, 24)
    assert samples.count(0) == len(samples)


def test_escape_ends_the_recording_early_with_a_complete_file(wine):
    folder = wine.folder_with_fenn()
    process = wine.start(folder / "Fenn.exe", "/record", "70", "320", "240")
    window = wine.find_window(MAIN_CAPTION, process=process)
    partial = folder / "Fenn-record-70.avi.partial"
    deadline = time.monotonic() + 60
    while not (partial.exists() and partial.stat().st_size > 4_000_000) and time.monotonic() < deadline:
        time.sleep(0.1)
    wine.key(window, "Escape")
    assert process.wait(60) == 0
    final = folder / "Fenn-record-70.avi"
    assert final.exists() and not partial.exists()
    video, _ = probe(final)
    frames = int(video["nb_read_frames"])
    assert 10 < frames < expected_frames(70)
    assert len(audio_samples(final)) // 4 == frames * 44100 // 70


@pytest.fixture
def small_folder(wine):
    """A folder on a tmpfs of its own, with room for Fenn.exe and a little more."""
    folder = wine.folder_with_fenn()
    mount = folder / "small"
    mount.mkdir()
    size = (folder / "Fenn.exe").stat().st_size + 600 * 1024
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", str(mount)], check=True)
    (mount / "Fenn.exe").write_bytes((folder / "Fenn.exe").read_bytes())
    yield mount
    subprocess.run(["umount", str(mount)], check=False)


def fail_recording(wine, folder):
    process = wine.start(folder / "Fenn.exe", "/record", "70", "64", "48")
    box = wine.find_window(RECORD_CAPTION, timeout=120, process=process)
    wine.xdotool("windowfocus", "--sync", box)
    wine.xdotool("key", "--window", box, "Return")
    return process.wait(30)


def test_a_full_disk_fails_with_the_message_and_keeps_a_readable_partial_file(wine, small_folder):
    assert fail_recording(wine, small_folder) == 1
    assert not (small_folder / "Fenn-record-70.avi").exists()
    partial = small_folder / "Fenn-record-70.avi.partial"
    assert partial.exists()
    video, _ = probe(partial)  # ffprobe still opens it
    assert video["codec_name"] == "rawvideo" and int(video["nb_read_frames"]) > 0


def test_a_folder_that_cannot_be_written_fails_with_the_message_and_no_file(wine, small_folder):
    subprocess.run(["mount", "-o", "remount,ro", str(small_folder)], check=True)
    assert fail_recording(wine, small_folder) == 1
    assert [p.name for p in small_folder.iterdir()] == ["Fenn.exe"]
