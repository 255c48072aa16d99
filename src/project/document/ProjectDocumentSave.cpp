/*
 * Saves the document by capturing a snapshot into a bundle and writing that bundle on a pool
 * thread. A save first passes its checks and clears left-over temporary files; startSaveJob then
 * raises a busy flag and queues the job, or runs it within the call when runJobsInline is set.
 * finishSave lowers the flag and hands the outcome to the completion. A success returned by the
 * starting call therefore means only that the save was started; a failed write is reported through
 * the completion. The path of the last project is stored after a successful saveTo and read back
 * by lastProjectToReopen.
 */
#include "project/document/ProjectDocument.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"
#include "project/format/StateDefaults.h"
#include "state/Identifiers.h"

namespace tulo::project
{
/** The write of one snapshot, on a pool thread; the outcome goes back to the message thread. */
struct ProjectDocument::SaveJob final : juce::ThreadPoolJob
{
    SaveJob() : juce::ThreadPoolJob ("tulo project save") {}

    // Can run only once per job, because it gives up the bundle at the end. The callback lets the
    // writer ask whether the pool wants this job to stop.
    LoadResult write()
    {
        const auto result = writeBundleToFile (*bundle, juce::File (target), progress, [this]
                                               { return shouldExit(); });
        // Frees the snapshot here, on the writing thread, rather than keeping its memory until the
        // job itself is deleted.
        bundle.reset();
        return result;
    }

    JobStatus runJob() override
    {
        auto result = write();
        // The posted call carries its own copies, since the pool may delete the job as soon as
        // runJob returns, before the message thread gets round to it. The weak reference is tested
        // there, so a document closed in the meantime is skipped and its completion never runs.
        juce::MessageManager::callAsync ([document = document, result, completion = std::move (completion), stamp = stamp, quiet = quiet]
                                         {
                                             if (auto* owner = document.get())
                                                 owner->finishSave (result, completion, stamp, quiet); });
        return jobHasFinished;
    }

    std::unique_ptr<ProjectBundle> bundle;
    juce::String target;
    // Points into the document, which must outlive the write.
    std::atomic<float>* progress = nullptr;
    // Empty when the save must not change the document's savedModifiedAt.
    juce::String stamp;
    juce::WeakReference<ProjectDocument> document;
    std::function<void (LoadResult)> completion;
    bool quiet = false;
};

LoadResult ProjectDocument::checkTargetFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return LoadResult::failure ("No file");
    // The stale-file sweep would take such a name for a left-over and delete the file later.
    if (isTempFileName (file.getFileName()))
        return LoadResult::failure ("Choose a new name");
    return LoadResult::success();
}

// Runs at most once per document and looks only in the projects folder, or its override. A target
// elsewhere relies on removeAbandonedSaveCopies for its own left-overs.
void ProjectDocument::sweepOnce()
{
    if (foldersSwept)
        return;
    foldersSwept = true;
    const auto folder = projectsFolderOverride.has_value() ? juce::File (*projectsFolderOverride) : projectsFolder();
    removeStaleTempFiles (folder, staleTempFileSeconds);
}

// A failure returned from here means no job was started, and the completion is not called; the
// caller must handle that result itself.
LoadResult ProjectDocument::beginSave (const juce::File& file,
                                       bool stamp,
                                       std::function<void (LoadResult)> completion,
                                       bool quiet,
                                       const juce::String& recoveryOf)
{
    const auto gate = checkSaveAllowed();
    if (! gate.ok)
        return gate;
    if (const auto target = checkTargetFile (file); ! target.ok)
        return target;

    sweepOnce();
    removeAbandonedSaveCopies (file);

    auto bundle = std::make_unique<ProjectBundle>();
    juce::String stampText;
    if (stamp)
    {
        // The time goes into the live state before the snapshot is taken, so the file holds the
        // same text that finishSave later keeps in savedModifiedAt. The null undo manager keeps
        // the stamp out of the undo history.
        const SnapshotGuard guard (*this);
        stampText = isoTimestamp (juce::Time::getCurrentTime());
        processor.getProjectState().getOrCreateChildWithName (ids::metadata, nullptr).setProperty (ids::modifiedAt, stampText, nullptr);
    }
    captureSnapshot (*bundle);
    bundle->recoveryOf = recoveryOf;
    bundle->copyBorrowedAudio();
    return startSaveJob (std::move (bundle), file, stampText, std::move (completion), quiet);
}

LoadResult ProjectDocument::startSaveJob (std::unique_ptr<ProjectBundle> bundle,
                                          const juce::File& target,
                                          const juce::String& stamp,
                                          std::function<void (LoadResult)> completion,
                                          bool quiet)
{
    auto job = std::make_unique<SaveJob>();
    job->bundle = std::move (bundle);
    job->target = target.getFullPathName();
    job->progress = &saveProgress;
    job->stamp = stamp;
    job->document = this;
    job->completion = std::move (completion);
    job->quiet = quiet;

    // Progress and flags are set before the job can start; set after addJob, they could overwrite
    // what a fast job had already reported.
    saveProgress.store (0.0f);
    if (quiet)
    {
        savingQuietly = true;
    }
    else
    {
        saving = true;
        callListeners ([] (Listener& l)
                       { l.saveStarted(); });
        announceStateChanged();
    }

    if (runJobsInline)
    {
        // Inline, the completion has already run by the time this returns, and a failed write
        // still returns success here, just as in the pooled case.
        const auto result = job->write();
        finishSave (result, job->completion, stamp, quiet);
        return LoadResult::success();
    }

    // Passing true makes the pool delete the job when it is done, which is why the unique_ptr lets
    // go of it.
    jobPool.addJob (job.release(), true);
    return LoadResult::success();
}

void ProjectDocument::finishSave (const LoadResult& result, const std::function<void (LoadResult)>& completion, const juce::String& stamp, bool quiet)
{
    // The flag drops before any callback, so that callbacks see a document that is no longer
    // saving.
    if (quiet)
        savingQuietly = false;
    else
        saving = false;
    if (result.ok && stamp.isNotEmpty())
        savedModifiedAt = stamp;
    if (onSaveFinished)
        onSaveFinished();
    if (completion)
        completion (result);
    // Comes after the completion so that listeners see the modified flag as the completion left
    // it. Quiet saves announce neither their start nor their end.
    if (! quiet)
        announceStateChanged();
}

LoadResult ProjectDocument::saveTo (const juce::File& file)
{
    // Edits may arrive while the pool is writing. If the count is 7 here and an edit makes it 8
    // before the write ends, the numbers differ and the document stays modified, because the file
    // lacks that edit.
    const auto changesAtSnapshot = changeCount;
    juce::WeakReference<ProjectDocument> weak (this);
    return beginSave (
        file, true, [weak, changesAtSnapshot] (LoadResult result)
        {
            auto* document = weak.get();
            if (document == nullptr)
                return;
            if (result.ok)
            {
                if (document->changeCount == changesAtSnapshot)
                    document->modified = false;
                document->rememberLastOpened (document->currentFile);
            }
            else
            {
                // The file was never written: closing must still ask about the changes.
                document->setModifiedFlag();
            }
            document->callListeners ([&result] (Listener& l)
                                      { l.saveFinished (result); }); },
        false);
}

LoadResult ProjectDocument::saveToCurrentFile()
{
    if (currentFile == juce::File())
        return LoadResult::failure ("Untitled");
    return saveTo (currentFile);
}

LoadResult ProjectDocument::saveAsNamed (const juce::File& file, const juce::String& name)
{
    // beginSave checks this again, but the name and file change before that call, so a refusal has
    // to be caught here first.
    const auto gate = checkSaveAllowed();
    if (! gate.ok)
        return gate;
    const auto safeName = sanitiseFileName (name);
    if (safeName.isEmpty())
        return LoadResult::failure ("Name required");
    if (file.getFullPathName().isEmpty())
        return LoadResult::failure ("No file");

    const auto oldFile = currentFile;
    const auto oldName = getName();
    // The new name must be in place before saveTo takes its snapshot, and currentFile before the
    // completion remembers it as the last opened project.
    setName (safeName);
    currentFile = file;
    announceStateChanged();

    const auto result = saveTo (file);
    // Reached when the save could not start, so the document returns to its old name and file.
    if (! result.ok)
    {
        setName (oldName);
        currentFile = oldFile;
        announceStateChanged();
    }
    return result;
}

// Writes a copy under another name while the document keeps its own name, file and modified flag.
// The name inside the copy comes from the file name, cleaned by sanitiseFileName.
LoadResult ProjectDocument::saveCopyAs (const juce::File& file)
{
    const auto gate = checkSaveAllowed();
    if (! gate.ok)
        return gate;
    if (file.getFullPathName().isEmpty())
        return LoadResult::failure ("No file");
    if (currentFile != juce::File() && currentFile == file)
        return LoadResult::failure ("Choose a new name");
    if (isTempFileName (file.getFileName()))
        return LoadResult::failure ("Choose a new name");
    const auto safeName = sanitiseFileName (file.getFileNameWithoutExtension());
    if (safeName.isEmpty())
        return LoadResult::failure ("Name required");

    sweepOnce();
    removeAbandonedSaveCopies (file);

    auto bundle = std::make_unique<ProjectBundle>();
    captureSnapshot (*bundle);

    const auto stamp = isoTimestamp (juce::Time::getCurrentTime());
    // Name and time are set both in the metadata tree and in the bundle's own fields, so the two
    // agree in the written file.
    auto metadata = bundle->state.getOrCreateChildWithName (ids::metadata, nullptr);
    metadata.setProperty (ids::name, safeName, nullptr);
    metadata.setProperty (ids::modifiedAt, stamp, nullptr);
    bundle->name = safeName;
    bundle->modifiedAt = stamp;
    bundle->copyBorrowedAudio();

    juce::WeakReference<ProjectDocument> weak (this);
    return startSaveJob (
        std::move (bundle), file, {}, [weak] (LoadResult result)
        {
            if (auto* document = weak.get())
                document->callListeners ([&result] (Listener& l)
                                          { l.saveFinished (result); }); },
        false);
}

bool ProjectDocument::remembersLastProject() const
{
    if (rememberOverride.has_value())
        return *rememberOverride;
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

void ProjectDocument::rememberLastOpened (const juce::File& file)
{
    if (remembersLastProject() && file.getFullPathName().isNotEmpty())
        processor.getSettingsStore().set (ids::lastOpenedProject, file.getFullPathName());
}

juce::String ProjectDocument::lastProjectToReopen (SettingsStore& settings)
{
    if (! static_cast<bool> (settings.get (ids::reopenLastProjectOnLaunch)))
        return {};
    const auto path = settings.get (ids::lastOpenedProject).toString();
    if (path.isEmpty())
        return {};
    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        return path;
    // A path that no longer leads to a file is forgotten, so later calls stop at the empty check
    // above.
    settings.set (ids::lastOpenedProject, juce::String());
    return {};
}
} // namespace tulo::project
