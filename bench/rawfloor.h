#ifndef BENCH_RAWFLOOR_H
#define BENCH_RAWFLOOR_H

// The raw floor of an export: the very folders and files an export made, their names and bytes
// held in memory, made again with nothing but mkdirat, openat, write and close, spread over a
// number of threads as the export spreads its writers. Nothing converts, names or checks: it is
// the least any export of the same tree must ask of the system.
//
// read() takes a tree that an export made; writeInto() makes the same tree in an empty folder:
// the folders level by level (each level's folders spread over the threads, a folder after its
// parent), then the files in batches of one folder each, the batches of different folders taking
// turns as the export's do, each thread taking the next batch. A failed call ends the process
// with the reason, since a floor that did less work than the export would flatter it.
// Two floors compare equal when they hold the same folders and the same files with the same
// bytes.

#include <QByteArray>
#include <QString>

#include <vector>

class RawFloor
{
public:
    // Every folder and file below root (not root itself), read into memory.
    static RawFloor read(const QString &root);

    // Makes the tree in the empty folder dropFolder (an open descriptor) on `threads` threads.
    void writeInto(int dropFolder, int threads) const;

    qsizetype folderCount() const { return qsizetype(folders.size()); }
    qsizetype fileCount() const { return qsizetype(files.size()); }
    qint64 byteCount() const;

    bool operator==(const RawFloor &other) const;
    bool operator!=(const RawFloor &other) const { return !(*this == other); }

private:
    struct Folder
    {
        QByteArray path; // relative to the drop folder
        int depth = 0;   // 1 for a folder directly in the drop folder
    };
    struct File
    {
        int folder = -1; // index into folders, -1 for the drop folder itself
        QByteArray name;
        QByteArray bytes;
    };
    struct Batch
    {
        size_t begin = 0;
        size_t end = 0;
    };

    void readFolder(int descriptor, int folder, const QByteArray &path, int depth);
    void sortForWriting();
    std::vector<Batch> batches() const;

    std::vector<Folder> folders; // a parent before its children
    std::vector<File> files;     // the files of one folder together
};

#endif
