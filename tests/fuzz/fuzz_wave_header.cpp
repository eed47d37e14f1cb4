// Any byte string handed to the header reader: no crash, no sanitizer report, and an accepted
// header always has a usable block size and a data offset inside the file or none.
#include "wave/WaveHeader.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("wave", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    CFile file(fd, "fuzz.wav");
    WaveFileInfo info{};
    if (ReadWaveHeader(file, info)) {
        if (info.nBlockAlign == 0) std::abort();
        if (info.dwDataOffset != kNoData && info.dwDataOffset > size) std::abort();
    }
    return 0;
}
