// config.h -- the configuration file "Fenn.ini": its keys, its template and its value parser.
//
// The file is a Windows profile (INI) file with one section, [CRT], of Key=value lines; every
// value is a non-negative decimal integer. It is read once at start-up into crtSettings and the
// host's two presentation switches; nothing ever writes it back. Anything missing, empty,
// malformed, too long or out of range silently keeps its default.
//
// This file is the platform-free half; config_win.cpp reads the file with
// GetPrivateProfileStringA and writes the template for /saveconfig.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One row of the key table: where the value goes and what it may be.
struct ConfigKey {
    const char* name;
    uint32_t* destination;
    uint32_t defaultValue;
    uint32_t minimum;
    uint32_t maximum;
};

constexpr size_t kConfigKeyCount = 26;
// Values come through a 64-byte buffer; 63 characters or more may have been cut short.
constexpr uint32_t kConfigValueBufferBytes = 64;
constexpr uint32_t kConfigPathBytes = 260; // MAX_PATH

// The commented file /saveconfig writes: 97 lines, each ended by CR LF, 2,945 bytes.
extern const char kConfigTemplate[];
constexpr size_t kConfigTemplateBytes = 2945;

// The 26 rows in file order. The AspectRatio4x3 and StretchToFit rows write to the given
// locations, or to private words when they are null; all other rows write to crtSettings.
std::array<ConfigKey, kConfigKeyCount> configKeyTable(uint32_t* aspectTarget, uint32_t* stretchTarget);

// Parses one value as the profile reader returned it (blanks around it already trimmed or
// not): optional spaces and tabs, decimal digits, optional spaces and tabs, end. Leading zeros
// are fine; signs, points, hex prefixes and anything after the number are not. Returns false,
// leaving *value alone, for malformed text, for a number that grows past 1000 while it is read,
// and for a value outside [minimum, maximum].
bool parseConfigValue(const char* text, uint32_t minimum, uint32_t maximum, uint32_t* value);

// Sets row's destination from a value the profile reader returned with length characters:
// its default for 0 (missing or empty) or for 63 and more (possibly cut), else the parsed value
// or the default when it does not parse.
void storeConfigValue(const ConfigKey& row, const char* text, uint32_t length);

// Forms "<directory of modulePath>\fileName" into path (kConfigPathBytes). moduleLength is what
// GetModuleFileNameA returned. False when the file name is empty, too long or holds \ / or :,
// when the module path is missing, cut or has no backslash, or the result would not fit.
bool buildConfigPath(const char* modulePath, uint32_t moduleLength, const char* fileName, char* path);
