// contact_sheet.cpp -- frame colours, magnification and the grid.
#include "tools/preview/contact_sheet.h"

#include "demo/frame/vga_frame.h"
#include "record/png/png_writer.h"

#include <algorithm>

namespace {

// Turns indexed frames into packed RGB pictures and lays them out on one sheet. frameToRgb
// resolves each pixel through the frame's colour table, and ContactSheet::add stores the result
// already magnified, so compose only measures and copies. Pictures have no row padding: pixel (x,
// y) starts at byte (y * width + x) * 3, and the copying code here relies on that.
constexpr uint32_t kGap = 4;             // pixels between cells and around the sheet
constexpr uint8_t kBackground[3] = {24, 24, 28};

} // namespace

RgbPicture frameToRgb(const PresentedFrame& frame)
{
    RgbPicture picture;
    picture.width = kVgaWidth;
    picture.height = frame.lineCount;
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    const uint8_t* colours = frame.bitmapInfo + kBitmapHeaderBytes; // blue, green, red, 0
    // Table entries are four bytes with blue first, so index 5 reads bytes 20 to 22 and stores
    // them in reverse order.
    for (size_t i = 0; i < size_t(picture.width) * picture.height; ++i) {
        const uint8_t* colour = colours + frame.pixels[i] * 4;
        picture.rgb[i * 3 + 0] = colour[2];
        picture.rgb[i * 3 + 1] = colour[1];
        picture.rgb[i * 3 + 2] = colour[0];
    }
    return picture;
}

RgbPicture magnify(const RgbPicture& picture, uint32_t scale)
{
    if (scale <= 1)
        return picture;
    RgbPicture large;
    large.width = picture.width * scale;
    large.height = picture.height * scale;
    large.rgb.resize(size_t(large.width) * large.height * 3);
    // Integer division maps each target pixel back to its source: at scale 2, columns 6 and 7 both
    // read source column 3.
    for (uint32_t y = 0; y < large.height; ++y)
        for (uint32_t x = 0; x < large.width; ++x)
            std::copy_n(picture.rgb.data() + (size_t(y / scale) * picture.width + x / scale) * 3, 3,
                        large.rgb.data() + (size_t(y) * large.width + x) * 3);
    return large;
}

bool writePicture(const std::string& path, const RgbPicture& picture)
{
    return writePng(path, picture.width, picture.height, picture.rgb);
}

void ContactSheet::add(const RgbPicture& picture)
{
    cells_.push_back(magnify(picture, scale_));
}

RgbPicture ContactSheet::compose() const
{
    RgbPicture sheet;
    if (cells_.empty())
        return sheet;
    uint32_t cellWidth = 0, cellHeight = 0;
    for (const RgbPicture& cell : cells_) {
        cellWidth = std::max(cellWidth, cell.width);
        cellHeight = std::max(cellHeight, cell.height);
    }
    // A short sheet shrinks to its cells, while a partial last row still counts: 5 cells in 4
    // columns give (5 + 3) / 4 = 2 rows.
    const uint32_t columns = std::min<uint32_t>(columns_, uint32_t(cells_.size()));
    const uint32_t rows = uint32_t((cells_.size() + columns - 1) / columns);
    sheet.width = kGap + columns * (cellWidth + kGap);
    sheet.height = kGap + rows * (cellHeight + kGap);
    sheet.rgb.resize(size_t(sheet.width) * sheet.height * 3);
    for (size_t i = 0; i < sheet.rgb.size(); ++i)
        sheet.rgb[i] = kBackground[i % 3];
    for (size_t n = 0; n < cells_.size(); ++n) {
        const RgbPicture& cell = cells_[n];
        const uint32_t left = kGap + uint32_t(n % columns) * (cellWidth + kGap);
        const uint32_t top = kGap + uint32_t(n / columns) * (cellHeight + kGap);
        // Copies row by row because the sheet is wider than the cell; a cell smaller than the
        // largest sits top left in its slot, with background around it.
        for (uint32_t y = 0; y < cell.height; ++y)
            std::copy_n(cell.rgb.data() + size_t(y) * cell.width * 3, cell.width * 3,
                        sheet.rgb.data() + (size_t(top + y) * sheet.width + left) * 3);
    }
    return sheet;
}
