"""Fenn.exe's manifest and version resources, read back out of the executable's resource section."""

import re
import struct
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import FENN_EXE

RT_VERSION = 16
RT_MANIFEST = 24
PROJECT_VERSION = re.search(r"^project\(Fenn VERSION (\d+\.\d+\.\d+) ",
                            (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text(), re.M).group(1)
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def resources(path):
    """{(type, name): bytes} of every resource of a PE file (first language of each)."""
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    assert struct.unpack_from("<H", data, optional)[0] == 0x20B, "a 64-bit image"
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)  # data directory 2
    table = optional + optional_size
    for i in range(sections):
        virtual_size, virtual_address, _, raw_pointer = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        if virtual_address <= rsrc_rva < virtual_address + max(virtual_size, 1):
            base = raw_pointer + rsrc_rva - virtual_address
            break
    else:
        raise AssertionError("no resource section")

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield key, target

    found = {}
    for type_id, type_target in entries(0):
        for name_id, name_target in entries(type_target & 0x7FFFFFFF):
            _, language_target = next(entries(name_target & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + language_target)
            found[(type_id, name_id)] = data[base + rva - rsrc_rva:base + rva - rsrc_rva + size]
    return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO block, as {key: value}."""
    text = block.decode("utf-16-le", errors="replace")
    strings = {}
    for key in ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "OriginalFilename",
                "ProductName", "ProductVersion"):
        at = text.find(key + "\0")
        if at >= 0:
            value_start = at + len(key) + 1
            while text[value_start] == "\0":  # padding to a 32-bit boundary
                value_start += 1
            strings[key] = text[value_start:text.index("\0", value_start)]
    return strings


def test_the_manifest_asks_for_per_monitor_dpi_awareness_common_controls_6_and_windows_10():
    manifest = resources(FENN_EXE).get((RT_MANIFEST, 1))
    assert manifest, "a process manifest (resource 1)"
    root = ElementTree.fromstring(manifest)
    names = {element.tag.split("}")[1]: element for element in root.iter()}
    assert names["dpiAwareness"].text.replace(" ", "").split(",")[0] == "PerMonitorV2"
    assert names["dpiAware"].text.strip() == "true/pm", "per monitor on Windows 8.1 too"
    controls = [element for element in root.iter() if element.get("name") == "Microsoft.Windows.Common-Controls"]
    assert controls and controls[0].get("version") == "6.0.0.0"
    assert WINDOWS_10 in {element.get("Id") for element in root.iter() if element.tag.endswith("supportedOS")}
    identity = root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
    assert identity.get("version") == PROJECT_VERSION + ".0"


def test_the_version_resource_names_the_product_and_the_project_version():
    block = resources(FENN_EXE).get((RT_VERSION, 1))
    assert block, "a version resource (VS_VERSION_INFO)"
    fixed = block.find(struct.pack("<I", 0xFEEF04BD))
    assert fixed > 0, "VS_FIXEDFILEINFO"
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, fixed + 8)
    major, minor, patch = (int(part) for part in PROJECT_VERSION.split("."))
    assert (file_ms, file_ls) == (major << 16 | minor, patch << 16)
    assert (product_ms, product_ls) == (file_ms, file_ls)
    strings = version_strings(block)
    assert strings["ProductName"] == "Fenn"
    assert strings["FileDescription"] == "Carbon Lantern player"
    assert strings["FileVersion"] == strings["ProductVersion"] == PROJECT_VERSION
    assert strings["OriginalFilename"] == "Fenn.exe"
    assert "nIMB" in strings["LegalCopyright"]
