// The XM writer: packing, sizes and validation checked on small modules, and every stored
// field read back by libxmp, an independent XM loader.
#include "tools/songgen/xm_module.h"

#include <gtest/gtest.h>
#include <xmp.h>

namespace {

// Shared fixture: the other tests compare against its exact values, and the validation cases each
// spoil a copy of it, so it must stay valid and its numbers must change together with theirs.
// Cells are stored row by row, index = row * 2 + channel, so cells[3] is row 1 of the second
// channel and cells[6] is row 3 of the first.
XmModule smallModule() {
    XmModule module;
    module.name = "test";
    module.channelCount = 2;
    module.orders = {0, 0};
    XmPattern pattern;
    pattern.rowCount = 4;
    pattern.cells.resize(8);
    pattern.cells[0] = {49, 1, 0x30, 0, 0};   // C-4, volume 32
    pattern.cells[3] = {56, 2, 0, 0x0, 0x37}; // G-4 with arpeggio 0x37
    pattern.cells[6] = {xmKeyOff, 0, 0, 0, 0};
    module.patterns = {pattern};

    XmInstrument sixteen;
    sixteen.name = "sixteen";
    // XM stores samples as differences between frames, so the step from 32767 to -32768 is -65535,
    // which wraps to 1 in 16 bits. Reading these frames back exactly proves that the wrap undoes
    // itself.
    sixteen.sample.frames = {0, 32767, -32768, 1000, -1000, 12345, -7, 0};
    sixteen.sample.loop = XmLoop::forward;
    // The loop covers frames 2 to 5 and ends before frame 6, which leaves two frames after it in
    // the sample.
    sixteen.sample.loopStart = 2;
    sixteen.sample.loopLength = 4;
    sixteen.sample.relativeNote = 12;
    sixteen.sample.finetune = -5;
    sixteen.volumeEnvelope = {{{0, 0}, {10, 64}, {30, 20}}, 1};
    sixteen.fadeout = 700;

    XmInstrument eight;
    eight.name = "eight";
    eight.sample.eightBit = true;
    // Eight-bit samples keep their value in the high byte with a zero low byte, so the shift in
    // the read-back test loses nothing: -(5 << 8) is -1280 and comes back as -5.
    eight.sample.frames = {0, 127 << 8, -128 * 256, 5 << 8, -(5 << 8), 100 << 8};
    eight.sample.panning = 40;
    module.instruments = {sixteen, eight};
    return module;
}

// Owns one libxmp context and the module loaded into it. The info it hands out points into that
// context, so the object must outlive every reference taken from it, and it must not be copied,
// because each destructor frees the context.
struct LoadedModule {
    xmp_context context = xmp_create_context();
    xmp_module_info info{};
    bool loaded = false;
    explicit LoadedModule(std::vector<uint8_t> bytes) {
        loaded = xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0;
        if (loaded) xmp_get_module_info(context, &info);
    }
    ~LoadedModule() {
        // The module goes before its context, and only after a successful load; the context is
        // freed either way.
        if (loaded) xmp_release_module(context);
        xmp_free_context(context);
    }
};

TEST(XmModuleWriter, SizeMatchesTheBytesWritten) {
    const XmModule module = smallModule();
    ASSERT_TRUE(xmModuleIsValid(module));
    const std::vector<uint8_t> bytes = xmWriteModule(module);
    // The first check only shows that the size function and the writer agree; the second pins both
    // to a count made by hand, 988 bytes.
    EXPECT_EQ(bytes.size(), xmModuleSize(module));
    // Header 336; pattern header 9 + 8 cells (a flag byte plus 3, 3 and 1 fields, five empty
    // cells of one byte); instruments 263 + 40 + 16 bytes and 263 + 40 + 6 bytes.
    EXPECT_EQ(bytes.size(), 336u + 9 + (4 + 4 + 2 + 5) + 303 + 16 + 303 + 6);
}

TEST(XmModuleWriter, PacksCellsAsFlagsAndPresentFieldsOnly) {
    XmModule module = smallModule();
    module.patterns[0].cells.assign(8, XmCell{});
    module.patterns[0].cells[1] = {49, 1, 0x40, 0x0C, 0x20}; // every field: stored raw, 5 bytes
    module.patterns[0].cells[2] = {0, 0, 0, 0x0, 0x47};      // parameter only: flag + 1 byte
    const std::vector<uint8_t> bytes = xmWriteModule(module);
    const size_t pattern = 336;
    // Bytes 7 and 8 of the pattern header hold the packed length, low byte first: six empty cells,
    // five raw bytes and two for the lone parameter make 13.
    EXPECT_EQ(bytes[pattern + 7] | (bytes[pattern + 8] << 8), 6 + 5 + 2);
    // A set top bit marks a flag byte. The full cell needs none, since its note, 49, is below
    // 0x80; 0x90 is that marker plus the bit for the parameter.
    const std::vector<uint8_t> expected = {0x80, 49, 1, 0x40, 0x0C, 0x20, 0x90, 0x47, 0x80, 0x80, 0x80, 0x80, 0x80};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + pattern + 9, bytes.begin() + pattern + 9 + expected.size()), expected);
}

TEST(XmModuleWriter, HeaderCarriesIdentityVersionAndCounts) {
    const std::vector<uint8_t> bytes = xmWriteModule(smallModule());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    EXPECT_EQ(bytes[58] | (bytes[59] << 8), 0x0104);
    EXPECT_EQ(bytes[64] | (bytes[65] << 8), 2); // orders
    EXPECT_EQ(bytes[68] | (bytes[69] << 8), 2); // channels
    EXPECT_EQ(bytes[72] | (bytes[73] << 8), 2); // instruments
}

TEST(XmModuleWriter, LibxmpReadsBackPatternsSamplesAndEnvelopes) {
    const XmModule module = smallModule();
    LoadedModule loaded(xmWriteModule(module));
    ASSERT_TRUE(loaded.loaded);
    const xmp_module& mod = *loaded.info.mod;
    EXPECT_EQ(mod.len, 2);
    EXPECT_EQ(mod.chn, 2);
    EXPECT_EQ(mod.ins, 2);
    ASSERT_GE(mod.pat, 1); // libxmp adds a blank pattern of its own after ours
    EXPECT_EQ(mod.xxp[0]->rows, 4);

    // libxmp keeps one track per channel: index[] picks the channel and event[] the row, so
    // cells[3] is found at index[1], event[1].
    const xmp_event& first = mod.xxt[mod.xxp[0]->index[0]]->event[0];
    const xmp_event& fifth = mod.xxt[mod.xxp[0]->index[1]]->event[1];
    const xmp_event& off = mod.xxt[mod.xxp[0]->index[0]]->event[3];
    // Only the interval is compared, 56 - 49 = 7, so the test does not depend on how libxmp
    // numbers its notes.
    EXPECT_EQ(fifth.note - first.note, 7);
    EXPECT_EQ(first.ins, 1);
    EXPECT_EQ(fifth.ins, 2);
    EXPECT_EQ(fifth.fxp, 0x37);
    EXPECT_EQ(off.note, XMP_KEY_OFF);

    for (int i = 0; i < 2; ++i) {
        const XmSample& written = module.instruments[i].sample;
        const xmp_sample& read = mod.xxs[mod.xxi[i].sub[0].sid];
        ASSERT_EQ(read.len, static_cast<int>(written.frames.size())) << "instrument " << i;
        EXPECT_EQ((read.flg & XMP_SAMPLE_16BIT) != 0, !written.eightBit);
        // libxmp overwrites the frames after a loop with copies of the loop start for its
        // interpolation; they are never played, so only the frames up to the loop end count.
        const int playedFrames = written.loop == XmLoop::none ? read.len : int(written.loopStart + written.loopLength);
        for (int frame = 0; frame < playedFrames; ++frame) {
            const int value = written.eightBit ? reinterpret_cast<const int8_t*>(read.data)[frame]
                                               : reinterpret_cast<const int16_t*>(read.data)[frame];
            EXPECT_EQ(value, written.eightBit ? written.frames[frame] >> 8 : written.frames[frame])
                << "instrument " << i << " frame " << frame;
        }
    }
    const xmp_sample& looped = mod.xxs[mod.xxi[0].sub[0].sid];
    EXPECT_EQ(looped.lps, 2);
    EXPECT_EQ(looped.lpe, 6);
    EXPECT_TRUE(looped.flg & XMP_SAMPLE_LOOP);
    EXPECT_EQ(mod.xxi[0].sub[0].xpo, 12);
    EXPECT_EQ(mod.xxi[0].sub[0].fin, -5);
    EXPECT_EQ(mod.xxi[0].rls, 2 * 700); // libxmp keeps FT2's fadeout doubled
    EXPECT_EQ(mod.xxi[1].sub[0].pan, 40);

    const xmp_envelope& envelope = mod.xxi[0].aei;
    ASSERT_EQ(envelope.npt, 3);
    EXPECT_TRUE(envelope.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(envelope.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(envelope.sus, 1);
    // The points lie flat as tick, value pairs, so the second point, (10, 64), is at data[2] and
    // data[3].
    const int expectedPoints[6] = {0, 0, 10, 64, 30, 20};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(envelope.data[i], expectedPoints[i]);
}

TEST(XmModuleWriter, ValidationRejectsOutOfRangeModules) {
    struct Case {
        const char* fault;
        void (*breakIt)(XmModule&);
    };
    // Several cases sit just past a limit: loop length 7 from frame 2 ends at 9 in a sample of 8
    // frames, tick 10 merely repeats the point before it, and sustain point 3 follows the last
    // index, 2.
    const Case cases[] = {
        {"order names a missing pattern", [](XmModule& m) { m.orders[1] = 3; }},
        {"no orders", [](XmModule& m) { m.orders.clear(); }},
        {"restart past the end", [](XmModule& m) { m.restartOrder = 2; }},
        {"pattern cell count", [](XmModule& m) { m.patterns[0].cells.pop_back(); }},
        {"note above key off", [](XmModule& m) { m.patterns[0].cells[0].note = 98; }},
        {"missing instrument", [](XmModule& m) { m.patterns[0].cells[0].instrument = 3; }},
        {"loop past the sample end", [](XmModule& m) { m.instruments[0].sample.loopLength = 7; }},
        {"loop without loop type", [](XmModule& m) { m.instruments[1].sample.loopLength = 2; }},
        {"envelope ticks not rising", [](XmModule& m) { m.instruments[0].volumeEnvelope.points[2].tick = 10; }},
        {"envelope value above 64", [](XmModule& m) { m.instruments[0].volumeEnvelope.points[1].value = 65; }},
        {"sustain point missing", [](XmModule& m) { m.instruments[0].volumeEnvelope.sustainPoint = 3; }},
        {"too many channels", [](XmModule& m) { m.channelCount = 33; }},
        {"sample volume above 64", [](XmModule& m) { m.instruments[0].sample.volume = 65; }},
    };
    // If the fixture itself were invalid, every case below would pass without testing its own
    // fault.
    ASSERT_TRUE(xmModuleIsValid(smallModule()));
    for (const Case& c : cases) {
        // A fresh module for each case keeps one fault from hiding the next.
        XmModule module = smallModule();
        c.breakIt(module);
        EXPECT_FALSE(xmModuleIsValid(module)) << c.fault;
    }
}

} // namespace
