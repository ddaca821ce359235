#ifndef DESCRIPTOR_H
#define DESCRIPTOR_H

#include <cerrno>
#include <utility>

#include <unistd.h>

// Owns one open file descriptor and closes it when it goes, so that no early return leaks one.
// Moving hands the descriptor on; close() closes it early and says whether that succeeded,
// which matters where a file system reports a failed write only then.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            close();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(fd, -1); }
    // Returns 0, or the errno of close(); the descriptor is closed either way.
    int close()
    {
        if (fd < 0)
            return 0;
        return ::close(std::exchange(fd, -1)) == 0 ? 0 : errno;
    }

private:
    int fd;
};

#endif
