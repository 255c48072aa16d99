#include "project/format/ProjectContainer.h"

#include "project/format/AtomicFileReplace.h"

namespace tulo::project
{
namespace
{
    constexpr int kStreamBufferBytes = 16384;
} // namespace

LoadResult writeBundleToFile (ProjectBundle& bundle, const juce::File& target, std::atomic<float>* progress, const CancelCheck& cancel)
{
    if (target.getFullPathName().isEmpty())
        return LoadResult::failure ("No file to save to");

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed() || ! folder.isDirectory())
            return LoadResult::failure ("Could not create " + folder.getFileName() + ": " + describeSystemError (made.getErrorMessage()));

    juce::TemporaryFile temporary (target);
    const auto& file = temporary.getFile();
    const auto fileName = target.getFileName();
    // Every refusal names the cause the system gave, so a full disk reads as one.
    const auto refused = [&fileName] (const juce::String& cause)
    { return LoadResult::failure ("Could not save " + fileName + ": " + cause); };

    const WriterClaim claim (file);
    if (! claim.ok())
        return refused (describeErrno (claim.error()));
    {
        ClaimedFileStream out (claim, kStreamBufferBytes);
        auto saved = saveBundleToStream (bundle, out, progress, true, cancel, false);
        if (saved.ok)
            out.flush();
        if (out.failed())
            return refused (describeErrno (out.error()));
        if (! saved.ok)
            return saved;
    }

    // The bytes reach the disk before the name does, so a crash cannot leave a short file.
    if (! syncPath (file, false))
        return refused (describeErrno (errno));
    if (! replaceAtomically (file, target))
        return refused (describeErrno (errno));
    return LoadResult::success();
}
} // namespace tulo::project
