// preview_main.cpp -- fenn-preview: the production's scenes as PNG files, without Windows.
//
//   fenn-preview [options] SCENE...     writes DIR/SCENE.png, a contact sheet of the scene
//   fenn-preview --list                 names the scenes
// Options:
//   --out DIR         where the pictures go (default: the current folder)
//   --content FILE    the packed content block (default: the one this build made)
//   --every N         frames between contact-sheet cells (default: the scene's own)
//   --scale N         magnify each sheet cell N times (default 1)
//   --columns N       cells per sheet row (default 4)
//   --frame N         also write frame N of the scene as DIR/SCENE-N.png, magnified twice
//                     (repeatable)
//   --limit N         stop a scene after N frames
//   --reduce-flashing play with the player's "Reduce flashing" option on (gentler strobes)
#include "tools/preview/contact_sheet.h"
#include "tools/preview/offline_engine.h"
#include "tools/preview/preview_scenes.h"

#include "demo/frame/demo_control.h"
#include "demo/frame/vga_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string outDir = ".";
    std::string content = FENN_CONTENT_BLOCK_PATH;
    uint32_t every = 0;
    uint32_t scale = 1;
    uint32_t columns = 4;
    uint32_t limit = 0;
    std::set<uint32_t> frames;
    std::vector<std::string> scenes;
};

const PreviewScene* findScene(const std::string& name)
{
    for (uint32_t i = 0; i < previewSceneCount; ++i)
        if (name == previewScenes[i].name)
            return &previewScenes[i];
    return nullptr;
}

bool parseCount(const char* text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (!*text || *end || parsed == 0 || parsed > 1000000)
        return false;
    value = uint32_t(parsed);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: fenn-preview [--out DIR] [--content FILE] [--every N] [--scale N] "
                         "[--columns N] [--frame N]... [--limit N] [--reduce-flashing] SCENE... | --list\n");
    return 2;
}

bool previewScene(const PreviewScene& scene, const Options& options)
{
    const uint32_t every = options.every ? options.every : scene.sheetEvery;
    ContactSheet sheet(options.columns, options.scale);
    bool written = true;
    beginOfflineRun();
    setHandOffObserver([&](uint32_t frame) {
        if (frame % every == 0)
            sheet.add(frameToRgb(presentedFrame));
        if (options.frames.count(frame)) {
            const std::string path = options.outDir + "/" + scene.name + "-" + std::to_string(frame) + ".png";
            written = writePicture(path, magnify(frameToRgb(presentedFrame), 2)) && written;
        }
        if (options.limit && frame + 1 >= options.limit)
            endOfflineRun();
    });
    runOffline(scene.play);
    setHandOffObserver(nullptr);
    const std::string path = options.outDir + "/" + scene.name + ".png";
    written = sheet.size() > 0 && writePicture(path, sheet.compose()) && written;
    std::printf("%s: %u frames, %zu on the sheet, %s\n", scene.name, offlineFramesHandedOff(), sheet.size(),
                written ? path.c_str() : "NOT WRITTEN");
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        uint32_t value = 0;
        if (arg == "--list") {
            for (uint32_t s = 0; s < previewSceneCount; ++s)
                std::printf("%-12s %s\n", previewScenes[s].name, previewScenes[s].summary);
            return 0;
        } else if (arg == "--out" && hasValue) {
            options.outDir = argv[++i];
        } else if (arg == "--reduce-flashing") {
            setFlag(demoControl.reduceFlashing, 1);
        } else if (arg == "--content" && hasValue) {
            options.content = argv[++i];
        } else if ((arg == "--every" || arg == "--scale" || arg == "--columns" || arg == "--frame" ||
                    arg == "--limit") && hasValue) {
            if (!parseCount(argv[++i], value))
                return usage();
            if (arg == "--every") options.every = value;
            if (arg == "--scale") options.scale = value;
            if (arg == "--columns") options.columns = value;
            if (arg == "--frame") options.frames.insert(value);
            if (arg == "--limit") options.limit = value;
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else if (findScene(arg)) {
            options.scenes.push_back(arg);
        } else {
            std::fprintf(stderr, "fenn-preview: no scene named \"%s\" (--list names them)\n", arg.c_str());
            return 2;
        }
    }
    if (options.scenes.empty())
        return usage();

    std::string error;
    if (!loadOfflineContent(options.content, error)) {
        std::fprintf(stderr, "fenn-preview: %s\n", error.c_str());
        return 1;
    }
    bool ok = true;
    for (const std::string& name : options.scenes)
        ok = previewScene(*findScene(name), options) && ok;
    return ok ? 0 : 1;
}
