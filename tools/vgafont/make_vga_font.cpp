// make_vga_font.cpp -- the 8 x 16 text-mode glyphs of the interlude, in code page 437 order.
//
// Reads gzip-compressed PSF version 1 console fonts with Unicode tables and writes the 256
// glyphs of code page 437 (16 bytes each, bit 7 the leftmost pixel) as a C++ initializer list.
// Each glyph comes from the first font that has its character: no single Debian VGA font has
// all 256 (FullGreek-VGA16 lacks four accented letters, Uni2-VGA16 the block elements).
//
// The fonts are Debian's FullGreek-VGA16 and Uni2-VGA16 from the console-setup-linux package
// (/usr/share/consolefonts/), both made by console-setup from u_vga16.bdf, Copyright (C) 2000,
// 2001 Dmitry Bolkhovityanov, under a permissive MIT-style licence (see
// /usr/share/doc/console-setup-linux/copyright.fonts.gz). Only their glyph bitmaps are used.
//
// Usage: make_vga_font OUTPUT.inc FONT.psf.gz [MORE.psf.gz ...]
// Exits with 1 and a message when a font cannot be read or a glyph of code page 437 is in none.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kGlyphCount = 256;
constexpr uint32_t kGlyphRows = 16;

// The Unicode character each byte of code page 437 shows. Byte 0 is an empty cell.
constexpr uint16_t kCodePage437[kGlyphCount] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Console fonts draw the two pointers of bytes 0x10 and 0x11 as the "black right/left-pointing
// triangle" characters rather than the "pointer" ones of the code page's own table.
constexpr uint16_t kAlternatives[][2] = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

constexpr uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr uint8_t kPsf1Has512 = 0x01, kPsf1HasTable = 0x02;
constexpr uint16_t kTableSequenceStart = 0xFFFE, kTableGlyphEnd = 0xFFFF;
constexpr size_t kLargestFont = 1 << 20; // far above any console font; bounds a damaged file

// One font: its glyph rows and, for each Unicode character, the glyph showing it (or -1).
struct ConsoleFont {
    std::vector<uint8_t> bytes;
    std::vector<int32_t> glyphOf = std::vector<int32_t>(0x10000, -1);

    const uint8_t* glyph(uint16_t code) const
    {
        if (glyphOf[code] >= 0)
            return bytes.data() + 4 + size_t(glyphOf[code]) * kGlyphRows;
        for (const auto& alternative : kAlternatives)
            if (alternative[0] == code && glyphOf[alternative[1]] >= 0)
                return bytes.data() + 4 + size_t(glyphOf[alternative[1]]) * kGlyphRows;
        return nullptr;
    }
};

bool readGzipFile(const char* path, std::vector<uint8_t>& bytes)
{
    gzFile file = gzopen(path, "rb");
    if (!file)
        return false;
    bytes.resize(kLargestFont);
    const int length = gzread(file, bytes.data(), unsigned(bytes.size()));
    gzclose(file);
    if (length <= 0)
        return false;
    bytes.resize(size_t(length));
    return true;
}

int fail(const char* text, const char* name, unsigned value = 0)
{
    std::fprintf(stderr, "make_vga_font: %s: ", name);
    std::fprintf(stderr, text, value);
    std::fprintf(stderr, "\n");
    return 1;
}

// Reads a PSF version 1 font with 16-row glyphs and its Unicode table; 0 on success.
int loadConsoleFont(const char* path, ConsoleFont& font)
{
    std::vector<uint8_t>& bytes = font.bytes;
    if (!readGzipFile(path, bytes))
        return fail("cannot read the font", path);
    if (bytes.size() < 4 || bytes[0] != kPsf1Magic0 || bytes[1] != kPsf1Magic1)
        return fail("not a PSF version 1 font", path);
    const uint8_t mode = bytes[2];
    const uint32_t glyphCount = (mode & kPsf1Has512) ? 512 : 256;
    if (bytes[3] != kGlyphRows)
        return fail("glyphs are %u rows high, not 16", path, bytes[3]);
    if (!(mode & kPsf1HasTable))
        return fail("the font has no Unicode table", path);
    size_t at = 4 + size_t(glyphCount) * kGlyphRows;
    if (bytes.size() < at)
        return fail("the font is cut short", path);

    // The first entry naming a character wins. Sequences (with combining characters) follow a
    // glyph's single characters and are skipped up to the end of its entry.
    for (uint32_t glyph = 0; glyph < glyphCount; ++glyph) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > bytes.size())
                return fail("the Unicode table is cut short at glyph %u", path, glyph);
            const uint16_t code = uint16_t(bytes[at] | bytes[at + 1] << 8);
            at += 2;
            if (code == kTableGlyphEnd)
                break;
            if (code == kTableSequenceStart)
                inSequence = true;
            else if (!inSequence && font.glyphOf[code] < 0)
                font.glyphOf[code] = int32_t(glyph);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage: make_vga_font OUTPUT.inc FONT.psf.gz [MORE.psf.gz ...]", "arguments");
    std::vector<ConsoleFont> fonts(size_t(argc - 2));
    for (size_t i = 0; i < fonts.size(); ++i)
        if (loadConsoleFont(argv[2 + i], fonts[i]) != 0)
            return 1;

    static const uint8_t emptyCell[kGlyphRows] = {};
    const uint8_t* glyphs[kGlyphCount] = {emptyCell}; // byte 0 shows an empty cell
    for (uint32_t code = 1; code < kGlyphCount; ++code) {
        for (const ConsoleFont& font : fonts)
            if (!glyphs[code])
                glyphs[code] = font.glyph(kCodePage437[code]);
        if (!glyphs[code])
            return fail("no font has a glyph for code page 437 byte %u", "fonts", code);
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return fail("cannot write the output", argv[1]);
    std::fprintf(out, "// Made by make_vga_font: 256 glyphs of 16 rows in code page 437 order.\n");
    for (uint32_t code = 0; code < kGlyphCount; ++code)
        for (uint32_t row = 0; row < kGlyphRows; ++row)
            std::fprintf(out, "0x%02X,%s", unsigned(glyphs[code][row]), row + 1 == kGlyphRows ? "\n" : " ");
    return std::fclose(out) == 0 ? 0 : fail("cannot write the output", argv[1]);
}
