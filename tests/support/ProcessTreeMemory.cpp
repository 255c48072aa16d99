#include "support/ProcessTreeMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace tulo::test
{
namespace
{
    constexpr auto sampleInterval = std::chrono::milliseconds (2);

    /** A small /proc file's text, read with plain calls: the sampler reads dozens a sample. */
    std::string readText (const std::string& path)
    {
        std::string text;
        const auto descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return text;
        std::array<char, 4096> chunk {};
        for (ssize_t got; (got = ::read (descriptor, chunk.data(), chunk.size())) > 0;)
            text.append (chunk.data(), (size_t) got);
        ::close (descriptor);
        return text;
    }

    /** A process's resident memory of its own (anonymous and shared memory); 0 once it has
        gone. The pages of the files it maps (its programs and libraries, hundreds of MB in a
        debug build) are left out: the page cache drops and reads them again as other work on
        the machine needs, which would show as growth that no decode made. */
    long long residentBytesOf (pid_t pid)
    {
        const auto status = readText ("/proc/" + std::to_string (pid) + "/status");
        long long bytes = 0;
        for (const auto* field : { "\nRssAnon:", "\nRssShmem:" })
            if (const auto at = status.find (field); at != std::string::npos)
                bytes += std::atoll (status.c_str() + at + std::strlen (field)) * 1024;
        return bytes;
    }

    /** The children of a process: each thread lists those it started. */
    void appendChildren (pid_t pid, std::vector<pid_t>& into)
    {
        const auto tasks = "/proc/" + std::to_string (pid) + "/task";
        auto* folder = ::opendir (tasks.c_str());
        if (folder == nullptr)
            return;
        while (const auto* entry = ::readdir (folder))
        {
            if (entry->d_name[0] == '.')
                continue;
            const auto children = readText (tasks + "/" + entry->d_name + "/children");
            for (const char* at = children.c_str(); *at != 0;)
            {
                char* end = nullptr;
                const auto child = std::strtol (at, &end, 10);
                if (end == at)
                    break;
                into.push_back ((pid_t) child);
                at = end;
                while (*at == ' ')
                    ++at;
            }
        }
        ::closedir (folder);
    }
} // namespace

long long processTreeResidentBytes()
{
    std::vector<pid_t> tree { ::getpid() };
    long long total = 0;
    for (size_t i = 0; i < tree.size(); ++i)
    {
        total += residentBytesOf (tree[i]);
        appendChildren (tree[i], tree);
    }
    return total;
}

ProcessTreeMemoryWatch::ProcessTreeMemoryWatch()
    : baseline (processTreeResidentBytes()), peak (baseline)
{
    sampler = std::thread ([this]
                           {
                               while (running.load())
                               {
                                   const auto now = processTreeResidentBytes();
                                   for (auto seen = peak.load(); now > seen && ! peak.compare_exchange_weak (seen, now);)
                                   {
                                   }
                                   std::this_thread::sleep_for (sampleInterval);
                               } });
}

ProcessTreeMemoryWatch::~ProcessTreeMemoryWatch() { stop(); }

long long ProcessTreeMemoryWatch::stop()
{
    if (sampler.joinable())
    {
        running = false;
        sampler.join();
        // What the work left resident at its end counts too, however near the last sample.
        peak = std::max (peak.load(), processTreeResidentBytes());
    }
    return peak.load() - baseline;
}
} // namespace tulo::test
