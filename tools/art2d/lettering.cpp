// lettering.cpp -- FreeType rendering of whole words into a box, with area anti-aliasing.
#include "tools/art2d/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns a word into a grid of coverage values from 0 to 1, sized to fit a given box. letteringOpen
// has to succeed first: it accepts one FreeType release and three font files of known size and
// hash, and keeps library, faces and font bytes in file-level state until letteringClose.
// letterBox then runs layOut twice, once to measure and once at the final size, and averages the
// enlarged result down to the box. It changes the size set on a shared face, so calls must not
// overlap.
struct PinnedFont {
    const char* path;
    uint64_t size;
    uint64_t fnv1a; // of the whole file
};

// fonts-dejavu-core 2.37-6 (Debian 12).
constexpr PinnedFont pinnedFonts[3] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", 356668, 0xbebab54726bef844ull},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 708920, 0x1b3be1b9d0324063ull},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 759720, 0xadadfef763426946ull},
};
// The FreeType the art was made with: its rasteriser decides every edge pixel.
constexpr int pinnedFreeType[3] = {2, 12, 1};

// Canvas pixels per box pixel in each direction. layOut rounds glyphs to whole canvas pixels, so
// letters can be placed to an eighth of a box pixel.
constexpr uint32_t supersample = 8;

FT_Library library = nullptr;
FT_Face faces[3] = {};
// FreeType reads a memory face straight from the caller's buffer, so these bytes must stay in
// place until the face is closed.
std::vector<uint8_t> fontData[3];

bool readPinned(const PinnedFont& pinned, std::vector<uint8_t>& data, std::string& error)
{
    FILE* file = std::fopen(pinned.path, "rb");
    if (file == nullptr) {
        error = std::string("cannot open ") + pinned.path + " (install fonts-dejavu-core)";
        return false;
    }
    data.clear();
    uint8_t buffer[65536];
    size_t got;
    // A read error ends this loop just as the end of the file does; the shortened data then fails
    // the size test below.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t byte : data)
        hash = (hash ^ byte) * 0x100000001b3ull;
    if (data.size() != pinned.size || hash != pinned.fnv1a) {
        error = std::string(pinned.path) + " is not the font of fonts-dejavu-core 2.37-6 the art was made with";
        return false;
    }
    return true;
}

struct PlacedGlyph {
    int32_t left, top; // bitmap origin in canvas pixels, y down
    uint32_t width, rows;
    std::vector<uint8_t> pixels;
};

// The maxima lie one past the last inked pixel, so max minus min is the size. The inverted start
// values let the first glyph with pixels set all four bounds.
struct Ink {
    std::vector<PlacedGlyph> glyphs;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
};

// Lays out the text at the current size; pen advances by each glyph's advance, kerning and the
// tracking (in pixels).
Ink layOut(FT_Face face, const std::string& text, double trackingPixels)
{
    Ink ink;
    double pen = 0;
    FT_UInt previous = 0;
    // Each byte is looked up as one character code, so a multi-byte UTF-8 character would come out
    // as several glyphs.
    for (unsigned char c : text) {
        const FT_UInt glyphIndex = FT_Get_Char_Index(face, c);
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, glyphIndex, FT_KERNING_UNFITTED, &kerning);
            pen += kerning.x / 64.0;
        }
        // Without hinting the outlines scale evenly, so proportions measured at the reference size
        // hold at the final one.
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        PlacedGlyph placed;
        // Only the placement is rounded. The pen keeps its fraction, so rounding errors do not add
        // up along the word.
        placed.left = int32_t(std::lround(pen)) + slot->bitmap_left;
        placed.top = -slot->bitmap_top;
        placed.width = slot->bitmap.width;
        placed.rows = slot->bitmap.rows;
        // The next FT_Load_Glyph overwrites the slot, so the pixels are copied, dropping any row
        // padding that pitch includes.
        for (uint32_t y = 0; y < placed.rows; ++y)
            for (uint32_t x = 0; x < placed.width; ++x)
                placed.pixels.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        // A space has no bitmap: it moves the pen but must not stretch the bounds.
        if (placed.width > 0 && placed.rows > 0) {
            ink.minX = std::min(ink.minX, placed.left);
            ink.minY = std::min(ink.minY, placed.top);
            ink.maxX = std::max(ink.maxX, placed.left + int32_t(placed.width));
            ink.maxY = std::max(ink.maxY, placed.top + int32_t(placed.rows));
        }
        ink.glyphs.push_back(std::move(placed));
        pen += slot->advance.x / 64.0 + trackingPixels;
        previous = glyphIndex;
    }
    return ink;
}

} // namespace

bool letteringOpen(std::string& error)
{
    if (library != nullptr)
        return true;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    FT_Int major, minor, patch;
    FT_Library_Version(library, &major, &minor, &patch);
    if (major != pinnedFreeType[0] || minor != pinnedFreeType[1] || patch != pinnedFreeType[2]) {
        error = "FreeType " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) +
                " is not 2.12.1, which rasterised the art";
        letteringClose();
        return false;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        if (!readPinned(pinnedFonts[i], fontData[i], error) ||
            FT_New_Memory_Face(library, fontData[i].data(), FT_Long(fontData[i].size()), 0, &faces[i]) != 0) {
            // readPinned has already written its own message. The caller's string must arrive
            // empty, or a face failure would leave the old text in it.
            if (error.empty())
                error = std::string("FreeType cannot read ") + pinnedFonts[i].path;
            letteringClose();
            return false;
        }
    }
    return true;
}

void letteringClose()
{
    // Faces go before the library, because FT_Done_FreeType frees any that remain. Nulling the
    // pointers allows a repeated close, a close after a partial open, and a later reopen.
    for (FT_Face& face : faces) {
        if (face != nullptr)
            FT_Done_Face(face);
        face = nullptr;
    }
    if (library != nullptr)
        FT_Done_FreeType(library);
    library = nullptr;
}

Coverage letterBox(LetteringFont font, const std::string& text, uint32_t width, uint32_t height, float margin,
                   float maxTrackingEm, Align align)
{
    FT_Face face = faces[uint32_t(font)];
    Coverage coverage{width, height, std::vector<float>(size_t(width) * height, 0.0f)};
    if (face == nullptr || text.empty())
        return coverage;

    // Measure at a reference size, choose the tracking that brings the word nearest the box's
    // shape, then the size at which it fits.
    constexpr double reference = 1000;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(reference * 64), 72, 72);
    const Ink measured = layOut(face, text, 0);
    const double inkWidth = measured.maxX - measured.minX, inkHeight = measured.maxY - measured.minY;
    const double boxWidth = width - 2 * margin, boxHeight = height - 2 * margin;
    double tracking = 0;
    if (text.size() > 1) {
        // The extra width that would give the ink the box's shape, shared among the gaps, in ems.
        // For 8 letters with ink 4000 by 800 and a usable box of 183 by 28, this is (5229 - 4000)
        // / 7 / 1000 = 0.176, which a limit of 0.04 cuts to 0.04.
        tracking = (boxWidth / boxHeight * inkHeight - inkWidth) / double(text.size() - 1) / reference;
        tracking = std::clamp(tracking, 0.0, double(maxTrackingEm));
    }
    const double trackedWidth = inkWidth + tracking * reference * double(text.size() - 1);
    // The tighter direction decides. In that example the tracked width is 4280, so the scale is
    // min(0.0428, 0.035) = 0.035 and the canvas size 280 pixels per em.
    const double scale = std::min(boxWidth / trackedWidth, boxHeight / inkHeight);
    const double size = reference * scale * supersample;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64), 72, 72);
    const Ink ink = layOut(face, text, tracking * size);

    const int32_t canvasWidth = int32_t(width * supersample), canvasHeight = int32_t(height * supersample);
    const int32_t inkW = ink.maxX - ink.minX, inkH = ink.maxY - ink.minY;
    // Subtracting the ink's own bounds aligns visible edges rather than pen positions.
    int32_t originX = (canvasWidth - inkW) / 2 - ink.minX;
    if (align == Align::left)
        originX = int32_t(std::lround(margin * supersample)) - ink.minX;
    else if (align == Align::right)
        originX = canvasWidth - int32_t(std::lround(margin * supersample)) - ink.maxX;
    const int32_t originY = (canvasHeight - inkH) / 2 - ink.minY;

    std::vector<uint32_t> canvas(size_t(canvasWidth) * canvasHeight, 0);
    for (const PlacedGlyph& glyph : ink.glyphs)
        for (uint32_t y = 0; y < glyph.rows; ++y)
            for (uint32_t x = 0; x < glyph.width; ++x) {
                const int32_t cx = originX + glyph.left + int32_t(x), cy = originY + glyph.top + int32_t(y);
                if (cx < 0 || cy < 0 || cx >= canvasWidth || cy >= canvasHeight)
                    continue;
                uint32_t& value = canvas[size_t(cy) * canvasWidth + cx];
                // Neighbouring glyphs can share a canvas pixel; the cap keeps final coverage from
                // exceeding 1.
                value = std::min<uint32_t>(255, value + glyph.pixels[y * glyph.width + x]);
            }
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sum = 0;
            for (uint32_t sy = 0; sy < supersample; ++sy)
                for (uint32_t sx = 0; sx < supersample; ++sx)
                    sum += canvas[size_t(y * supersample + sy) * canvasWidth + x * supersample + sx];
            // Averages an 8 by 8 block: 32 full pixels out of 64 give 8160 / 16320 = 0.5.
            coverage.values[size_t(y) * width + x] = float(sum) / float(255 * supersample * supersample);
        }
    return coverage;
}
