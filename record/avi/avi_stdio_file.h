// avi_stdio_file.h -- an AviFile over a C stream with one 1 MiB buffer.
//
// All writing of a recording goes through that one buffer: headers and indexes are many small
// writes, a frame is one large one. Platform-free; Windows hands in a stream made from its own
// file handle.
#pragma once

#include "record/avi/avi_file.h"

#include <cstdio>

constexpr size_t kAviStreamBufferBytes = 1 << 20;

// Takes the stream over (the AviFile's close closes it) and gives it full buffering with its own
// 1 MiB buffer. False, with the stream closed, when the buffer cannot be set up.
bool aviStdioFileWrap(FILE* stream, AviFile* file);
