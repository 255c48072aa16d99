#pragma once

#include "engine/SampleAssignmentListener.h"
#include "project/document/CaptureSession.h"
#include "project/document/ExportOutcome.h"
#include "project/document/OfflineRender.h"
#include "project/format/History.h"
#include "project/format/LoadResult.h"
#include "project/format/ReadReport.h"
#include "project/format/StateChunkCache.h"
#include "state/BankSwitchListener.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class PluginProcessor;

namespace tulo
{
class SettingsStore;
}

namespace tulo::project
{
struct History;
class ProjectBundle;

/** One row of the checkpoint list. */
struct CheckpointInfo
{
    juce::int32 id = 0;
    juce::int32 ordinal = 0; // 1 for the newest
    juce::String label;
    juce::String createdAt;
    bool audioMissing = false; // it cannot be restored
};

/** Turns a disk image into a project bundle, appending what the project cannot hold. */
using DiskImageConverter = std::function<LoadResult (const juce::File&, ProjectBundle&, juce::StringArray&)>;

/** The open project seen as a document: which file it belongs to, whether the live project
    differs from it, the save jobs and the gates that keep verbs apart, the checkpoint history,
    the store references and the host-state bytes. The project itself lives in the processor's
    tree and the engine's cache; the processor creates the document last and owns it.

    Message thread unless a method says otherwise. */
class ProjectDocument
{
public:
    /** Every operation has an empty default; listeners are called in registration order. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void stateChanged() {}
        virtual void loadFinished (const LoadResult&) {}
        virtual void saveStarted() {}
        virtual void saveFinished (const LoadResult&) {}
        virtual void changesDiscarded() {}
        virtual void exportStarted (const juce::String& /*title*/, const juce::String& /*subtitle*/) {}
        virtual void exportFinished (const ExportOutcome&) {}
    };

    /** Runs a fill that belongs to starting a project, not to the user: neither its tree
        writes nor the sample assignments the engine announces for it afterwards, by posted
        calls, count as edits. Message thread. */
    void fillWithoutEdit (const std::function<void()>& fill);

    /** Raises the snapshot depth for its life: tree writes inside it are not user edits. */
    class SnapshotGuard
    {
    public:
        explicit SnapshotGuard (ProjectDocument& d) : document (d) { ++document.snapshotDepth; }
        ~SnapshotGuard() { --document.snapshotDepth; }

    private:
        ProjectDocument& document;
        JUCE_DECLARE_NON_COPYABLE (SnapshotGuard)
    };

    /** Lives on the stack of whatever applies a bundle to the live project. Closing drops the
        published host state, disarms the store throttle, settles the modified flag (clear
        after a complete apply, set after one that failed part-way) and tells listeners. */
    class ApplyScope
    {
    public:
        explicit ApplyScope (ProjectDocument& document);
        ~ApplyScope();

        void setResult (const LoadResult& outcome) { result = outcome; }
        void setClearModified (bool clear) { clearModified = clear; }
        /** The project no longer equals its source: it is marked modified on close. */
        void markIncomplete() { clearModified = false; }

    private:
        ProjectDocument& document;
        bool wasModified;
        bool clearModified = true;
        LoadResult result;
        JUCE_DECLARE_NON_COPYABLE (ApplyScope)
    };

    explicit ProjectDocument (PluginProcessor& processor);
    ~ProjectDocument();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void notifyChangesDiscarded();
    /** Tells the listeners of a load that ended outside an apply scope (a chunk that could
        not be read). */
    void notifyLoadFinished (const LoadResult& result);

    //==============================================================================
    juce::String getName() const;
    /** Renames the project in its metadata; a rename alone is not an edit. */
    void setName (const juce::String& name);
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::String& getSavedModifiedAt() const noexcept { return savedModifiedAt; }
    const ReadReport& getLastReadReport() const noexcept { return lastReadReport; }
    void setLastReadReport (const ReadReport& report) { lastReadReport = report; }
    const juce::String& getUntitledName() const noexcept { return untitledName; }
    /** The file's base name made safe, or the untitled name: what recovery copies are named by. */
    juce::String fileBaseName() const;
    juce::String defaultStemsName() const;

    bool isModified() const noexcept { return modified; }
    juce::uint64 getChangeCount() const noexcept { return changeCount; }
    /** Right after construction: a change that attaching noticed is no edit. */
    void clearModifiedAfterConstruction();
    /** Edits that bypass the tree (the master fader, sample assignments). */
    void markExternalEdit();

    bool isEmbedSettings() const;
    void setEmbedSettings (bool on);

    bool isSaving() const noexcept { return saving; }
    bool isSavingQuietly() const noexcept { return savingQuietly; }
    bool isExporting() const noexcept { return exporting; }
    bool isLoading() const noexcept { return loading; }
    bool isRestoring() const noexcept { return restoring; }
    /** Any thread. */
    float getSaveProgress() const noexcept { return saveProgress.load(); }
    float getExportProgress() const noexcept { return exportProgress.load(); }
    /** Any thread. */
    int getApplyDepth() const noexcept { return applyDepth.load(); }
    int getSnapshotDepth() const noexcept { return snapshotDepth; }

    /** The export verbs raise and lower it around their work. */
    void setExporting (bool on);

    //==============================================================================
    // Gates. Each answers ok, or the first reason that refuses.

    /** "Export in progress", "A save is already in progress", "A load is in progress", then
        "Pad job in progress" while a pad job is in flight (a save then would lose the pad). */
    LoadResult checkSaveAllowed() const;
    /** The checkpoint-restore gate. */
    LoadResult checkRestoreAllowed() const;
    /** Empty when a checkpoint may be taken now, else a lower-case reason. */
    juce::String busyReason() const;
    /** A load into the pad is in flight: a stale `loading` flag (no sample id, or the sample
        already cached) does not count. */
    bool isPadLoadInFlight (int pad) const;
    /** The sample loader has a load of the pad pending, the engine resamples it, or a load
        into it is in flight: the pad does not hold what it will hold. */
    bool isPadJobInFlight (int pad) const;

    //==============================================================================
    // History and store references. Any thread.

    /** Never null: a shared empty history while the document has none. */
    std::shared_ptr<const History> getHistory() const;
    void setHistory (std::shared_ptr<const History> history);
    /** The history read with a bundle; its next checkpoint id is put above every held one. */
    void installLoadedHistory (std::shared_ptr<History> history);

    void setStoreReferences (std::shared_ptr<const UnresolvedReceipts> receipts, std::set<juce::String> hashes);
    std::shared_ptr<const UnresolvedReceipts> getUnresolvedReceipts() const;
    /** Every store entry the open project keeps alive. */
    std::set<juce::String> storeReferenceSet() const;

    //==============================================================================
    // Saving. Every verb answers at once; ok means a job was queued, and the outcome comes
    // through `saveFinished`.

    LoadResult saveTo (const juce::File& file);
    LoadResult saveToCurrentFile();
    LoadResult saveAsNamed (const juce::File& file, const juce::String& name);
    LoadResult saveCopyAs (const juce::File& file);
    /** `recoveryOf`, for recovery copies only, records the project's full path in the copy. */
    LoadResult beginSave (const juce::File& file,
                          bool stamp,
                          std::function<void (LoadResult)> completion,
                          bool quiet,
                          const juce::String& recoveryOf = {});
    void rememberLastOpened (const juce::File& file);
    static juce::String lastProjectToReopen (SettingsStore& settings);

    //==============================================================================
    // Opening. A verb refused at its gate, or a file that cannot be read, leaves the document
    // as it was. A project that could be applied only in part is untitled and modified, so
    // that a save never writes the mixture over the file it came from.

    /** In the background; ok means the read was queued (inline jobs: the final result).
        `adoptAs`, when given, is the project's file from then on in place of the one read:
        the file a temporary copy was made of. */
    LoadResult load (const juce::File& file, const juce::File& adoptAs = {});
    LoadResult loadFileNow (const juce::File& file);
    /** An empty untitled project; a failed apply is answered, the identity reset all the same. */
    LoadResult newProject (bool loadStockKit);
    /** A recovery copy, bound to the project file it was a copy of (empty: untitled); the
        document stays modified. */
    LoadResult loadRecoveredFile (const juce::File& autosaveFile, const juce::File& projectFile);
    /** A disk image as a new untitled, modified project, through the disk-image converter. */
    LoadResult importDiskImage (const juce::File& file, juce::StringArray* reportOut = nullptr);
    /** A project of an older generation as a new untitled, modified project, with a line for
        every setting left behind. */
    LoadResult importLegacyFile (const juce::File& file, juce::StringArray* reportOut = nullptr);
    void applyLoadedBundle (std::unique_ptr<ProjectBundle> bundle, const juce::File& file);
    void adoptLoadedFile (const juce::File& file);
    void resetIdentity();
    /** Entries read and entries in all of the running background load. Any thread. */
    int getLoadDone() const noexcept { return loadDone.load (std::memory_order_relaxed); }
    int getLoadTotal() const noexcept { return loadTotal.load (std::memory_order_relaxed); }
    void setDiskImageConverter (DiskImageConverter converter) { diskImageConverter = std::move (converter); }

    //==============================================================================
    // Checkpoints.

    /** The new checkpoint's id; empty off the message thread, while busy, or when the project
        equals the newest checkpoint or repeats its label. */
    std::optional<juce::int32> takeCheckpoint (const juce::String& label);
    std::optional<juce::int32> createCheckpoint (const ProjectBundle& snapshot, const juce::String& label, bool skipIfSameLabel);
    /** Takes "Before restore" first; the document ends modified. */
    LoadResult restoreCheckpoint (juce::int32 id);
    std::vector<CheckpointInfo> listCheckpoints() const;
    /** Only the newest checkpoint can be dropped, and only by its id. */
    bool dropNewestCheckpoint (juce::int32 id);
    void clearHistory();
    static constexpr juce::int64 historyBudgetBytes = 67108864;

    //==============================================================================
    // Host state.

    /** The project as container bytes: the cached chunk while an export renders or a bundle
        is applied (the live tree must not be read then), else a fresh snapshot through the
        state cache. Store mode 1 lets pad audio go into the shared sample store; after the
        store failed it stays out for one throttle interval. */
    LoadResult writeHostState (juce::MemoryBlock& target, int storeMode);
    LoadResult captureHostState (juce::MemoryBlock& target, int storeMode) { return writeHostState (target, storeMode); }
    /** Snapshot and encode without the cache's reuse, publishing under the generation rule. */
    LoadResult serializeToMemory (juce::MemoryBlock& target);

    StateChunkCache& getStateCache() noexcept { return stateCache; }
    static constexpr juce::uint32 storeRetryIntervalMs = 60000;

    //==============================================================================
    // Hooks and seams; the product leaves them at their defaults.

    std::function<void (juce::MemoryBlock&, int)> preSerializeHook;
    std::function<void()> onSaveFinished;
    std::function<void (const juce::String&)> onChangeReason;
    /** The millisecond counter of the host-state throttle; the framework's by default. */
    void setMillisecondClock (std::function<juce::uint32()> clock) { millisecondClock = std::move (clock); }
    void setRunJobsInline (bool inlineJobs) noexcept { runJobsInline = inlineJobs; }
    void setProjectsFolderOverride (std::optional<juce::String> folder) { projectsFolderOverride = std::move (folder); }
    void setRememberLastProjectOverride (std::optional<bool> remember) { rememberOverride = remember; }

private:
    struct Observer;
    struct SaveJob;
    struct SaveOutcome;
    struct LoadJob;
    struct LoadSucceeded;
    struct LoadFailed;

    /** Calls every listener in registration order; one removed meanwhile is skipped. */
    template <typename Callback>
    void callListeners (Callback&& callback)
    {
        const auto registered = listeners;
        for (auto* listener : registered)
            if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
                callback (*listener);
    }

    void noteChange (const juce::String& reason);
    void setModifiedFlag();
    void announceStateChanged();
    void sweepOnce();
    /** "No file" for an empty path, "Choose a new name" for a name the stale-file sweep
        would delete. */
    static LoadResult checkTargetFile (const juce::File& file);
    LoadResult startSaveJob (std::unique_ptr<ProjectBundle> bundle,
                             const juce::File& target,
                             const juce::String& stamp,
                             std::function<void (LoadResult)> completion,
                             bool quiet);
    void finishSave (const LoadResult& result, const std::function<void (LoadResult)>& completion, const juce::String& stamp, bool quiet);
    bool remembersLastProject() const;
    /** The published chunk, else the last one handed out before it was dropped. */
    std::shared_ptr<const juce::MemoryBlock> chunkForBusyProject() const;
    /** The live project into the bundle, inside a snapshot guard. */
    void captureSnapshot (ProjectBundle& bundle);
    void applyClosed (bool wasModified, bool clearModified, const LoadResult& result);
    /** `isPadJobInFlight` for any pad; `startingPad`'s own pending load in the sample loader
        is left out (it is the one starting). */
    bool anyPadJobInFlight (int startingPad = -1) const;
    /** Before a pad job changes its pad: the host state of the project as it is now is
        published, so that a host asking during the job gets this instead of a pad that is
        neither the old sound nor the new one. */
    void padJobStarting (int pad);
    /** Snapshots, encodes through the state cache and publishes; null on failure with the
        text in `status`. */
    std::shared_ptr<const juce::MemoryBlock> encodeHostState (LoadResult& status, int storeMode);
    /** "Export in progress", "A save is in progress", "A load is in progress"; a quiet save
        refuses every verb but a new project. */
    LoadResult checkLoadAllowed (bool newProjectVerb) const;
    /** Reads a file on this thread, or refuses it before the live project is touched. */
    LoadResult readForApply (ProjectBundle& bundle, const juce::File& file) const;
    /** Applies inside an apply scope; a failure leaves the document untitled and modified. */
    LoadResult applyBundle (ProjectBundle& bundle);
    /** The import flow that disk images and legacy projects share, with its converter. */
    LoadResult importThrough (const juce::File& file, const DiskImageConverter& converter, juce::StringArray* reportOut);
    void loadFailed (const LoadResult& result);
    void detachFromFile();
    void markModifiedAndAnnounce();

    PluginProcessor& processor;
    std::unique_ptr<Observer> observer;
    juce::File currentFile;
    juce::String savedModifiedAt;
    ReadReport lastReadReport;
    bool modified = false;
    int snapshotDepth = 0;
    std::atomic<int> applyDepth { 0 };
    StateChunkCache stateCache;

    mutable juce::CriticalSection storeReferencesLock;
    std::shared_ptr<const UnresolvedReceipts> unresolvedReceipts;
    std::shared_ptr<const std::set<juce::String>> readReferences;
    std::shared_ptr<const std::set<juce::String>> hostStateReferences;

    juce::uint32 storeFailedAtMs = 0;
    bool storeThrottleArmed = false;
    std::function<juce::uint32()> millisecondClock;

    mutable juce::CriticalSection historyLock;
    std::shared_ptr<const History> history;

    bool restoring = false;
    juce::uint64 changeCount = 0;
    bool saving = false;
    bool savingQuietly = false;
    bool exporting = false;
    bool loading = false;
    std::atomic<float> saveProgress { 0.0f };
    std::atomic<float> exportProgress { 0.0f };
    std::atomic<int> loadDone { 0 };
    std::atomic<int> loadTotal { 0 };
    DiskImageConverter diskImageConverter;
    CheckpointBlobCache blobCache;
    bool foldersSwept = false;
    juce::String untitledName;
    bool runJobsInline = false;
    std::optional<bool> rememberOverride;
    std::optional<juce::String> projectsFolderOverride;
    std::vector<Listener*> listeners;
    juce::ThreadPool jobPool;

    //==============================================================================
    // Exports and live captures (ProjectDocumentExport.cpp, ProjectDocumentCapture.cpp).
    // Every verb answers at once; ok means the export or capture started, and its outcome
    // comes through `exportFinished`.
public:
    /** "Export in progress", "A save is in progress", "A load is in progress", "Stop sampling
        first", "Stop recording first". */
    LoadResult checkExportAllowed() const;
    /** Audio running at the engine, which mixdowns, stems and live captures need. Without it
        the standalone program names the menu that chooses a device; a host's editor says
        "Audio not ready". */
    LoadResult checkAudioReady() const;
    /** What the standalone program says wherever sound needs an audio device and none is open. */
    static juce::String noAudioDeviceMessage();
    /** The beat into one stereo WAV file: captured live while it plays when
        `exportRealtimeCapture` is on, else rendered offline. */
    LoadResult recordBeat (const juce::File& file);
    /** The master and one file per mix group (or per pad, by `stemsExportMode`) of the pads
        the exported segments play, zipped into the file. */
    LoadResult exportStems (const juce::File& zipFile);
    /** The pad's sample as a stereo WAV file at the sample's own rate. */
    LoadResult exportPad (int pad, const juce::File& file);
    /** `exportPad` into the Pads export folder, under the pad's name or slot, never over a file. */
    LoadResult exportPadToPadsFolder (int pad);
    /** The Pads export folder, created when missing; an empty file when it cannot be had. */
    juce::File padExportsFolder();
    /** Asks a running export or capture to stop; it ends with "Export cancelled". */
    void cancelExport();

    /** The project as an SP-1200 HFE floppy image or ".sp12" disk image, written over the
        target in one step before the verb returns; a project that does not fit is refused
        with the kit's first problem and nothing is written. */
    LoadResult exportHfe (const juce::File& file);
    LoadResult exportSp12 (const juce::File& file);
    /** How many losses a ".sp12" export of the project would report. */
    juce::int32 sp12ExportLossCount();

    /** A live capture runs; it leaves the engine and the tree alone, so saves go on meanwhile. */
    bool isCapturing() const noexcept { return captureSession != nullptr; }
    bool isCaptureArmed() const noexcept;
    bool isCaptureRecording() const noexcept;
    /** The capture has ended and its file is still being written out. */
    bool isCaptureFinishing() const noexcept;
    /** The title of the export or capture that runs ("Record Beat", "Export Stems", ...);
        empty when none runs. */
    juce::String getRunningExportTitle() const;
    void setExportFolderOverride (std::optional<juce::String> folder) { exportFolderOverride = std::move (folder); }

private:
    struct ExportJob;

    LoadResult startExport (RenderRequest request,
                            const juce::String& title,
                            const juce::String& subtitle,
                            std::unique_ptr<juce::AudioBuffer<float>> rendered,
                            double renderedRate,
                            const juce::File& zipTarget,
                            const juce::File& stemsFolder);
    void deliverExportOutcome (const ExportOutcome& outcome);
    LoadResult exportDiskImage (const juce::File& file, bool hfe);
    /** Adds "Clipped!" to a successful outcome that clipped, then tells the listeners. */
    void announceExportFinished (ExportOutcome outcome);
    /** The notes an offline render carries: groups playing on other outputs, the deck. */
    juce::StringArray offlineRenderNotes() const;
    LoadResult startCapture (const juce::File& file);
    void captureFinished (CaptureResult result);

    std::unique_ptr<CaptureSession> captureSession;
    juce::String runningExportTitle;
    std::optional<juce::String> exportFolderOverride;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectDocument)
    JUCE_DECLARE_NON_COPYABLE (ProjectDocument)
};

/** "untitled-" + 32 lower-case hex digits of a fresh random UUID. */
juce::String makeUntitledName();
} // namespace tulo::project
