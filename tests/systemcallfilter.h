#ifndef SYSTEMCALLFILTER_H
#define SYSTEMCALLFILTER_H

// A system call filter (seccomp) for the tests that play an older kernel or a sandbox: from the
// call of refuse() on, this process gets an error for one system call, as such a kernel gives.
// Irrevocable, so a test filters in a child process of its own.

#include <cerrno>
#include <cstddef>
#include <iterator>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

namespace systemcallfilter {

#if defined(__x86_64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ThisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned ThisArchitecture = 0; // no filter is made here
#endif

// Whether a filter can be made on this architecture.
inline bool isAvailable()
{
    return ThisArchitecture != 0;
}

// Makes the system call number fail with error from now on: every call, or with flagArgument
// at 0 to 5, only the calls whose argument of that place has a bit of flags set.
inline bool refuse(unsigned number, int error, int flagArgument = -1, unsigned flags = 0)
{
    const unsigned refused = SECCOMP_RET_ERRNO | unsigned(error);
    const bool byFlag = flagArgument >= 0 && flagArgument < 6;
    const unsigned argument = unsigned(offsetof(seccomp_data, args))
        + 8 * unsigned(byFlag ? flagArgument : 0);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, number, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, byFlag ? flags : ~0u, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_STMT(BPF_RET | BPF_K, byFlag ? SECCOMP_RET_ALLOW : refused),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    return isAvailable() && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace systemcallfilter

#endif
