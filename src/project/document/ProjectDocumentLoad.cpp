/*
 * Brings projects in from files, autosaves, disk images and older formats, and starts new ones.
 * Reading and checking come first and touch nothing live; applyBundle then swaps the contents in
 * on the message thread. What follows settles the identity: a loaded file is adopted as the
 * current one, while an import or a new project ends up untitled. When an apply fails halfway the
 * document is detached from its file. In pooled mode LoadJob reads in the background and posts the
 * bundle back.
 */
#include "project/document/ProjectDocument.h"

#include "engine/AudioEngine.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/LegacyProjectImport.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ContainerReader.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    // Without a metadata child this gives an invalid tree, whose properties read as empty strings,
    // so callers need no check of their own.
    juce::ValueTree metadataOf (juce::ValueTree& root) { return root.getChildWithName (ids::metadata); }

    // Files in such a folder are passing copies. Their path must not become the current file, or
    // later saves would go there.
    bool isIncoming (const juce::File& file)
    {
        return file != juce::File() && file.getParentDirectory().getFileName().startsWith ("tulo-incoming-");
    }
} // namespace

/** Reads one project file on a pool thread; the bundle goes back to the message thread. */
struct ProjectDocument::LoadJob final : juce::ThreadPoolJob
{
    LoadJob() : juce::ThreadPoolJob ("tulo project load") {}

    JobStatus runJob() override;

    juce::File file;
    // When set, this path becomes the project's file instead of the one that was read.
    juce::File adoptAs;
    // Only the callbacks on the message thread resolve this reference; the pool thread just passes
    // it on.
    juce::WeakReference<ProjectDocument> document;
    // These point straight at the document's counters, so the document must outlive the running
    // job.
    std::atomic<int>* done = nullptr;
    std::atomic<int>* total = nullptr;
};

// Travels in a shared_ptr because the posted callback has to be copyable, and the unique_ptr to
// the bundle is not.
struct ProjectDocument::LoadSucceeded
{
    juce::WeakReference<ProjectDocument> document;
    std::unique_ptr<ProjectBundle> bundle;
    juce::File file;
};

struct ProjectDocument::LoadFailed
{
    juce::WeakReference<ProjectDocument> document;
    LoadResult result;
    juce::File file;
};

juce::ThreadPoolJob::JobStatus ProjectDocument::LoadJob::runJob()
{
    auto bundle = std::make_unique<ProjectBundle>();
    const auto storeRoot = sampleStoreRoot();
    auto* doneCounter = done;
    auto* totalCounter = total;
    const auto result = readBundleFromFile (*bundle, file, storeRoot.has_value() ? &*storeRoot : nullptr, [doneCounter, totalCounter] (int d, int t)
                                            {
                                                // Relaxed order is enough: the counters only show
                                                // progress, and the bundle itself travels with the
                                                // message.
                                                doneCounter->store (d, std::memory_order_relaxed);
                                                totalCounter->store (t, std::memory_order_relaxed); });

    if (result.ok)
    {
        auto message = std::make_shared<LoadSucceeded>();
        message->document = document;
        message->bundle = std::move (bundle);
        message->file = adoptAs != juce::File() ? adoptAs : file;
        juce::MessageManager::callAsync ([message]
                                         {
                                             // A record whose document is gone takes its bundle with it.
                                             if (auto* owner = message->document.get())
                                                 owner->applyLoadedBundle (std::move (message->bundle), message->file); });
    }
    else
    {
        auto message = std::make_shared<LoadFailed>();
        message->document = document;
        message->result = result;
        message->file = file;
        juce::MessageManager::callAsync ([message]
                                         {
                                             if (auto* owner = message->document.get())
                                                 owner->loadFailed (message->result); });
    }
    return jobHasFinished;
}

//==============================================================================
LoadResult ProjectDocument::checkLoadAllowed (bool newProjectVerb) const
{
    if (exporting)
        return LoadResult::failure ("Export in progress");
    if (saving || (savingQuietly && ! newProjectVerb))
        return LoadResult::failure ("A save is in progress");
    if (loading)
        return LoadResult::failure ("A load is in progress");
    return LoadResult::success();
}

// Whatever is refused here leaves the live project as it was, since only the local bundle has been
// filled.
LoadResult ProjectDocument::readForApply (ProjectBundle& bundle, const juce::File& file) const
{
    const auto storeRoot = sampleStoreRoot();
    const auto read = readBundleFromFile (bundle, file, storeRoot.has_value() ? &*storeRoot : nullptr);
    if (! read.ok)
        return read;
    return ProjectSerializer::checkReadable (bundle);
}

void ProjectDocument::detachFromFile()
{
    currentFile = juce::File();
    savedModifiedAt = {};
}

void ProjectDocument::markModifiedAndAnnounce()
{
    setModifiedFlag();
    announceStateChanged();
}

// The one place in these load paths where the live project is replaced. A result that is not ok
// can mean a half replaced project, so callers must not adopt a file after it.
LoadResult ProjectDocument::applyBundle (ProjectBundle& bundle)
{
    LoadResult result;
    {
        // The scope ends before the method returns, so callers adopt a file or announce a change
        // only after the apply is closed.
        ApplyScope scope (*this);
        result = ProjectSerializer::read (bundle, processor, &lastReadReport, true, &processor.getProjectSwapGate());
        scope.setResult (result);
        // An opened project keeps its empty pads: the start's kit, not yet in, no longer comes.
        if (result.ok)
            processor.clearStockKitLoadPending();
        if (! result.ok)
        {
            // Part of the file's project replaced the live one: saving it back over the file
            // would write neither.
            detachFromFile();
            scope.markIncomplete();
        }
    }
    return result;
}

//==============================================================================
LoadResult ProjectDocument::load (const juce::File& file, const juce::File& adoptAs)
{
    if (const auto gate = checkLoadAllowed (false); ! gate.ok)
        return gate;
    const auto own = adoptAs != juce::File() ? adoptAs : file;
    if (runJobsInline)
    {
        // loadFileNow has already adopted the file it read; a differing adoptAs path then takes
        // its place.
        const auto result = loadFileNow (file);
        if (result.ok && own != file)
            adoptLoadedFile (own);
        return result;
    }
    // What killed saves of this project left beside it goes before it is read.
    removeAbandonedSaveCopies (own);

    // The flag and the zeroed counters are set before the job is queued, so a second load is
    // refused at once and no progress of an earlier load shows.
    loading = true;
    loadDone.store (0, std::memory_order_relaxed);
    loadTotal.store (0, std::memory_order_relaxed);
    announceStateChanged();

    auto job = std::make_unique<LoadJob>();
    job->file = file;
    job->adoptAs = adoptAs;
    job->document = this;
    job->done = &loadDone;
    job->total = &loadTotal;
    jobPool.addJob (job.release(), true);
    return LoadResult::success();
}

// Lowers the flag before calling the listeners, so one of them may start another load from its
// callback.
void ProjectDocument::loadFailed (const LoadResult& result)
{
    loading = false;
    callListeners ([&result] (Listener& l)
                   { l.loadFinished (result); });
    announceStateChanged();
}

void ProjectDocument::applyLoadedBundle (std::unique_ptr<ProjectBundle> bundle, const juce::File& file)
{
    if (bundle == nullptr)
        return;
    // The job only read the file, so the check that readForApply makes for the direct routes is
    // done here, before anything live changes.
    if (const auto refusal = ProjectSerializer::checkReadable (*bundle); ! refusal.ok)
    {
        loadFailed (refusal);
        return;
    }
    loading = false;
    if (applyBundle (*bundle).ok)
        adoptLoadedFile (file);
    else
        announceStateChanged();
}

LoadResult ProjectDocument::loadFileNow (const juce::File& file)
{
    if (const auto gate = checkLoadAllowed (false); ! gate.ok)
        return gate;
    removeAbandonedSaveCopies (file);
    ProjectBundle bundle;
    if (const auto read = readForApply (bundle, file); ! read.ok)
        return read;
    const auto result = applyBundle (bundle);
    if (! result.ok)
        return result;
    adoptLoadedFile (file);
    return LoadResult::success();
}

// Makes the project just applied count as the saved state of the file. An incoming copy leaves the
// document without a file and gives it an untitled name.
void ProjectDocument::adoptLoadedFile (const juce::File& file)
{
    const auto incoming = isIncoming (file);
    currentFile = incoming ? juce::File() : file;
    if (incoming)
        untitledName = makeUntitledName();

    auto& root = processor.getProjectState();
    // A project without a stored name takes that of its file, without the extension. A stored name
    // wins, even if the file has been renamed since.
    if (file != juce::File() && metadataOf (root)[ids::name].toString().isEmpty())
        setName (sanitiseFileName (file.getFileNameWithoutExtension()));

    savedModifiedAt = metadataOf (root)[ids::modifiedAt].toString();
    // Cleared after setName, so filling in a missing name does not leave a freshly opened project
    // marked as modified.
    modified = false;
    rememberLastOpened (currentFile);
    announceStateChanged();
}

void ProjectDocument::resetIdentity()
{
    detachFromFile();
    modified = false;
    untitledName = makeUntitledName();
    if (processor.isEmbedSettings())
    {
        processor.setEmbedSettingsFlag (false);
        const SnapshotGuard guard (*this);
        processor.getChannelRoutingModel().removeEmbeddedSettings();
    }
    announceStateChanged();
}

LoadResult ProjectDocument::newProject (bool loadStockKit)
{
    if (const auto gate = checkLoadAllowed (true); ! gate.ok)
        return gate;

    ProjectBundle bundle;
    bundle.state = juce::ValueTree (ids::projectState);
    // A bare state tree goes through the same apply as a loaded file, so a new project needs no
    // clearing code of its own. The identity is reset even when that fails, and the remains are
    // then marked as modified.
    const auto result = applyBundle (bundle);
    resetIdentity();
    if (! result.ok)
    {
        // Whatever of the old project is left is no saved state of anything.
        markModifiedAndAnnounce();
        return result;
    }

    // applyBundle has just cancelled a pending stock kit, so the kit is asked for only now. Both
    // the argument and the user's setting must agree.
    if (loadStockKit && static_cast<bool> (processor.getSettingsStore().get (ids::loadStockSamplesOnStartup)))
        fillWithoutEdit ([this]
                         { processor.getAudioEngine().loadStockKitIntoEmptyPads(); });
    if (remembersLastProject())
        processor.getSettingsStore().set (ids::lastOpenedProject, juce::String());
    return LoadResult::success();
}

// Takes the contents from the autosave but the path from the project. It does not go through
// adoptLoadedFile, which would clear the modified flag although the recovered work is not yet in
// projectFile.
LoadResult ProjectDocument::loadRecoveredFile (const juce::File& autosaveFile, const juce::File& projectFile)
{
    if (const auto gate = checkLoadAllowed (false); ! gate.ok)
        return gate;
    removeAbandonedSaveCopies (projectFile);
    ProjectBundle bundle;
    if (const auto read = readForApply (bundle, autosaveFile); ! read.ok)
        return read;
    const auto result = applyBundle (bundle);
    if (! result.ok)
        return result;

    currentFile = projectFile;
    savedModifiedAt = metadataOf (processor.getProjectState())[ids::modifiedAt].toString();
    markModifiedAndAnnounce();
    return LoadResult::success();
}

LoadResult ProjectDocument::importDiskImage (const juce::File& file, juce::StringArray* reportOut)
{
    // With no converter installed the file is still sent through importThrough, so a busy document
    // answers with its own reason before the format is refused.
    if (diskImageConverter)
        return importThrough (file, diskImageConverter, reportOut);
    return importThrough (
        file, [] (const juce::File&, ProjectBundle&, juce::StringArray&)
        { return LoadResult::failure ("Unrecognized sampler\nfile format"); },
        reportOut);
}

LoadResult ProjectDocument::importLegacyFile (const juce::File& file, juce::StringArray* reportOut)
{
    return importThrough (
        file, [] (const juce::File& source, ProjectBundle& bundle, juce::StringArray& lines)
        { return importLegacyProjectFile (source, bundle, &lines); },
        reportOut);
}

// The converter fills a local bundle, and a failure there or in the check leaves the live project
// alone. The report lines reach the caller only after a full success.
LoadResult ProjectDocument::importThrough (const juce::File& file, const DiskImageConverter& converter, juce::StringArray* reportOut)
{
    if (const auto gate = checkLoadAllowed (false); ! gate.ok)
        return gate;

    ProjectBundle bundle;
    juce::StringArray lines;
    if (const auto converted = converter (file, bundle, lines); ! converted.ok)
        return converted;
    if (const auto refusal = ProjectSerializer::checkReadable (bundle); ! refusal.ok)
        return refusal;
    if (const auto result = applyBundle (bundle); ! result.ok)
        return result;

    // The source is not a project file, so the import keeps no path to it and a later save cannot
    // write over it.
    detachFromFile();
    untitledName = makeUntitledName();

    auto& root = processor.getProjectState();
    const auto stored = metadataOf (root)[ids::name].toString();
    auto chosen = stored.trim();
    // Placeholder names say nothing about the import, so the file name replaces them: "Untitled
    // Project" from DRUMS.IMG becomes DRUMS. The comparison below uses the untrimmed name, so "
    // Kit A " is also rewritten, as Kit A.
    if (chosen.isEmpty() || chosen.equalsIgnoreCase ("Untitled Project") || chosen.equalsIgnoreCase ("Imported Project"))
        chosen = file.getFileNameWithoutExtension();
    if (const auto safe = sanitiseFileName (chosen); safe != stored)
        setName (safe);

    markModifiedAndAnnounce();
    if (reportOut != nullptr)
        reportOut->addArray (lines);
    return LoadResult::success();
}
} // namespace tulo::project
