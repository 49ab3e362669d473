// avi_stdio_file.cpp -- an AviFile over a fully buffered C stream.
#include "record/avi/avi_stdio_file.h"

#include <cstdlib>
#include <sys/types.h>

namespace {

struct StdioFile {
    FILE* stream;
    char* buffer; // must outlive the stream: freed after fclose
};

bool stdioWrite(void* context, const void* data, size_t size)
{
    return std::fwrite(data, 1, size, static_cast<StdioFile*>(context)->stream) == size;
}

bool stdioSeek(void* context, uint64_t position)
{
    if (position > uint64_t(INT64_MAX))
        return false;
    return fseeko(static_cast<StdioFile*>(context)->stream, off_t(position), SEEK_SET) == 0;
}

int64_t stdioTell(void* context)
{
    return int64_t(ftello(static_cast<StdioFile*>(context)->stream));
}

bool stdioHasError(void* context)
{
    return std::ferror(static_cast<StdioFile*>(context)->stream) != 0;
}

bool stdioClose(void* context)
{
    auto* file = static_cast<StdioFile*>(context);
    // A full disk often shows only when the last buffer is flushed: the error indicator and the
    // close both count.
    const bool flushed = std::fflush(file->stream) == 0 && !std::ferror(file->stream);
    const bool closed = std::fclose(file->stream) == 0;
    std::free(file->buffer);
    std::free(file);
    return flushed && closed;
}

} // namespace

bool aviStdioFileWrap(FILE* stream, AviFile* file)
{
    auto* stdioFile = static_cast<StdioFile*>(std::malloc(sizeof(StdioFile)));
    char* buffer = static_cast<char*>(std::malloc(kAviStreamBufferBytes));
    if (!stdioFile || !buffer || std::setvbuf(stream, buffer, _IOFBF, kAviStreamBufferBytes) != 0) {
        std::fclose(stream);
        std::free(buffer);
        std::free(stdioFile);
        return false;
    }
    stdioFile->stream = stream;
    stdioFile->buffer = buffer;
    file->context = stdioFile;
    file->write = stdioWrite;
    file->seek = stdioSeek;
    file->tell = stdioTell;
    file->hasError = stdioHasError;
    file->close = stdioClose;
    return true;
}
