// contact_sheet.h -- pictures of handed-off frames, alone or laid out in a grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PresentedFrame;

// A picture in 24-bit RGB, top row first.
struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// The frame as the player would show it: indices through the frame's own colour table.
RgbPicture frameToRgb(const PresentedFrame& frame);

// Each pixel repeated scale times across and down.
RgbPicture magnify(const RgbPicture& picture, uint32_t scale);

bool writePicture(const std::string& path, const RgbPicture& picture);

// Cells of equal size, left to right and top to bottom, on a dark background.
class ContactSheet {
public:
    ContactSheet(uint32_t columns, uint32_t scale) : columns_(columns), scale_(scale) {}
    void add(const RgbPicture& picture);
    size_t size() const { return cells_.size(); }
    RgbPicture compose() const;

private:
    uint32_t columns_;
    uint32_t scale_;
    std::vector<RgbPicture> cells_;
};
