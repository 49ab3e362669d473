// config_test.cpp -- the key table, the value parser, the path rules and the template.
#include "app/config.h"
#include "render/settings/crt_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

// Checks the configuration code in stages: parsing a value's text, storing it through a key table
// row, clamping dependent settings, forming the path beside the executable, and the built-in
// template. The parser and path tests walk arrays of cases and print the failing input. The last
// test joins the stages: a small section reader splits the template into keys and values, each
// value is stored through its table row, and the destinations must then hold the table's defaults.
// Most rows write into the global crtSettings, so the tests that depend on its starting values
// reset it first.
struct ValueCase {
    const char* text;
    uint32_t minimum, maximum;
    bool accepted;
    uint32_t value;
};

TEST(ConfigValue, ParsesOnlyPlainDecimalIntegersInRange)
{
    // The two rows with a maximum of 100000 isolate the ceiling from the range. 10010 lies inside
    // that range, so only the ceiling on the digits read so far can refuse it. With a maximum of
    // 100 either rule would give the same result.
    const ValueCase cases[] = {
        {"42", 0, 100, true, 42},
        {"0042", 0, 100, true, 42},          // leading zeros
        {"  42\t", 0, 100, true, 42},        // blanks around
        {"\t 0", 0, 100, true, 0},
        {"1000", 500, 1000, true, 1000},     // the largest value any key takes
        {"00000000000000000000001", 0, 1, true, 1}, // zeros never grow the number
        {"+42", 0, 100, false, 0},           // sign
        {"-1", 0, 100, false, 0},
        {"4.2", 0, 100, false, 0},           // decimal point
        {"0x10", 0, 100, false, 0},          // hexadecimal prefix
        {"42abc", 0, 100, false, 0},         // trailing letters
        {"4 2", 0, 100, false, 0},           // a second number
        {"", 0, 100, false, 0},              // empty
        {"   ", 0, 100, false, 0},
        {"101", 0, 100, false, 0},           // out of range
        {"4", 5, 150, false, 0},             // below the minimum
        {"99999", 0, 100, false, 0},         // grows past 1000 while parsing
        {"10001", 0, 100000, true, 10001},   // 1000 before the last digit is not past the ceiling
        {"10010", 0, 100000, false, 0},      // 1001 is: the ceiling holds whatever the range
        {"4294967296", 0, 100, false, 0},    // would overflow 32 bits
    };
    for (const ValueCase& c : cases) {
        // 7777 is none of the accepted values, so finding it afterwards shows that a refused text
        // left the output untouched.
        uint32_t value = 7777;
        EXPECT_EQ(parseConfigValue(c.text, c.minimum, c.maximum, &value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.accepted ? c.value : 7777u) << '"' << c.text << '"';
    }
}

TEST(ConfigValue, LengthsOfZeroAnd63OrMoreKeepTheDefault)
{
    uint32_t target = 0;
    // The default, 25, differs from each value stored successfully below, so a fall back to the
    // default can be told from a parsed value.
    const ConfigKey row = {"Key", &target, 25, 0, 100};
    storeConfigValue(row, "50", 2);
    EXPECT_EQ(target, 50u);
    storeConfigValue(row, "", 0);
    EXPECT_EQ(target, 25u);
    // A 63-character value may have been cut by the 64-byte buffer, even if what is left parses.
    std::string longValue(62, '0');
    // 62 zeros and a 7 parse as 7, which is in range. Only the length can therefore make the store
    // below fall back to 25.
    longValue += "7";
    ASSERT_EQ(longValue.size(), 63u);
    storeConfigValue(row, longValue.c_str(), 63);
    EXPECT_EQ(target, 25u);
    // Skipping one leading zero gives 62 characters, the longest length still accepted, with the
    // same value 7.
    storeConfigValue(row, longValue.c_str() + 1, 62);
    EXPECT_EQ(target, 7u);
    // The target holds 7 here, so 25 afterwards shows that a refused text writes the default.
    // parseConfigValue alone would leave its output as it was.
    storeConfigValue(row, "abc", 3);
    EXPECT_EQ(target, 25u);
}

TEST(ConfigKeys, TableHasTheFileOrderDefaultsAndRanges)
{
    uint32_t aspect = 9, stretch = 9;
    const auto table = configKeyTable(&aspect, &stretch);
    // The checks below address rows by their position in this list: 13 is AspectRatio4x3, 14
    // StretchToFit, 17 ScanlineBrightnessPermille, 22 PersistenceMs and 25 ReduceFlashing. A key
    // inserted before one of them shifts its index.
    const char* order[] = {"Music", "VSync", "VRR", "Bloom", "BloomThreshold", "BloomStrengthPercent",
                           "Scanlines", "Distortion", "Glow", "RGBMask", "Persistence",
                           "ChromaticSeparation", "ColorBleeding", "AspectRatio4x3", "StretchToFit",
                           "CurvaturePermille", "VignettePermille", "ScanlineBrightnessPermille",
                           "ScanlineContrastPermille", "GlowThreshold", "GlowStrengthPercent",
                           "MaskStrength256", "PersistenceMs", "ChromaticStrengthPercent",
                           "BleedingSideWeight", "ReduceFlashing"};
    // A fatal check, because the loop uses the table's size to index order and would read past its
    // end if the table were longer.
    ASSERT_EQ(table.size(), 26u);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_STREQ(table[i].name, order[i]);
    EXPECT_EQ(table[13].destination, &aspect);
    EXPECT_EQ(table[14].destination, &stretch);
    // Defaults of the table equal the record's own initial values.
    crtSettings = CrtSettings{};
    for (const ConfigKey& row : table) {
        // These two rows point at this test's own variables, which hold 9 and not a setting's
        // initial value.
        if (row.destination == &aspect || row.destination == &stretch)
            continue;
        EXPECT_EQ(*row.destination, row.defaultValue) << row.name;
        EXPECT_LE(row.minimum, row.defaultValue) << row.name;
        EXPECT_GE(row.maximum, row.defaultValue) << row.name;
    }
    EXPECT_EQ(table[17].minimum, 500u);
    EXPECT_EQ(table[17].maximum, 1000u);
    EXPECT_EQ(table[22].minimum, 5u);
    EXPECT_EQ(table[22].maximum, 150u);
    EXPECT_EQ(table[25].destination, &crtSettings.ReduceFlashing);
    EXPECT_EQ(table[25].defaultValue, 0u);
    EXPECT_EQ(table[25].maximum, 1u);
}

TEST(ConfigKeys, NullTargetsLoadIntoPrivateWords)
{
    const auto table = configKeyTable(nullptr, nullptr);
    // A caller without targets still needs a valid place for each row to write, and two separate
    // ones, or loading one key would overwrite the other.
    EXPECT_NE(table[13].destination, nullptr);
    EXPECT_NE(table[14].destination, nullptr);
    EXPECT_NE(table[13].destination, table[14].destination);
}

TEST(ConfigKeys, ContrastIsClampedToTheBrightnessHeadroom)
{
    crtSettings = CrtSettings{};
    // Brightness and contrast together may reach 1000: 1000 - 950 leaves 50, so a contrast of 100
    // is cut to 50. The second case, 800 + 200, lands exactly on the limit and must stay
    // unchanged.
    crtSettings.ScanlineBrightnessPermille = 950;
    crtSettings.ScanlineContrastPermille = 100;
    applyCrtSettings();
    EXPECT_EQ(crtSettings.ScanlineContrastPermille, 50u);
    crtSettings.ScanlineBrightnessPermille = 800;
    crtSettings.ScanlineContrastPermille = 200;
    applyCrtSettings();
    EXPECT_EQ(crtSettings.ScanlineContrastPermille, 200u);
}

struct PathCase {
    const char* module;
    const char* file;
    const char* expected; // null: refused
};

TEST(ConfigPath, FormsThePathBesideTheExecutable)
{
    // 3 + 250 + 9 = 262 characters, and the same again once Fenn.ini replaces Fenn.exe. The string
    // must outlive the array below, which keeps only its c_str() pointer.
    const std::string longDirectory = "C:\\" + std::string(250, 'd') + "\\Fenn.exe";
    const PathCase cases[] = {
        {"C:\\Games\\Fenn\\Fenn.exe", "Fenn.ini", "C:\\Games\\Fenn\\Fenn.ini"},
        {"Z:\\Fenn.exe", "Fenn.ini", "Z:\\Fenn.ini"},
        {"Fenn.exe", "Fenn.ini", nullptr},                 // no backslash
        {"C:\\Games\\Fenn.exe", "", nullptr},              // empty name
        {"C:\\Games\\Fenn.exe", "sub\\Fenn.ini", nullptr}, // separators in the name
        {"C:\\Games\\Fenn.exe", "sub/Fenn.ini", nullptr},
        {"C:\\Games\\Fenn.exe", "C:Fenn.ini", nullptr},
        {longDirectory.c_str(), "Fenn.ini", nullptr},      // 260 characters or more
    };
    for (const PathCase& c : cases) {
        char path[kConfigPathBytes];
        const bool ok = buildConfigPath(c.module, uint32_t(std::strlen(c.module)), c.file, path);
        EXPECT_EQ(ok, c.expected != nullptr) << c.module << " + " << c.file;
        // After a refusal there is no path to compare, and after an unwanted success there is no
        // expected text. The check above has already reported the latter.
        if (ok && c.expected) {
            EXPECT_STREQ(path, c.expected);
        }
    }
    char path[kConfigPathBytes];
    // The second argument plays the return value of GetModuleFileNameA: 0 on failure, the buffer
    // size when the path was cut. The module text itself is well formed, so only the length can
    // cause the refusal.
    EXPECT_FALSE(buildConfigPath("C:\\a\\b.exe", 0, "Fenn.ini", path));   // GetModuleFileNameA failed
    EXPECT_FALSE(buildConfigPath("C:\\a\\b.exe", 260, "Fenn.ini", path)); // it was cut
}

// A profile reader good enough for the template: [CRT] section, Key=value, ';' comments.
std::map<std::string, std::string> readCrtSection(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        // getline stops at the line feed and leaves the carriage return. Unless it goes first,
        // blank lines would not look empty, "[CRT]" would not match and values would end in a
        // stray character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            section = line;
            continue;
        }
        const size_t equals = line.find('=');
        // The first of two equal keys wins, and lines outside [CRT] or without an equals sign are
        // dropped.
        if (section == "[CRT]" && equals != std::string::npos && !values.count(line.substr(0, equals)))
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

TEST(ConfigTemplate, Is97CrLfLinesOf2945BytesThatReadBackAsTheDefaults)
{
    // Taken by its stated length, so a count that included the terminating null would fail the
    // character check below.
    const std::string text(kConfigTemplate, kConfigTemplateBytes);
    ASSERT_EQ(std::strlen(kConfigTemplate), 2945u);
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
            // Must be fatal: a line feed at index 0 has no preceding byte to look at.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "line " << lines;
        } else {
            EXPECT_TRUE(text[i] == '\r' || (text[i] >= 0x20 && text[i] < 0x7F)) << "byte " << i;
        }
    }
    EXPECT_EQ(lines, 97u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    const auto values = readCrtSection(text);
    uint32_t aspect = 0, stretch = 0;
    const auto table = configKeyTable(&aspect, &stretch);
    // Together with the lookup of each row below, equal sizes mean the template has no key the
    // table lacks.
    EXPECT_EQ(values.size(), table.size());
    for (const ConfigKey& row : table) {
        ASSERT_TRUE(values.count(row.name)) << row.name;
        const std::string& value = values.at(row.name);
        storeConfigValue(row, value.c_str(), uint32_t(value.size()));
        EXPECT_EQ(*row.destination, row.defaultValue) << row.name;
    }
}

} // namespace
