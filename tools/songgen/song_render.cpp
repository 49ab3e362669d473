// song_render.cpp -- libxmp rendering of a module (see song_render.h).
#include "tools/songgen/song_render.h"

#include <xmp.h>

namespace {

constexpr int stereoSeparationPercent = 80;

} // namespace

// Loads, starts, plays and tears down in the order libxmp requires, with each failure exit
// releasing just what was set up by then. The result is cleared first, so a failed call leaves no
// earlier render behind.
bool songRenderWithXmp(const std::vector<uint8_t>& module, int frameRate, SongRender& render, std::string& error) {
    render = SongRender{};
    xmp_context context = xmp_create_context();
    if (!context) {
        error = "libxmp could not create a context";
        return false;
    }
    // libxmp's loader takes a non-const pointer but does not write through it.
    if (xmp_load_module_from_memory(context, const_cast<uint8_t*>(module.data()), static_cast<long>(module.size())) != 0) {
        error = "libxmp refused the module";
        xmp_free_context(context);
        return false;
    }
    // Format 0 means signed 16-bit stereo, which the sample cast and frame count below rely on.
    if (xmp_start_player(context, frameRate, 0) != 0) {
        error = "libxmp could not start the player";
        xmp_release_module(context);
        xmp_free_context(context);
        return false;
    }
    // libxmp accepts these two settings only once the player has started.
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_MIX, stereoSeparationPercent);

    xmp_module_info info;
    xmp_get_module_info(context, &info);
    render.formatName = info.mod->type;
    render.orderCount = info.mod->len;
    render.durationMs = info.seq_data[0].duration;
    for (int i = 0; i < info.mod->pat; ++i) render.patternRowCounts.push_back(info.mod->xxp[i]->rows);
    for (int i = 0; i < info.mod->len; ++i) render.orderPatterns.push_back(info.mod->xxo[i]);

    xmp_frame_info frame;
    uint64_t framesSoFar = 0;
    while (xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &frame);
        // Tested before the buffer is copied, so the repeated opening stays out of the PCM.
        if (frame.loop_count > 0) break;
        // One libxmp frame is a tick, so at speed 6 six of them share a row; only the first
        // records its start.
        if (render.rows.empty() || render.rows.back().order != frame.pos || render.rows.back().row != frame.row) {
            render.rows.push_back({frame.pos, frame.row, framesSoFar});
        }
        const auto* samples = static_cast<const int16_t*>(frame.buffer);
        const size_t count = static_cast<size_t>(frame.buffer_size) / sizeof(int16_t);
        render.pcm.insert(render.pcm.end(), samples, samples + count);
        // Two samples make one stereo frame: 4,000 bytes are 2,000 samples, or 1,000 frames.
        framesSoFar += count / 2;
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return true;
}
