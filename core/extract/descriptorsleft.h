#ifndef DESCRIPTORSLEFT_H
#define DESCRIPTORSLEFT_H

// How many more file descriptors the process may open now: the free numbers below its soft
// limit of open files (RLIMIT_NOFILE), as /proc/self/fd lists those in use. Counted up to
// enough, which is returned too when the limit is not known (no limit, or no /proc to count).
// What other threads open or close meanwhile is not foreseen.
class DescriptorsLeft
{
public:
    static int count(int enough);
};

#endif
