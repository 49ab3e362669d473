// record_arguments.cpp -- parsing /record FPS WIDTH HEIGHT.
#include "record/recorder/record_arguments.h"

namespace {

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

} // namespace

bool parseBoundedNumber(const char* text, uint32_t bound, uint32_t* out)
{
    if (text == nullptr || *text == '\0')
        return false;
    uint32_t value = 0;
    for (const char* at = text; *at; ++at) {
        if (*at < '0' || *at > '9')
            return false;
        const uint32_t digit = uint32_t(*at - '0');
        // value * 10 + digit <= bound, checked without ever forming a value past the bound.
        if (digit > bound || value > (bound - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (value == 0)
        return false;
    *out = value;
    return true;
}

bool parseRecordArgumentList(int argc, const char* const* argv, RecordRequest* request)
{
    RecordRequest found;
    for (int i = 1; i < argc; ++i) {
        if (equalsIgnoringCase(argv[i], "/scene")) {
            if (found.scene != 0 || i + 1 >= argc || !parseBoundedNumber(argv[i + 1], kSceneNumberMax, &found.scene))
                return false; // a second /scene, or no number from 1 to 10 after it
            ++i;
            continue;
        }
        if (!equalsIgnoringCase(argv[i], "/record"))
            continue;
        if (found.requested)
            return false; // only one recording per run
        if (i + 3 >= argc)
            return false; // fewer than three numbers follow
        if (!parseBoundedNumber(argv[i + 1], kRecordMaxFps, &found.fps) ||
            !parseBoundedNumber(argv[i + 2], kRecordMaxSize, &found.width) ||
            !parseBoundedNumber(argv[i + 3], kRecordMaxSize, &found.height) ||
            found.width < kRecordMinSize || found.height < kRecordMinSize)
            return false;
        found.requested = true;
        i += 3;
    }
    *request = found;
    return true;
}
