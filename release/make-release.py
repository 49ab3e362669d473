#!/usr/bin/env python3
"""make-release.py VERSION FENN_EXE OUTPUT_ZIP -- packs the Windows release.

The zip holds one folder, Fenn-VERSION, with Fenn.exe, README.txt (this folder's, with the version
filled in) and LICENSES/, the licences of what Fenn.exe carries: the VGA console font its
text-mode letters come from, the DejaVu fonts its lettering is drawn with, and the MinGW-w64 and
GCC runtimes linked into it. The licence texts are the Debian packages' own, from the machine
that builds (the same packages the build checks and links).

The same inputs give the same bytes: entries in a fixed order, every entry dated 1980-01-01 with
the same attributes, text with Windows line ends.
"""
import gzip
import sys
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
DOC = Path("/usr/share/doc")
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)


def vga_font_licence():
    """The console fonts' licence file covers many fonts: keep its preamble and the section of
    u_vga16.bdf, the one the interlude's glyphs come from."""
    text = gzip.open(DOC / "console-setup-linux/copyright.fonts.gz", "rt", encoding="utf-8").read()
    preamble, _, rest = text.partition("\n== u_vga16.bdf\n")
    if not rest:
        sys.exit("make-release: no u_vga16.bdf section in the console fonts' licence file")
    section = rest.split("\n== ", 1)[0]
    return preamble.rstrip() + "\n\n== u_vga16.bdf\n" + section.rstrip() + "\n"


def read_text(path):
    return path.read_text(encoding="utf-8")


def windows_text(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.splitlines()[0])
    version, exe, output = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    folder = f"Fenn-{version}/"
    readme = read_text(HERE / "README.txt")
    if "@VERSION@" not in readme:
        sys.exit("make-release: README.txt has no @VERSION@ to fill in")
    entries = [
        ("Fenn.exe", exe.read_bytes()),
        ("README.txt", windows_text(readme.replace("@VERSION@", version))),
        ("LICENSES/DejaVu-fonts.txt", windows_text(read_text(DOC / "fonts-dejavu-core/copyright"))),
        ("LICENSES/VGA-console-font.txt", windows_text(vga_font_licence())),
        ("LICENSES/MinGW-w64-runtime.txt", windows_text(read_text(DOC / "mingw-w64-common/copyright"))),
        ("LICENSES/GCC-runtime.txt",
         windows_text(read_text(DOC / "gcc-mingw-w64-x86-64-posix-runtime/copyright"))),
    ]
    partial = output.with_name(output.name + ".partial")
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in sorted(entries):
            info = zipfile.ZipInfo(folder + name, date_time=ENTRY_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits from the building machine
            info.external_attr = 0
            archive.writestr(info, data, compresslevel=9)
    partial.replace(output)


if __name__ == "__main__":
    main()
