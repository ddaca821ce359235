#ifndef FILEDESCRIPTOR_H
#define FILEDESCRIPTOR_H

// One open file descriptor, owned: closed when the holder goes or takes another, so that no
// early return leaks one. -1 holds nothing. Moving hands the descriptor on; release() gives it
// up to the caller; close() closes it early and says whether that succeeded, which matters
// where a file system reports a failed write only then.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd)
        : fd(fd)
    {
    }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor &&other) noexcept;
    FileDescriptor &operator=(FileDescriptor &&other) noexcept;
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }
    explicit operator bool() const { return isOpen(); }
    // Gives the descriptor up to the caller, who closes it from then on; -1 when none is held.
    int release();
    // Closes the descriptor held, if any, and holds replacement from then on.
    void reset(int replacement = -1);
    // Returns 0, or the errno of close(); the descriptor is closed either way.
    int close();

private:
    int fd = -1;
};

#endif
