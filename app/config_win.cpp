// config_win.cpp -- loading "Fenn.ini" beside the executable, and /saveconfig.
#include "app/config_win.h"

#include "app/config.h"
#include "app/host_win.h"
#include "render/settings/crt_settings.h"

namespace {

// Fills the CRT settings at start-up from an INI file in the executable's directory. The loader
// first sets defaults, then forms the path, writes the template if asked, and reads the keys one
// by one through storeConfigValue. Both ways out end in applyCrtSettings, so the settings take
// effect even after a warning.
constexpr char kConfigWarning[] =
    "Could not create the CRT configuration beside the executable. Built-in defaults will be used.";

enum class TemplateResult { Written, AlreadyThere, Failed };

// Creates the file only when it does not exist: an existing file is never touched.
TemplateResult writeConfigTemplate(const char* path)
{
    // CREATE_NEW checks and creates in one step, so no other program can slip a file in between.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return TemplateResult::AlreadyThere;
        return TemplateResult::Failed;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, kConfigTemplate, DWORD(kConfigTemplateBytes), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure even when WriteFile itself reports success.
    return ok && written == kConfigTemplateBytes ? TemplateResult::Written : TemplateResult::Failed;
}

} // namespace

void loadCrtConfiguration(const char* fileName, const char* caption, uint32_t* aspectTarget,
                          uint32_t* stretchTarget)
{
    const std::array<ConfigKey, kConfigKeyCount> table = configKeyTable(aspectTarget, stretchTarget);
    // Needed because the warning path below returns before any row is read.
    for (const ConfigKey& row : table)
        *row.destination = row.defaultValue;

    char modulePath[kConfigPathBytes];
    const DWORD moduleLength = GetModuleFileNameA(nullptr, modulePath, kConfigPathBytes);
    char path[kConfigPathBytes];
    bool ok = buildConfigPath(modulePath, moduleLength, fileName, path);
    if (ok && hasSwitch(L"/saveconfig"))
        ok = writeConfigTemplate(path) != TemplateResult::Failed; // a partial file stays on disk

    if (!ok) {
        MessageBoxA(nullptr, kConfigWarning, caption, MB_ICONWARNING);
        applyCrtSettings();
        return;
    }

    for (const ConfigKey& row : table) {
        char value[kConfigValueBufferBytes];
        // The empty fallback gives length 0 for a missing key, which storeConfigValue turns into
        // the default.
        const DWORD length = GetPrivateProfileStringA("CRT", row.name, "", value, sizeof value, path);
        storeConfigValue(row, value, length);
    }
    applyCrtSettings();
}
