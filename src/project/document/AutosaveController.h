#pragma once

#include "project/document/ProjectDocument.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class SettingsStore;
}

namespace tulo::project
{
/** A recovery copy that no live instance owns and that is newer than its project. */
struct RecoverableAutosave
{
    juce::File autosaveFile;
    bool untitled = false;
    juce::File projectFile; // empty when untitled: the recovered project has no file
    juce::String displayName;
};

/** Writes a recovery copy of the document through its quiet save while it has unsaved
    changes, keeps the copy's owner lock fresh, and removes copies once nothing needs them.
    A copy records the full path of its project, so that recovery goes back to that file
    wherever it lies. One per document; the processor makes it after the document and
    destroys it first. Message thread. */
class AutosaveController final : public ProjectDocument::Listener
{
public:
    AutosaveController (ProjectDocument& document, SettingsStore& settings);
    ~AutosaveController() override;

    void start();
    /** One tick: heartbeat, and a copy when one is due. */
    void onTick();
    /** The setting's minutes, at least one, in milliseconds. */
    juce::int64 intervalMs() const;
    /** The timer period: the interval, at most an hour, so that heartbeats stay fresh. */
    int timerPeriodMs() const;
    int currentTimerIntervalMs() const;
    /** Makes a copy just taken back after a crash this controller's copy; it goes once this
        controller's own copy of the project has been written. */
    void adoptFile (const juce::File& autosaveFile);
    /** Nothing while the document has unsaved changes. */
    std::optional<RecoverableAutosave> findRecoverable() const;

    juce::File getCurrentAutosaveFile() const;
    const juce::String& getInstanceId() const noexcept { return instanceId; }
    /** Milliseconds since 1970; the system clock unless a test sets another. */
    void setClock (std::function<juce::int64()> clock) { now = std::move (clock); }

    /** Called with the registry mutex held. */
    bool keepsFileLocked (const juce::String& path) const;

    //==============================================================================
    /** "untitled-…" base names give base + ".tulo", others base + "--" + id + ".tulo"; an
        empty id gives base + ".tulo" and an empty base "Untitled". */
    static juce::File autosaveFileName (const juce::File& folder, const juce::String& baseName, const juce::String& instanceId);
    /** The name without extension and without a trailing "--" + 32 hex digits. */
    static juce::String projectNameOfAutosave (const juce::File& autosaveFile);
    static bool isInstanceSuffix (const juce::String& text);
    /** The project path a copy recorded, empty when it recorded none or cannot be read. */
    static juce::String recordedProjectPath (const juce::File& autosaveFile);
    static void discardAutosaveFile (const juce::File& autosaveFile);
    /** Deletes untitled copies older than the age except the newest one, and the left-overs
        of writes that never finished; answers how many copies went. */
    static int pruneAutosaves (const juce::File& folder, double maxAgeSeconds);
    static std::optional<RecoverableAutosave> findRecoverableAutosave (const juce::File& autosaveFolder);

    static constexpr juce::int64 maxTimerPeriodMs = 3600000;

    //==============================================================================
    void stateChanged() override;
    void saveFinished (const LoadResult& result) override;
    void changesDiscarded() override;

private:
    void copyFinished (const juce::String& file, juce::uint64 generationAtStart, const LoadResult& result);
    /** Every copy this controller holds goes: the project no longer needs any. */
    void dropAllCopies();
    void setCurrent (const juce::String& path);
    void restartTimer();

    ProjectDocument& document;
    SettingsStore& settings;
    std::unique_ptr<juce::Timer> timer;
    // Read by other instances under the registry mutex, so written under it too.
    juce::String currentAutosaveFile;
    std::vector<juce::String> obsoleteCopies;
    juce::String lastBaseName;
    juce::String instanceId;
    juce::int64 nextDueMs = 0;
    // Rises whenever the project is saved, discarded or renamed: a copy started before that
    // is of no use any more when it completes.
    juce::uint64 generation = 0;
    bool copyInFlight = false;
    std::function<juce::int64()> now;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutosaveController)
    JUCE_DECLARE_NON_COPYABLE (AutosaveController)
};
} // namespace tulo::project
