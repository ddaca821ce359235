#include "filedescriptor.h"

#include <cerrno>
#include <utility>

#include <unistd.h>

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor &&other) noexcept
    : fd(std::exchange(other.fd, -1))
{
}

FileDescriptor &FileDescriptor::operator=(FileDescriptor &&other) noexcept
{
    if (this != &other)
        reset(std::exchange(other.fd, -1));
    return *this;
}

int FileDescriptor::release()
{
    return std::exchange(fd, -1);
}

void FileDescriptor::reset(int replacement)
{
    close();
    fd = replacement;
}

int FileDescriptor::close()
{
    if (fd < 0)
        return 0;
    // Not retried on EINTR: Linux has closed the descriptor by then, and its number may
    // already be another thread's.
    return ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
}
