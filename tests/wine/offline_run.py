"""The production's offline run, as the end-to-end tests compare Fenn.exe with it.

fenn-preview (built natively) plays the same timeline on a clock of 1/70 s per frame with the
real song, logs where each stage begins and writes any frame asked for as a PNG, magnified
twice."""

import re
import subprocess
from pathlib import Path

from harness import BUILD_DIR


def native_tools_dir():
    """Where the Windows build found the native tools it was made with."""
    cache = (BUILD_DIR / "CMakeCache.txt").read_text()
    found = re.search(r"^FENN_NATIVE_TOOLS_DIR:PATH=(.*)$", cache, re.MULTILINE)
    return Path(found.group(1)) if found else BUILD_DIR.parent / "native" / "tools"


def play_offline(folder, frames=()):
    """Plays the whole production off line, writing frame N as folder/production-N.png for each N
    in frames. Returns its length in frames and {stage: the frame it begins on}."""
    command = [str(native_tools_dir() / "preview" / "fenn-preview"), "--out", str(folder), "--every", "100000"]
    for frame in frames:
        command += ["--frame", str(frame)]
    result = subprocess.run(command + ["production"], capture_output=True, text=True, check=True, timeout=600)
    stages = {int(m.group(1)): int(m.group(2))
              for m in re.finditer(r"^stage\s+(\d+)\s+frame\s+(\d+)", result.stdout, re.MULTILINE)}
    assert sorted(stages) == list(range(1, 35)), result.stdout
    length = int(re.search(r"^production: (\d+) frames", result.stdout, re.MULTILINE).group(1))
    return length, stages


def frame_rgb(path, crop=None):
    """A picture (cropped to "WxH+X+Y" first, if asked) brought to the frame's 320 x 200 pixels by
    point sampling, as packed RGB rows, top first."""
    command = ["convert", str(path)]
    if crop:
        command += ["-crop", crop, "+repage"]
    return subprocess.run(command + ["-sample", "320x200!", "-depth", "8", "rgb:-"], capture_output=True,
                          check=True, timeout=30).stdout


def offline_frame(folder, frame):
    """Frame N of the offline run, as play_offline wrote it into folder, at 320 x 200."""
    return frame_rgb(folder / f"production-{frame}.png")
