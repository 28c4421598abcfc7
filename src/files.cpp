// Opening the viewer's run-time files for reading. Both readers, the TGA
// loader and the shader text loader, need the same guarantee: a file whose
// length is known before a byte is read, so that nothing is sized by a guess.
#include "files.h"

#include <sys/stat.h>

#ifdef _WIN32
// Windows lacks POSIX's non-blocking open, and needs none: it has no FIFO
// that could hang an fopen. The descriptor's type still tells a file from a
// device such as NUL or CON, and fopen itself refuses a directory.
FILE* openRegularFile(const char* path, long long* length)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return nullptr;
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(file);
        return nullptr;
    }
    *length = st.st_size;
    return file;
}
#else
#include <fcntl.h>
#include <unistd.h>

FILE* openRegularFile(const char* path, long long* length)
{
    // O_NONBLOCK only matters for the open itself: it keeps a FIFO without a
    // writer from blocking before fstat can tell us what the path is.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    *length = st.st_size;
    return file;
}
#endif
