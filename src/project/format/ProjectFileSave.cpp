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
