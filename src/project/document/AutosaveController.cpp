/*
 * Writes recovery copies of a changed document on a timer and finds the one worth offering at the
 * next start. A tick refreshes the owner locks, then may queue a quiet save whose completion makes
 * the new file current and deletes the copies it replaces. A generation counter tells that
 * completion whether the project was saved, discarded or renamed meanwhile. The paths a controller
 * claims are guarded by the registry mutex, which is released before files or locks are touched.
 * Nothing is written until start() has run or onTick() is called directly.
 */
#include "project/document/AutosaveController.h"

#include "processor/SettingsStore.h"
#include "project/document/LambdaTimer.h"
#include "project/document/OwnerLock.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ContainerReader.h"
#include "state/Identifiers.h"

#include <algorithm>

namespace tulo::project
{
namespace
{
    juce::String newInstanceId() { return juce::Uuid().toString(); }

    juce::int64 modifiedMs (const juce::File& file) { return file.getLastModificationTime().toMilliseconds(); }

    juce::Array<juce::File> copiesIn (const juce::File& folder)
    {
        // Looks in this folder only, not below it. The pattern can also match temporary files, so
        // callers filter with isTempFileName().
        return folder.findChildFiles (juce::File::findFiles, false, "*.tulo");
    }

    /** Deletes a copy of ours and its lock; another owner's copy stays. */
    void deleteCopy (const juce::File& file)
    {
        // The lock goes first, because discardAutosaveFile() leaves a file that counts as in use.
        // Callers have also taken the path out of currentAutosaveFile and obsoleteCopies, where
        // keepsFileLocked() would still claim it, and have let go of the registry mutex.
        OwnerLock::remove (file);
        AutosaveController::discardAutosaveFile (file);
    }

    /** Lock temporaries of a writer that was killed between its write and its move. */
    void removeStaleLockTemps (const juce::File& folder)
    {
        // A younger temporary may belong to a writer that is still busy, so only those past the
        // age limit go.
        const auto cutoff = juce::Time::currentTimeMillis() - static_cast<juce::int64> (staleTempFileSeconds * 1000.0);
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*_temp*.owner"))
            if (modifiedMs (file) <= cutoff)
                file.deleteFile();
    }
} // namespace

// Entering the registry lets other instances ask which files this one claims, so it comes before
// any copy can exist.
AutosaveController::AutosaveController (ProjectDocument& d, SettingsStore& s)
    : document (d), settings (s), lastBaseName (d.fileBaseName()), instanceId (newInstanceId()), now ([]
                                                                                                      { return juce::Time::currentTimeMillis(); })
{
    {
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        autosaveRegistry().insert (this);
    }
    document.addListener (this);
}

AutosaveController::~AutosaveController()
{
    // Callbacks and ticks are cut off first, so that neither can change the claimed paths while
    // they are collected below.
    document.removeListener (this);
    timer.reset();
    std::vector<juce::String> held;
    {
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        autosaveRegistry().erase (this);
        held = obsoleteCopies;
        held.push_back (currentAutosaveFile);
    }
    // The copies stay for the next start; only the claim on them goes.
    for (const auto& path : held)
        if (path.isNotEmpty())
            OwnerLock::remove (juce::File (path));
}

void AutosaveController::start()
{
    if (timer == nullptr)
        timer = std::make_unique<LambdaTimer> ([this]
                                               { onTick(); });
    // The first copy is due one whole interval after the start, not at once.
    nextDueMs = now() + intervalMs();
    restartTimer();
}

juce::int64 AutosaveController::intervalMs() const
{
    // A setting of 0 or less counts as one minute: 0 gives 60000 ms, 5 gives 300000 ms.
    return static_cast<juce::int64> (juce::jmax (static_cast<int> (settings.get (ids::autosaveIntervalMinutes)), 1)) * 60000;
}

int AutosaveController::timerPeriodMs() const
{
    // With 90 minutes set, the period is cut from 5400000 to 3600000 ms: the tick after one hour
    // only refreshes the locks, and the one after two hours finds the copy due.
    return static_cast<int> (juce::jmin (intervalMs(), maxTimerPeriodMs));
}

int AutosaveController::currentTimerIntervalMs() const
{
    return timer != nullptr && timer->isTimerRunning() ? timer->getTimerInterval() : 0;
}

void AutosaveController::restartTimer()
{
    if (timer != nullptr)
        timer->startTimer (timerPeriodMs());
}

juce::File AutosaveController::getCurrentAutosaveFile() const
{
    const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
    return currentAutosaveFile.isEmpty() ? juce::File() : juce::File (currentAutosaveFile);
}

bool AutosaveController::keepsFileLocked (const juce::String& path) const
{
    // Obsolete copies count as claimed too, since they may be the only recovery data until a newer
    // copy is complete. This takes no lock itself: the mutex is not recursive and the caller holds
    // it.
    return currentAutosaveFile == path || std::find (obsoleteCopies.begin(), obsoleteCopies.end(), path) != obsoleteCopies.end();
}

void AutosaveController::setCurrent (const juce::String& path)
{
    const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
    currentAutosaveFile = path;
}

void AutosaveController::onTick()
{
    const auto tickMs = now();

    std::vector<juce::String> held;
    {
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        held = obsoleteCopies;
        held.push_back (currentAutosaveFile);
    }
    // The heartbeat: rewriting the lock shows that the owner is alive. A path without a file gets
    // none, so no lock is left lying without its copy.
    for (const auto& path : held)
        if (path.isNotEmpty() && juce::File (path).existsAsFile())
            OwnerLock::write (juce::File (path));

    // Zero means start() has not run, and then the first tick is due at once.
    if (nextDueMs == 0 || tickMs >= nextDueMs)
    {
        // A copy waits while another save, an export or an earlier copy is under way. A turn
        // skipped here is not made up for: the due time below still moves on by a whole interval.
        if (static_cast<bool> (settings.get (ids::autosaveEnabled)) && document.isModified() && ! document.isSaving()
            && ! document.isSavingQuietly() && ! document.isExporting() && ! copyInFlight)
        {
            const auto folder = ensureFolder (autosaveFolder());
            if (folder != juce::File())
            {
                const auto file = autosaveFileName (folder, document.fileBaseName(), instanceId).getFullPathName();
                // copyFinished() compares this with the generation at that time to see whether the
                // copy is still wanted.
                const auto startedAt = generation;
                // The save may complete after this controller is gone, and the callback then does
                // nothing.
                juce::WeakReference<AutosaveController> weak (this);
                // Set before the call, so that a completion arriving inside beginSave() could
                // still clear it.
                copyInFlight = true;
                lastBaseName = document.fileBaseName();
                const auto queued = document.beginSave (
                    juce::File (file), false, [weak, file, startedAt] (LoadResult result)
                    {
                        if (auto* controller = weak.get())
                            controller->copyFinished (file, startedAt, result); },
                    true,
                    document.getCurrentFile().getFullPathName());
                // A save that was not queued must not leave the flag set, or no later tick would
                // write a copy.
                if (! queued.ok)
                    copyInFlight = false;
            }
        }
        // Counted from this tick and not from the old due time, so a late tick is not followed by
        // a burst of copies.
        nextDueMs = tickMs + intervalMs();
    }
    // Restarting on each tick lets a changed interval setting take effect.
    restartTimer();
}

void AutosaveController::copyFinished (const juce::String& file, juce::uint64 startedAt, const LoadResult& result)
{
    copyInFlight = false;
    if (! result.ok)
        return; // whatever copies there were stay

    if (startedAt != generation)
    {
        // Saved, discarded or renamed while the copy was written: it holds nothing needed.
        {
            const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
            obsoleteCopies.erase (std::remove (obsoleteCopies.begin(), obsoleteCopies.end(), file), obsoleteCopies.end());
        }
        deleteCopy (juce::File (file));
        return;
    }

    // The new copy is complete, so the older ones can go. A path equal to the new file is left
    // out, as that file has just been rewritten under the same name and deleting it would lose the
    // new copy.
    std::vector<juce::String> replaced;
    {
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        if (currentAutosaveFile.isNotEmpty() && currentAutosaveFile != file)
            replaced.push_back (currentAutosaveFile);
        for (const auto& old : obsoleteCopies)
            if (old != file)
                replaced.push_back (old);
        obsoleteCopies.clear();
        currentAutosaveFile = file;
    }
    // The new copy is claimed before the old ones are deleted.
    OwnerLock::write (juce::File (file));
    for (const auto& old : replaced)
        deleteCopy (juce::File (old));
}

void AutosaveController::adoptFile (const juce::File& autosaveFile)
{
    setCurrent (autosaveFile.getFullPathName());
    // Taking the present name here keeps the next stateChanged() from seeing a rename and moving
    // the adopted copy to the obsolete ones.
    lastBaseName = document.fileBaseName();
    OwnerLock::write (autosaveFile);
}

// Acts only when the base name differs from the last one seen. Going from "Beat" to "Song" makes
// the copy of "Beat" obsolete and leaves no current one; going back to "Beat" before a copy of
// "Song" is complete makes it current again.
void AutosaveController::stateChanged()
{
    const auto name = document.fileBaseName();
    if (lastBaseName.isNotEmpty() && name != lastBaseName)
    {
        // The copies of the old name stay until something replaces them: a Save As may still fail.
        const auto folder = autosaveFolder();
        const auto oldFile = autosaveFileName (folder, lastBaseName, instanceId).getFullPathName();
        const auto newFile = autosaveFileName (folder, name, instanceId).getFullPathName();
        {
            const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
            auto keep = [this] (const juce::String& path)
            {
                if (path.isNotEmpty() && std::find (obsoleteCopies.begin(), obsoleteCopies.end(), path) == obsoleteCopies.end())
                    obsoleteCopies.push_back (path);
            };
            keep (currentAutosaveFile);
            // The old name's own file may exist although currentAutosaveFile names another, such
            // as an adopted copy.
            if (juce::File (oldFile).existsAsFile())
                keep (oldFile);
            currentAutosaveFile = {};
            // Back to a name whose copy is still here (a Save As that was refused): it is current again.
            const auto back = std::find (obsoleteCopies.begin(), obsoleteCopies.end(), newFile);
            if (back != obsoleteCopies.end())
            {
                currentAutosaveFile = newFile;
                obsoleteCopies.erase (back);
            }
        }
        // A copy still being written carries the old name, and copyFinished() will now delete it.
        ++generation;
    }
    lastBaseName = name;
}

void AutosaveController::dropAllCopies()
{
    // Raised first, so a copy still being written is deleted when it completes instead of becoming
    // current.
    ++generation;
    std::vector<juce::String> held;
    {
        const std::lock_guard<std::mutex> hold (autosaveRegistryMutex());
        held = obsoleteCopies;
        held.push_back (currentAutosaveFile);
        obsoleteCopies.clear();
        currentAutosaveFile = {};
    }
    // The file a running copy writes may be in neither field yet, so its path is worked out from
    // the name. It may repeat one already held, which does no harm: discardAutosaveFile() passes
    // over a missing file.
    held.push_back (autosaveFileName (autosaveFolder(), document.fileBaseName(), instanceId).getFullPathName());
    for (const auto& path : held)
        if (path.isNotEmpty())
            deleteCopy (juce::File (path));
    lastBaseName = document.fileBaseName();
}

void AutosaveController::saveFinished (const LoadResult& result)
{
    // After a failed save the unsaved changes still depend on the copies.
    if (result.ok)
        dropAllCopies();
}

void AutosaveController::changesDiscarded() { dropAllCopies(); }

std::optional<RecoverableAutosave> AutosaveController::findRecoverable() const
{
    if (document.isModified())
        return std::nullopt;
    return findRecoverableAutosave (autosaveFolder());
}

//==============================================================================
juce::File AutosaveController::autosaveFileName (const juce::File& folder, const juce::String& baseName, const juce::String& id)
{
    const auto base = baseName.isEmpty() ? juce::String ("Untitled") : baseName;
    // The id keeps two instances with projects of the same name from writing one file. The test
    // minds case, so the fallback "Untitled" does get an id.
    if (id.isEmpty() || base.startsWith ("untitled-"))
        return folder.getChildFile (base + ".tulo");
    return folder.getChildFile (base + "--" + id + ".tulo");
}

bool AutosaveController::isInstanceSuffix (const juce::String& text)
{
    // The form juce::Uuid::toString() gives: 32 lower-case hex digits. Upper-case digits do not
    // match.
    return text.length() == 32 && text.containsOnly ("0123456789abcdef");
}

juce::String AutosaveController::projectNameOfAutosave (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    // The last "--" is taken, because a project name may hold one itself: "a--b" plus a suffix
    // gives "a--b", while a file named just "a--b" keeps its whole name.
    const auto split = name.lastIndexOf ("--");
    if (split > 0 && isInstanceSuffix (name.substring (split + 2)))
        return name.substring (0, split);
    return name;
}

juce::String AutosaveController::recordedProjectPath (const juce::File& file)
{
    ProjectBundle manifest;
    if (! readManifestFromFile (manifest, file).ok)
        return {};
    const auto& path = manifest.recoveryOf;
    // An empty or relative path counts as none recorded, since it cannot say which file the copy
    // belongs to.
    return juce::File::isAbsolutePath (path) ? path : juce::String();
}

void AutosaveController::discardAutosaveFile (const juce::File& file)
{
    // The order matters: the lock is removed only after the file has really been deleted, so a
    // copy that stays keeps its lock.
    if (file.getFullPathName().isNotEmpty() && file.existsAsFile() && ! isAutosaveInUse (file) && file.deleteFile())
        OwnerLock::remove (file);
}

int AutosaveController::pruneAutosaves (const juce::File& folder, double maxAgeSeconds)
{
    if (! folder.isDirectory())
        return 0;
    removeStaleTempFiles (folder, staleTempFileSeconds);
    removeStaleLockTemps (folder);

    juce::Array<juce::File> untitled;
    for (const auto& file : copiesIn (folder))
        if (! isTempFileName (file.getFileName()) && isUntitledAutosaveName (projectNameOfAutosave (file) + ".tulo"))
            untitled.add (file);
    std::vector<std::pair<juce::int64, juce::File>> sorted;
    // Each time is read once, so the order and the age test below use the same value even if a
    // file changes meanwhile.
    for (const auto& file : untitled)
        sorted.emplace_back (modifiedMs (file), file);
    std::stable_sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b)
                      { return a.first > b.first; });

    const auto cutoff = juce::Time::currentTimeMillis() - static_cast<juce::int64> (maxAgeSeconds * 1000.0);
    int removed = 0;
    // Starts at 1 because the newest copy stays whatever its age. With copies 1, 10 and 40 days
    // old and a limit of 30, only the last goes.
    for (size_t i = 1; i < sorted.size(); ++i)
    {
        const auto& file = sorted[i].second;
        if (sorted[i].first < cutoff && ! isAutosaveInUse (file) && file.deleteFile())
        {
            OwnerLock::remove (file);
            ++removed;
        }
    }
    return removed;
}

std::optional<RecoverableAutosave> AutosaveController::findRecoverableAutosave (const juce::File& folder)
{
    if (! folder.isDirectory())
        return std::nullopt;

    std::vector<std::pair<juce::int64, juce::File>> sorted;
    for (const auto& file : copiesIn (folder))
        sorted.emplace_back (juce::jmax<juce::int64> (0, modifiedMs (file)), file);
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b)
               {
                   // Newest first; equal times fall back to the name, so the choice does not hang
                   // on the order the folder lists them in.
                   if (a.first != b.first)
                       return a.first > b.first;
                   return a.second.getFileName().compareIgnoreCase (b.second.getFileName()) < 0; });

    for (const auto& [copyMs, file] : sorted)
    {
        if (isTempFileName (file.getFileName()) || isAutosaveInUse (file))
            continue;
        const auto name = projectNameOfAutosave (file);
        // An untitled copy has no project file to compare with, so it is offered without a test of
        // age.
        if (isUntitledAutosaveName (name + ".tulo"))
            return RecoverableAutosave { file, true, {}, "Untitled" };

        // Only the path the copy recorded names its project; a guess could overwrite another.
        const auto recorded = recordedProjectPath (file);
        // Without a recorded path it is offered as untitled, but still shown under its name.
        if (recorded.isEmpty())
            return RecoverableAutosave { file, true, {}, name };
        const juce::File project (recorded);
        // A copy is worth offering only if its project is missing or older. A copy at 2000 ms
        // beats a project at 1500, but not one at 2000; then the search goes on to the next older
        // copy.
        if (! project.existsAsFile() || modifiedMs (project) < copyMs)
            return RecoverableAutosave { file, false, project, name };
    }
    return std::nullopt;
}
} // namespace tulo::project
