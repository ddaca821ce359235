#include "writercount.h"

#include <algorithm>

int WriterCount::of(const std::vector<ExportPlan::File> &files, int maxWriters, int filesPerWriter)
{
    const size_t byFiles = files.size() / size_t(std::max(filesPerWriter, 1));
    // Folders counted once however their files lie in the plan.
    int lastFolder = -1;
    for (const ExportPlan::File &file : files)
        lastFolder = std::max(lastFolder, file.folder);
    std::vector<char> seen(size_t(lastFolder + 1), 0);
    size_t folders = 0;
    for (const ExportPlan::File &file : files) {
        if (file.folder >= 0 && !seen[size_t(file.folder)]) {
            seen[size_t(file.folder)] = 1;
            ++folders;
        }
    }
    const size_t byFolders = folders * size_t(WritersPerFolder);
    return int(
        std::clamp<size_t>(std::min(byFiles, byFolders), 1, size_t(std::max(maxWriters, 1))));
}
