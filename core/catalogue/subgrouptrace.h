#ifndef SUBGROUPTRACE_H
#define SUBGROUPTRACE_H

#include <QString>

// The trace line of a dragged group's subgroup, "non child NAME", on standard output. Other
// programs may read it, but it must never stop the drag: standard output may be a pipe whose
// reader has gone or one that nobody reads. So the line is written in one attempt that does not
// wait and is dropped, or cut where the pipe is full, when it cannot be written; and a closed
// pipe never ends the tool with SIGPIPE. The line goes to the file descriptor itself, past
// stdio's buffer, which would only hold it for a later write that blocks.
class SubgroupTrace
{
public:
    static void write(const QString &subgroupName);
};

#endif
