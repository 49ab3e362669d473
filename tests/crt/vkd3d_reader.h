// vkd3d_reader.h -- Debian's vkd3d-compiler as an independent reader of shader bytecode: it
// checks a DXBC container's checksum and translates every instruction of its code to SPIR-V.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when vkd3d-compiler reads the container without error; *messages receives what it said.
bool vkd3dReads(const uint8_t* container, size_t size, std::string* messages);
