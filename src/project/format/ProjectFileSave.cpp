#include "project/format/ProjectContainer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tulo::project
{
namespace
{
    constexpr int kStreamBufferBytes = 16384;
    constexpr int kReplaceAttempts = 5;

    bool syncPath (const juce::File& path, bool folder)
    {
        const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
        if (fd < 0)
            return false;
        const auto synced = ::fsync (fd) == 0;
        ::close (fd);
        return synced;
    }

    /** One rename(2) in one folder: the target is the old file or the new one at every
        instant, and never missing. There is deliberately no copy fallback, which would delete
        the target first. */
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
} // namespace

LoadResult writeBundleToFile (ProjectBundle& bundle, const juce::File& target, std::atomic<float>* progress, const CancelCheck& cancel)
{
    if (target.getFullPathName().isEmpty())
        return LoadResult::failure ("No file to save to");

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return LoadResult::failure ("Could not create " + folder.getFileName());

    juce::TemporaryFile temporary (target);
    const auto& file = temporary.getFile();
    const auto fileName = target.getFileName();
    {
        juce::FileOutputStream out (file, kStreamBufferBytes);
        if (! out.openedOk())
            return LoadResult::failure ("Could not open " + fileName + " for writing");

        if (auto saved = saveBundleToStream (bundle, out, progress, true, cancel, false); ! saved.ok)
            return saved;

        out.flush();
        if (out.getStatus().failed())
            return LoadResult::failure ("Could not write " + fileName + ": " + out.getStatus().getErrorMessage());
    }

    // The bytes reach the disk before the name does, so a crash cannot leave a short file.
    if (! syncPath (file, false))
        return LoadResult::failure ("Could not write " + fileName + ": the data could not be synced");
    if (! replaceAtomically (file, target))
        return LoadResult::failure ("Could not replace " + fileName);
    return LoadResult::success();
}
} // namespace tulo::project
