// executable_folder.cpp -- cutting the executable's path down to its folder.
#include "app/executable_folder.h"

#include <cstring>

bool executableFolder(const char* modulePath, uint32_t moduleLength, char (&folder)[kExecutablePathBytes])
{
    if (moduleLength == 0 || moduleLength >= kExecutablePathBytes)
        return false;
    // moduleLength doubles as "none found", since the loop's indices stay below it.
    uint32_t lastBackslash = moduleLength;
    for (uint32_t i = 0; i < moduleLength; ++i)
        if (modulePath[i] == '\\')
            lastBackslash = i;
    if (lastBackslash == moduleLength)
        return false;
    // "C:\Fenn.exe" has its backslash at 2 and a colon before it, so 3 characters are kept;
    // "C:\Demo\Fenn.exe" keeps 7, without the backslash.
    uint32_t length = lastBackslash;
    if (length > 0 && modulePath[length - 1] == ':')
        ++length; // "C:\Fenn.exe": the root itself
    std::memcpy(folder, modulePath, length);
    folder[length] = '\0';
    return true;
}
