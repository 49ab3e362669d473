// config.cpp -- the key table, the template and the value parser of "Fenn.ini".
#include "app/config.h"

#include "render/settings/crt_settings.h"

#include <cstring>

// Turns the text of one INI value into a checked number and knows where that number goes.
// configKeyTable pairs each key name with a destination, a default and a range. storeConfigValue
// takes one such row, writes the default, then lets parseConfigValue supply a better value.
// buildConfigPath only joins strings and does not touch the disk. The template below is plain text
// with no link to the table, so a default or range changed in one has to be changed in the other.
const char kConfigTemplate[] =
    "; CRT configuration. Loaded once at startup, beside the executable.\r\n"
    "; Integer values only. Missing, malformed or out-of-range entries use defaults.\r\n"
    "; UI changes are temporary and never rewrite this file. Restart to reload edits.\r\n"
    "[CRT]\r\n"
    "\r\n"
    "; Switches: 0=off, 1=on.\r\n"
    "; Enable the soundtrack during playback and recording.\r\n"
    "Music=1\r\n"
    "\r\n"
    "; The demo contains flashing lights: its strobes flash about 12 times a second.\r\n"
    "; 1 dims them instead of blanking, at the same rhythm: at most 3 flashes a second.\r\n"
    "ReduceFlashing=0\r\n"
    "\r\n"
    "; Adds horizontal dark lines that simulate CRT scanning.\r\n"
    "Scanlines=1\r\n"
    "\r\n"
    "; Curves the image edges and gently darkens the corners.\r\n"
    "Distortion=1\r\n"
    "\r\n"
    "; Adds a small soft halo around bright color channels.\r\n"
    "Glow=1\r\n"
    "\r\n"
    "; Adds fine red, green and blue phosphor stripes at larger sizes.\r\n"
    "RGBMask=1\r\n"
    "\r\n"
    "; Leaves a short fading afterglow behind moving bright details.\r\n"
    "Persistence=0\r\n"
    "\r\n"
    "; Offsets red and blue near the edges to simulate imperfect convergence.\r\n"
    "ChromaticSeparation=1\r\n"
    "\r\n"
    "; Spreads color horizontally while retaining sharp brightness detail.\r\n"
    "ColorBleeding=1\r\n"
    "\r\n"
    "; Adds a wider soft halo that becomes stronger as image brightness increases.\r\n"
    "Bloom=1\r\n"
    "\r\n"
    "; Displays the source image with a corrected 4:3 aspect ratio.\r\n"
    "AspectRatio4x3=1\r\n"
    "\r\n"
    "; Scales the image to fit fullscreen, respecting aspect correction.\r\n"
    "StretchToFit=1\r\n"
    "\r\n"
    "; VSync: 1 waits for refresh; 0 submits without waiting.\r\n"
    "VSync=1\r\n"
    "; Hardware Direct3D 11 acceleration is required for rendering.\r\n"
    "; VRR: 1 requests G-SYNC/FreeSync; needs an enabled compatible display.\r\n"
    "; VRR takes priority when the API supports it; VSync is the fallback.\r\n"
    "VRR=1\r\n"
    "\r\n"
    "; Curvature: 25 = 2.5 percent. Zero is flat.\r\n"
    "; Range: 0..100\r\n"
    "CurvaturePermille=25\r\n"
    "\r\n"
    "; Edge shading per squared normalized axis; 25 is subtle.\r\n"
    "; Range: 0..100\r\n"
    "VignettePermille=25\r\n"
    "\r\n"
    "; Average scanline brightness; 900 = 90 percent.\r\n"
    "; Range: 500..1000\r\n"
    "ScanlineBrightnessPermille=900\r\n"
    "\r\n"
    "; Scanline amplitude, limited to 1000 minus brightness; size fade remains active.\r\n"
    "; Range: 0..250\r\n"
    "ScanlineContrastPermille=100\r\n"
    "\r\n"
    "; Only RGB channel values above this threshold contribute to glow.\r\n"
    "; Range: 0..255\r\n"
    "GlowThreshold=96\r\n"
    "\r\n"
    "; Brightness of the blurred bright-pass halo; zero removes glow.\r\n"
    "; Range: 0..100\r\n"
    "GlowStrengthPercent=50\r\n"
    "\r\n"
    "; Channel attenuation in units of 1/256; small-size fade remains active.\r\n"
    "; Range: 0..128\r\n"
    "MaskStrength256=40\r\n"
    "\r\n"
    "; Exponential decay time in milliseconds; higher means longer trails.\r\n"
    "; Range: 5..150\r\n"
    "PersistenceMs=30\r\n"
    "\r\n"
    "; 100 keeps the current subtle offsets; zero disables separation.\r\n"
    "; Range: 0..150\r\n"
    "ChromaticStrengthPercent=100\r\n"
    "\r\n"
    "; Horizontal chroma kernel [side,16-2*side,side]/16; zero disables bleeding.\r\n"
    "; Range: 0..8\r\n"
    "BleedingSideWeight=3\r\n"
    "\r\n"
    "; Luma threshold for bloom; a smooth quadratic ramp suppresses dim areas.\r\n"
    "; Range: 0..255\r\n"
    "BloomThreshold=160\r\n"
    "\r\n"
    "; Strength of the wide brightness-dependent halo; zero removes bloom.\r\n"
    "; Range: 0..100\r\n"
    "BloomStrengthPercent=60\r\n"
    ;

// sizeof also counts the closing NUL, hence the minus 1. The template writer passes
// kConfigTemplateBytes as its length, so after any edit of the text the constant in config.h must
// follow, or the build stops here.
static_assert(sizeof kConfigTemplate - 1 == kConfigTemplateBytes, "the template is exactly 2,945 bytes");

namespace {

// Where a null target's row loads: read by nobody.
uint32_t unusedAspect;
uint32_t unusedStretch;

// Parsing stops once the number grows past this, so no digit string can overflow.
constexpr uint32_t kParseCeiling = 1000;

// Neither test accepts the NUL, so the loops in parseConfigValue stop at the end of the text
// without a length.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// Built anew on each call because two destinations depend on the arguments. The rows hold bare
// pointers, so both targets must outlive the returned table.
std::array<ConfigKey, kConfigKeyCount> configKeyTable(uint32_t* aspectTarget, uint32_t* stretchTarget)
{
    CrtSettings& s = crtSettings;
    // The row count must equal kConfigKeyCount. One row too many does not compile, but one too few
    // compiles and leaves a last row with a null destination, which the loader would write
    // through. Defaults are stored without a range check, so each must lie inside its own row's
    // limits.
    return {{
        {"Music", &s.Music, 1, 0, 1},
        {"VSync", &s.VSync, 1, 0, 1},
        {"VRR", &s.VRR, 1, 0, 1},
        {"Bloom", &s.Bloom, 1, 0, 1},
        {"BloomThreshold", &s.BloomThreshold, 160, 0, 255},
        {"BloomStrengthPercent", &s.BloomStrengthPercent, 60, 0, 100},
        {"Scanlines", &s.Scanlines, 1, 0, 1},
        {"Distortion", &s.Distortion, 1, 0, 1},
        {"Glow", &s.Glow, 1, 0, 1},
        {"RGBMask", &s.RGBMask, 1, 0, 1},
        {"Persistence", &s.Persistence, 0, 0, 1},
        {"ChromaticSeparation", &s.ChromaticSeparation, 1, 0, 1},
        {"ColorBleeding", &s.ColorBleeding, 1, 0, 1},
        {"AspectRatio4x3", aspectTarget ? aspectTarget : &unusedAspect, 1, 0, 1},
        {"StretchToFit", stretchTarget ? stretchTarget : &unusedStretch, 1, 0, 1},
        {"CurvaturePermille", &s.CurvaturePermille, 25, 0, 100},
        {"VignettePermille", &s.VignettePermille, 25, 0, 100},
        {"ScanlineBrightnessPermille", &s.ScanlineBrightnessPermille, 900, 500, 1000},
        {"ScanlineContrastPermille", &s.ScanlineContrastPermille, 100, 0, 250},
        {"GlowThreshold", &s.GlowThreshold, 96, 0, 255},
        {"GlowStrengthPercent", &s.GlowStrengthPercent, 50, 0, 100},
        {"MaskStrength256", &s.MaskStrength256, 40, 0, 128},
        {"PersistenceMs", &s.PersistenceMs, 30, 5, 150},
        {"ChromaticStrengthPercent", &s.ChromaticStrengthPercent, 100, 0, 150},
        {"BleedingSideWeight", &s.BleedingSideWeight, 3, 0, 8},
        {"ReduceFlashing", &s.ReduceFlashing, 0, 0, 1},
    }};
}

// Works in one pass over NUL-terminated text and writes *value only after the last test, so a
// caller can keep its default on false.
bool parseConfigValue(const char* text, uint32_t minimum, uint32_t maximum, uint32_t* value)
{
    const char* at = text;
    while (isBlank(*at))
        ++at;
    // At least one digit is required here, which turns away empty text, blanks alone and a leading
    // sign.
    if (!isDigit(*at))
        return false;
    uint32_t number = 0;
    while (isDigit(*at)) {
        // Tested before the next digit is added, so the largest number that can leave the loop is
        // 1000 * 10 + 9 = 10009, far below the 32-bit limit. "1001" therefore gets through to the
        // range test, while "10010" is refused here at its last digit. A row maximum above 10009
        // could not be reached.
        if (number > kParseCeiling)
            return false;
        number = number * 10 + uint32_t(*at - '0');
        ++at;
    }
    while (isBlank(*at))
        ++at;
    // Only the end of the text may follow the trailing blanks: "12 " passes, but "1 2", "1.5" and
    // "0x10" stop at a leftover character and fail.
    if (*at != '\0')
        return false;
    // Out-of-range numbers are refused, not clamped. With the PersistenceMs limits of 5 to 150,
    // "151" does not become 150; the row keeps its default of 30.
    if (number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

// The default goes in first, so each way out of this function leaves a valid value in the
// destination.
void storeConfigValue(const ConfigKey& row, const char* text, uint32_t length)
{
    *row.destination = row.defaultValue;
    // The profile reader returns the buffer size minus 1 when it cuts a value, here 63. A complete
    // value of 63 characters looks the same, so 62 is the longest length accepted.
    if (length == 0 || length >= kConfigValueBufferBytes - 1)
        return;
    // Left unset on purpose: it is read only after the parser has returned true and filled it.
    uint32_t value;
    if (parseConfigValue(text, row.minimum, row.maximum, &value))
        *row.destination = value;
}

// All checks come before the first copy, so path is unchanged on false. For "C:\Demo\fenn.exe" and
// "Fenn.ini" the directory part is 8 characters, the name another 8, and the result is
// "C:\Demo\Fenn.ini".
bool buildConfigPath(const char* modulePath, uint32_t moduleLength, const char* fileName, char* path)
{
    const size_t nameLength = std::strlen(fileName);
    if (nameLength < 1 || nameLength >= kConfigPathBytes)
        return false;
    if (std::strpbrk(fileName, "\\/:") != nullptr)
        return false;
    // GetModuleFileNameA returns 0 on failure and the full buffer size when the path was cut, so a
    // length of 260 is refused as well.
    if (moduleLength == 0 || moduleLength >= kConfigPathBytes)
        return false;
    // The scan is bounded by moduleLength and needs no terminator in modulePath. Later matches
    // replace earlier ones, which leaves the last backslash.
    const char* lastBackslash = nullptr;
    for (uint32_t i = 0; i < moduleLength; ++i)
        if (modulePath[i] == '\\')
            lastBackslash = modulePath + i;
    if (lastBackslash == nullptr)
        return false;
    const size_t directoryLength = size_t(lastBackslash - modulePath) + 1; // keeps the backslash
    // Equality is refused to keep one byte for the NUL: a directory part of 251 and a name of 8
    // make 259 and fit, while 252 and 8 make 260 and do not.
    if (directoryLength + nameLength >= kConfigPathBytes)
        return false;
    std::memcpy(path, modulePath, directoryLength);
    // The extra byte copies the name's own NUL, which ends the joined path.
    std::memcpy(path + directoryLength, fileName, nameLength + 1);
    return true;
}
