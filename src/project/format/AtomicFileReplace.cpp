#include "project/format/AtomicFileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tulo::project
{
namespace
{
    constexpr int kReplaceAttempts = 5;
} // namespace

bool syncPath (const juce::File& path, bool folder)
{
    const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const auto synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}

bool replaceAtomically (const juce::File& temporary, const juce::File& target)
{
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (100);
        if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            syncPath (target.getParentDirectory(), true);
            return true;
        }
        if (errno != EBUSY && errno != EINTR)
            return false;
    }
    return false;
}
} // namespace tulo::project
