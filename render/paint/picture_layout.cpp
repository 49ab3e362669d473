// picture_layout.cpp -- size and position of the picture in the client area.
#include "render/paint/picture_layout.h"

// Takes the size from the zoom factors or from the target's shape, then centres it by halving the
// space left over on each axis.
PictureRect layoutPicture(uint32_t targetWidth, uint32_t targetHeight, uint32_t sourceWidth,
                          uint32_t sourceRows, const PictureOptions& options)
{
    uint32_t width, height;
    if (options.integerZoom) {
        width = sourceWidth * options.zoomX;
        height = options.aspect4x3 ? (sourceWidth * 3 / 4) * options.zoomY : sourceRows * options.zoomY;
    } else if (!options.aspect4x3) {
        width = targetWidth;
        height = targetHeight;
    } else {
        width = targetWidth;
        height = targetWidth * 3 / 4;
        // On an 800 x 500 target the width asks for 600 rows, so the height becomes 500, the width
        // 666, and x is then 67.
        if (height > targetHeight) {
            height = targetHeight;
            width = targetHeight * 4 / 3;
        }
    }
    PictureRect rect;
    rect.width = int32_t(width);
    rect.height = int32_t(height);
    rect.x = (int32_t(targetWidth) - rect.width) / 2;
    rect.y = (int32_t(targetHeight) - rect.height) / 2;
    return rect;
}
