#ifndef FILEHANDLE_H
#define FILEHANDLE_H

#include <unistd.h>

// One open file descriptor, owned: closed when the handle goes or takes another. -1 holds
// nothing; a handle converts to true when it holds a descriptor.
class FileHandle
{
public:
    FileHandle() = default;
    explicit FileHandle(int descriptor) : descriptor(descriptor) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle &&other) noexcept : descriptor(other.descriptor) { other.descriptor = -1; }
    FileHandle &operator=(FileHandle &&other) noexcept
    {
        if (this != &other) {
            reset(other.descriptor);
            other.descriptor = -1;
        }
        return *this;
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int get() const { return descriptor; }
    explicit operator bool() const { return descriptor >= 0; }
    void reset(int replacement = -1)
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = replacement;
    }

private:
    int descriptor = -1;
};

#endif
