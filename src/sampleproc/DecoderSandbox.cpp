/*
 * Puts two lasting limits on the calling process: a ceiling on its private memory and a kernel
 * filter that admits a fixed list of system calls. The memory limit has to come first, since
 * measuring the current use opens a file under /proc and the filter admits no open call, so the
 * same step afterwards would end the process. Both setters answer false on failure and leave the
 * reaction to the caller.
 */
#include "sampleproc/DecoderSandbox.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace tulo::decoderSandbox
{
namespace
{
    /** The process's private writable memory now, from the kernel's own count (VmData). */
    std::int64_t dataBytesNow() noexcept
    {
        auto* status = std::fopen ("/proc/self/status", "re");
        if (status == nullptr)
            return 0;
        std::int64_t kilobytes = 0;
        std::array<char, 256> line {};
        while (std::fgets (line.data(), (int) line.size(), status) != nullptr)
            if (std::strncmp (line.data(), "VmData:", 7) == 0)
            {
                // The number follows whitespace, which %ld skips, and is in kB; without such a
                // line the count stays 0.
                std::sscanf (line.data() + 7, "%ld", &kilobytes);
                break;
            }
        std::fclose (status);
        return kilobytes * 1024;
    }

    // What a decode calls, through glibc, FFmpeg and the C++ runtime.
    constexpr int allowedCalls[] = {
        // its descriptors: the file, the memory file and the socket
        SCMP_SYS (read),
        SCMP_SYS (pread64),
        SCMP_SYS (readv),
        SCMP_SYS (preadv),
        SCMP_SYS (write),
        SCMP_SYS (pwrite64),
        SCMP_SYS (writev),
        SCMP_SYS (pwritev),
        SCMP_SYS (lseek),
        SCMP_SYS (fstat),
        SCMP_SYS (fcntl),
        SCMP_SYS (close),
        SCMP_SYS (recvmsg),
        SCMP_SYS (recvfrom),
        SCMP_SYS (sendmsg),
        SCMP_SYS (sendto),
        // memory
        SCMP_SYS (brk),
        SCMP_SYS (mmap),
        SCMP_SYS (munmap),
        SCMP_SYS (mremap),
        SCMP_SYS (mprotect),
        SCMP_SYS (madvise),
        SCMP_SYS (futex),
        SCMP_SYS (getrandom),
        SCMP_SYS (sysinfo),
        SCMP_SYS (getrlimit),
        SCMP_SYS (prlimit64),
        SCMP_SYS (sched_getaffinity),
        SCMP_SYS (sched_yield),
        // time
        SCMP_SYS (clock_gettime),
        SCMP_SYS (clock_getres),
        SCMP_SYS (gettimeofday),
        SCMP_SYS (nanosleep),
        SCMP_SYS (clock_nanosleep),
        // signals and exit
        SCMP_SYS (rt_sigaction),
        SCMP_SYS (rt_sigprocmask),
        SCMP_SYS (rt_sigreturn),
        SCMP_SYS (sigaltstack),
        SCMP_SYS (getpid),
        SCMP_SYS (gettid),
        SCMP_SYS (tgkill),
        SCMP_SYS (exit),
        SCMP_SYS (exit_group),
    };
} // namespace

// GCC defines the __SANITIZE macros, while Clang answers through __has_feature. That is asked in a
// nested #if because a preprocessor without it could not parse the call.
bool sanitizedBuild() noexcept
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

bool limitMemory() noexcept
{
    const auto allowance = sanitizedBuild() ? sanitizedPrivateMemoryBytes : privateMemoryBytes;
    const auto bound = (rlim_t) (dataBytesNow() + allowance);
    // Soft and hard limit are equal, so raising the bound again takes privilege. With 20480 kB in
    // use and the 100 MiB allowance, both are 20971520 + 104857600 = 125829120 bytes.
    const rlimit limit { bound, bound };
    return ::setrlimit (RLIMIT_DATA, &limit) == 0;
}

bool installFilter() noexcept
{
    auto* filter = seccomp_init (SCMP_ACT_KILL_PROCESS);
    if (filter == nullptr)
        return false;
    auto added = true;
    for (const auto call : allowedCalls)
        added = added && seccomp_rule_add (filter, SCMP_ACT_ALLOW, call, 0) == 0;
    // glibc's fstat asks by descriptor with an empty path: no other path may be looked at.
    added = added && seccomp_rule_add (filter, SCMP_ACT_ALLOW, SCMP_SYS (newfstatat), 1, SCMP_A3 (SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0;
    // Nothing is enforced until this load. One failed rule skips it, so a partial list never takes
    // effect.
    const auto loaded = added && seccomp_load (filter) == 0;
    // Frees the library's copy only; a loaded filter stays in the kernel.
    seccomp_release (filter);
    return loaded;
}
} // namespace tulo::decoderSandbox
