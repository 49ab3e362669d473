// vkd3d_reader.cpp -- runs vkd3d-compiler on a container written to a temporary file.
#include "tests/crt/vkd3d_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

bool vkd3dReads(const uint8_t* container, size_t size, std::string* messages)
{
    // The process in the name: CTest runs the tests of one program side by side, each in a
    // process of its own, and each numbers its files from 1.
    static int serial = 0;
    const std::string base =
        ::testing::TempDir() + "vkd3d-input-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string input = base + ".dxbc";
    const std::string log = base + ".log";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(container), std::streamsize(size));
    const std::string command = "vkd3d-compiler -x dxbc-tpf -b spirv-binary -o /dev/null '" + input + "' >'" +
                                log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream said;
    said << std::ifstream(log).rdbuf();
    *messages = said.str();
    std::remove(input.c_str());
    std::remove(log.c_str());
    return status == 0;
}
