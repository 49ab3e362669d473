// executable_folder_test.cpp -- the folder that becomes the current directory at start.
#include "app/executable_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct FolderCase {
    const char* path;
    const char* folder; // nullptr: no folder
};

const FolderCase kFolderCases[] = {
    {"C:\\Games\\Fenn\\Fenn.exe", "C:\\Games\\Fenn"},
    {"C:\\Fenn.exe", "C:\\"},             // a drive root keeps its backslash
    {"D:\\Fenn.exe", "D:\\"},
    {"\\\\?\\C:\\Fenn.exe", "\\\\?\\C:\\"}, // the same root in the long-path form
    {"E:\\a\\Fenn.exe", "E:\\a"},
    {"\\\\server\\share\\Fenn.exe", "\\\\server\\share"},
    {"C:Fenn.exe", nullptr},              // no backslash: the current directory stays
    {"Fenn.exe", nullptr},
    {"", nullptr},
};

TEST(ExecutableFolder, CutsAtTheLastBackslashAndKeepsADriveRoot)
{
    for (const FolderCase& c : kFolderCases) {
        char folder[kExecutablePathBytes] = "untouched";
        const bool found = executableFolder(c.path, uint32_t(std::strlen(c.path)), folder);
        EXPECT_EQ(found, c.folder != nullptr) << c.path;
        if (found && c.folder) {
            EXPECT_EQ(std::string(folder), c.folder) << c.path;
        }
    }
}

TEST(ExecutableFolder, ReadsOnlyTheCountedCharactersAndRefusesACutPath)
{
    char folder[kExecutablePathBytes];
    const char* path = "C:\\dir\\Fenn.exe\\ignored";
    ASSERT_TRUE(executableFolder(path, uint32_t(std::strlen("C:\\dir\\Fenn.exe")), folder));
    EXPECT_EQ(std::string(folder), "C:\\dir");
    const std::string cut = "C:\\" + std::string(kExecutablePathBytes, 'a');
    EXPECT_FALSE(executableFolder(cut.c_str(), kExecutablePathBytes, folder));
}

} // namespace
