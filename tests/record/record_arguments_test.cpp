// record_arguments_test.cpp -- /record FPS WIDTH HEIGHT and its bounded numbers.
#include "record/recorder/record_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs tables of inputs through the bounded number parser and then through the parser for the
// whole argument list. Both are held to one contract: a refused input returns false and leaves the
// caller's output as it was, which is detected by putting a marker value there beforehand. Failure
// messages carry the input text, so a broken row can be found.
TEST(BoundedNumber, AcceptsDigitsWithinOneToTheBound)
{
    struct Case { const char* text; uint32_t bound; bool accepted; uint32_t value; };
    const Case cases[] = {
        {"70", 240, true, 70},
        {"070", 240, true, 70},
        {"240", 240, true, 240},
        {"241", 240, false, 0},
        {"0", 240, false, 0},
        {"000", 240, false, 0},
        {"", 240, false, 0},
        {"+70", 240, false, 0},
        {"-70", 240, false, 0},
        {" 70", 240, false, 0},
        {"70 ", 240, false, 0},
        {"7O", 240, false, 0},
        {"8192", 8192, true, 8192},
        {"8193", 8192, false, 0},
        {"00000000000000000000008192", 8192, true, 8192},
        {"4294967295", 8192, false, 0},
        {"99999999999999999999", 4294967295u, false, 0}, // no prefix may wrap 32 bits
        {"4294967295", 4294967295u, true, 4294967295u},
    };
    for (const Case& c : cases) {
        // No row expects 5555, so it survives only if the parser wrote nothing: "241" against the
        // bound 240 must return false and leave 5555 here.
        uint32_t value = 5555;
        EXPECT_EQ(parseBoundedNumber(c.text, c.bound, &value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.accepted ? c.value : 5555u) << '"' << c.text << '"';
    }
}

struct ArgumentCase {
    std::vector<const char*> arguments; // after the program name
    bool accepted;
    // Compared for accepted rows only, so refused rows leave it as {}. Rows with four values leave
    // scene at its default, which a command line without /scene must also produce.
    RecordRequest expected;
};

TEST(RecordArguments, ParsesOneRecordSwitchWithThreeNumbers)
{
    const ArgumentCase cases[] = {
        {{}, true, {false, 0, 0, 0}},
        {{"/nogui"}, true, {false, 0, 0, 0}},
        {{"/record", "70", "640", "480"}, true, {true, 70, 640, 480}},
        {{"/RECORD", "070", "0640", "0480"}, true, {true, 70, 640, 480}},
        {{"/nogui", "/Record", "1", "16", "16", "/saveconfig"}, true, {true, 1, 16, 16}},
        {{"/record", "240", "8192", "8192"}, true, {true, 240, 8192, 8192}},
        {{"/record", "70", "640"}, false, {}},               // too few values
        {{"/record"}, false, {}},
        {{"/record", "0", "640", "480"}, false, {}},         // fps 0
        {{"/record", "241", "640", "480"}, false, {}},       // fps 241
        {{"/record", "70", "15", "480"}, false, {}},         // width 15
        {{"/record", "70", "640", "8193"}, false, {}},       // height 8,193
        {{"/record", "+70", "640", "480"}, false, {}},       // sign
        {{"/record", "70", "64 0", "480"}, false, {}},       // space
        {{"/record", "70", "640", "480", "/record", "70", "640", "480"}, false, {}}, // twice
        {{"/record", "70", "640", "480", "/record"}, false, {}},
        // /scene N, alone or with a recording: 1 to 10, one of them.
        {{"/scene", "1"}, true, {false, 0, 0, 0, 1}},
        {{"/SCENE", "010", "/nogui"}, true, {false, 0, 0, 0, 10}},
        {{"/record", "70", "640", "480", "/scene", "4"}, true, {true, 70, 640, 480, 4}},
        {{"/scene", "7", "/record", "35", "320", "240"}, true, {true, 35, 320, 240, 7}},
        {{"/scene", "0"}, false, {}},
        {{"/scene", "11"}, false, {}},
        {{"/scene", "two"}, false, {}},
        {{"/scene"}, false, {}},
        {{"/record", "70", "640", "480", "/scene"}, false, {}},
        {{"/scene", "2", "/scene", "3"}, false, {}},
    };
    for (const ArgumentCase& c : cases) {
        // The parser takes the list as main receives it, program name first, so the empty case
        // still passes a count of 1.
        std::vector<const char*> argv = {"Fenn.exe"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        RecordRequest request;
        request.fps = 99; // shows whether a refused parse left the request alone
        const bool ok = parseRecordArgumentList(int(argv.size()), argv.data(), &request);
        std::string line;
        for (const char* a : c.arguments) line += std::string(a) + " ";
        EXPECT_EQ(ok, c.accepted) << line;
        if (!ok) {
            // The 99 must survive even where 70 was a good fps and a later argument caused the
            // refusal, such as width 15 or a second /record. The parser therefore may not store
            // values into the request before the whole list has been accepted.
            EXPECT_EQ(request.fps, 99u) << line;
            continue;
        }
        EXPECT_EQ(request.requested, c.expected.requested) << line;
        EXPECT_EQ(request.fps, c.expected.fps) << line;
        EXPECT_EQ(request.width, c.expected.width) << line;
        EXPECT_EQ(request.height, c.expected.height) << line;
        EXPECT_EQ(request.scene, c.expected.scene) << line;
    }
}

} // namespace
