/*
 * Keeps the project's modified state and answers whether a save, restore or other work may start
 * now. An observer turns state-tree changes, sample assignments and master fader moves into edits,
 * which raise a change count and announce the first step from clean to modified. While the
 * snapshot depth is above zero these changes are ignored, which is how loads and fills avoid
 * looking like edits. The history and the store references are shared through immutable pointers
 * swapped under their own locks, so readers keep a consistent set while a replacement is
 * installed.
 */
#include "project/document/ProjectDocument.h"

#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/PluginProcessor.h"
#include "project/document/DiskImageConversion.h"
#include "project/document/ProjectFileNames.h"
#include "project/format/History.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

namespace tulo::project
{
namespace
{
    // Tests the node itself and then every ancestor, so anything nested at any depth below a
    // scratch node counts as scratch.
    bool isScratch (juce::ValueTree node)
    {
        for (; node.isValid(); node = node.getParent())
            if (node.hasType (ids::mixScratch) || node.hasType (ids::multiModeCache))
                return true;
        return false;
    }

    bool isIgnoredProperty (const juce::Identifier& property)
    {
        return property == ids::loading || property == ids::activeBank || property == ids::activeSegment
               || property == ids::turntableSelectedPad || property == ids::opaqueState || property == ids::padContentHash;
    }

    // An empty node of these types being added is not an edit; what is later put into it is.
    bool isContainerNode (const juce::Identifier& type)
    {
        return type == ids::song || type == ids::segment || type == ids::steps || type == ids::events;
    }
} // namespace

juce::String makeUntitledName()
{
    return "untitled-" + juce::Uuid().toString();
}

//==============================================================================
/** Decides what marks the project modified. */
struct ProjectDocument::Observer final : juce::ValueTree::Listener, BankSwitchListener, SampleAssignmentListener
{
    explicit Observer (ProjectDocument& d) : document (d) {}
    ~Observer() override { detach(); }

    void attach()
    {
        auto& processor = document.processor;
        tree = processor.getProjectState();
        tree.addListener (this);
        processor.getPadManager().addListener (this);
        processor.getAudioEngine().addSampleAssignmentListener (this);
        // Taken as the baseline before the hook is installed, so a first notice without a gain
        // change is not mistaken for an edit.
        lastMasterGain = processor.getAudioEngine().getMasterFaderGain();

        // The engine calls its hook for more than fader moves: only a changed gain is an edit.
        juce::WeakReference<ProjectDocument> weak (&document);
        processor.getAudioEngine().setChangeHook ([weak, this]
                                                  {
                                                      // The weak pointer must be checked before the
                                                      // captured observer is touched, because the document
                                                      // owns the observer and both end together.
                                                      auto* owner = weak.get();
                                                      if (owner == nullptr)
                                                          return;
                                                      const auto gain = owner->processor.getAudioEngine().getMasterFaderGain();
                                                      if (gain == lastMasterGain)
                                                          return;
                                                      lastMasterGain = gain;
                                                      owner->markExternalEdit(); });
        processor.getAudioEngine().setPadJobStartHook ([weak] (int pad)
                                                       {
                                                           if (auto* owner = weak.get())
                                                               owner->padJobStarting (pad); });
        attached = true;
    }

    void detach()
    {
        // Runs from the document's destructor and again from the observer's own; the flag makes
        // the second call do nothing.
        if (! attached)
            return;
        attached = false;
        auto& processor = document.processor;
        processor.getAudioEngine().removeSampleAssignmentListener (this);
        processor.getPadManager().removeListener (this);
        tree.removeListener (this);
        processor.getAudioEngine().setChangeHook ({});
        processor.getAudioEngine().setPadJobStartHook ({});
    }

    // Follows the processor to the state tree it returns after a bank switch or reload; without
    // this, edits to the new tree would go unnoticed.
    void rebind()
    {
        tree.removeListener (this);
        tree = document.processor.getProjectState();
        tree.addListener (this);
    }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        if (document.snapshotDepth > 0 || isIgnoredProperty (property))
            return;
        // A tempo or key counts only when the same node's manual flag is already true. With
        // padBpmManual false a new padBpm is ignored; setting the flag itself passes through as an
        // ordinary property change.
        if (property == ids::padBpm || property == ids::padKey)
        {
            const auto& manual = property == ids::padBpm ? ids::padBpmManual : ids::padKeyManual;
            if (! static_cast<bool> (node.getProperty (manual, false)))
                return;
        }
        else if (isScratch (node))
        {
            return;
        }
        document.noteChange ("prop " + node.getType().toString() + "/" + property.toString());
    }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        if (document.snapshotDepth > 0 || isScratch (parent) || isScratch (child))
            return;
        if (isContainerNode (child.getType()) && child.getNumChildren() == 0)
            return;
        document.noteChange ("childAdded " + parent.getType().toString() + "/" + child.getType().toString());
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
    {
        // The removed child no longer has its parent, so its own type is tested here and the
        // ancestry is followed from the former parent.
        if (document.snapshotDepth > 0 || child.hasType (ids::mixScratch) || child.hasType (ids::multiModeCache) || isScratch (parent))
            return;
        document.noteChange ("childRemoved " + parent.getType().toString() + "/" + child.getType().toString());
    }

    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override
    {
        if (document.snapshotDepth > 0 || isScratch (parent))
            return;
        // An empty reason marks the project modified without calling the reason callback.
        document.noteChange ({});
    }

    void bankSwitched (int) override { rebind(); }
    void banksReloaded (int) override { rebind(); }

    void sampleAssigned (int pad, const juce::String& sampleId) override
    {
        // The reason is reported even while a snapshot or load is open; only the marking below is
        // suppressed then. Outside one, the callback is called twice: with the assignment, then
        // with "externalEdit".
        if (document.onChangeReason)
            document.onChangeReason ("assign " + juce::String (pad) + "=" + sampleId);
        document.markExternalEdit();
    }

    ProjectDocument& document;
    juce::ValueTree tree;
    float lastMasterGain = 0.0f;
    bool attached = false;
};

//==============================================================================
ProjectDocument::ApplyScope::ApplyScope (ProjectDocument& d)
    : document (d), wasModified (d.modified)
{
    // The snapshot depth silences the observer, while the apply depth makes restores refuse and
    // the busy reason report a load. Both are counters, so scopes can nest.
    ++document.snapshotDepth;
    ++document.applyDepth;
}

ProjectDocument::ApplyScope::~ApplyScope()
{
    document.applyClosed (wasModified, clearModified, result);
}

void ProjectDocument::applyClosed (bool wasModified, bool clearModified, const LoadResult& result)
{
    --applyDepth;
    // The cache keeps the bytes from before the apply until a new chunk is published.
    stateCache.invalidate();
    storeThrottleArmed = false;
    // Lowered before any listener is called, so an edit a listener makes in response counts as
    // one, unless an outer scope is still open.
    --snapshotDepth;

    // Clearing announces only if the project was modified when the scope opened. Without clearing,
    // a clean project becomes modified and the count rises by one, while an already modified one
    // keeps both flag and count.
    if (clearModified)
    {
        modified = false;
        if (wasModified)
            announceStateChanged();
    }
    else if (! modified)
    {
        modified = true;
        ++changeCount;
        announceStateChanged();
    }
    // Comes last, so listeners hear the result when the modified flag is already settled.
    callListeners ([&result] (Listener& l)
                   { l.loadFinished (result); });
}

//==============================================================================
ProjectDocument::ProjectDocument (PluginProcessor& p)
    : processor (p),
      millisecondClock ([]
                        { return juce::Time::getMillisecondCounter(); }),
      diskImageConverter (convertDiskImage),
      untitledName (makeUntitledName())
{
    observer = std::make_unique<Observer> (*this);
    observer->attach();
}

ProjectDocument::~ProjectDocument()
{
    // Detaching first stops the observer's callbacks into a document that is going away. Clearing
    // the master reference then turns the weak pointers held by hooks and queued messages null, so
    // a late message does nothing.
    observer->detach();
    masterReference.clear();
    // A save job is asked to stop and waited for, never killed: a killed writer would leave
    // its staging files and could hold the pool's lock.
    jobPool.removeAllJobs (true, -1);
}

void ProjectDocument::fillWithoutEdit (const std::function<void()>& fill)
{
    // The depth stays raised after this call returns and falls only when the queued message is
    // served. From depth 0 it is 1 during the fill and until then, so genuine edits in that
    // interval are ignored too.
    ++snapshotDepth;
    fill();
    // The engine's notices of the fill are queued by now; this call is served after them.
    juce::WeakReference<ProjectDocument> weak (this);
    juce::MessageManager::callAsync ([weak]
                                     {
                                         if (auto* document = weak.get())
                                             --document->snapshotDepth; });
}

void ProjectDocument::clearModifiedAfterConstruction()
{
    if (! modified)
        return;
    // The change count is left as it is, and no load result is sent.
    modified = false;
    announceStateChanged();
}

void ProjectDocument::addListener (Listener* listener)
{
    // Null and already registered listeners are ignored, so one removal is enough for each
    // listener.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ProjectDocument::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ProjectDocument::notifyChangesDiscarded()
{
    callListeners ([] (Listener& l)
                   { l.changesDiscarded(); });
}

void ProjectDocument::announceStateChanged()
{
    callListeners ([] (Listener& l)
                   { l.stateChanged(); });
}

void ProjectDocument::setModifiedFlag()
{
    // The count rises for every edit, the announcement comes only on the first. Three edits to a
    // clean project add 3 to the count and announce once.
    ++changeCount;
    if (! modified)
    {
        modified = true;
        announceStateChanged();
    }
}

// Does not look at the snapshot depth; the observer's callbacks test it before they come here.
void ProjectDocument::noteChange (const juce::String& reason)
{
    if (reason.isNotEmpty() && onChangeReason)
        onChangeReason (reason);
    setModifiedFlag();
}

void ProjectDocument::markExternalEdit()
{
    // Entry point for edits that do not show in the state tree, so it has to test the depth
    // itself.
    if (snapshotDepth > 0)
        return;
    if (onChangeReason)
        onChangeReason ("externalEdit");
    setModifiedFlag();
}

//==============================================================================
juce::String ProjectDocument::getName() const
{
    // Without a metadata child the lookup gives an invalid tree, whose property reads as an empty
    // string.
    return processor.getProjectState().getChildWithName (ids::metadata)[ids::name].toString();
}

void ProjectDocument::setName (const juce::String& name)
{
    const SnapshotGuard guard (*this);
    // Creates the metadata child if needed. The null undo managers keep both steps out of the undo
    // history.
    processor.getProjectState().getOrCreateChildWithName (ids::metadata, nullptr).setProperty (ids::name, name, nullptr);
}

juce::String ProjectDocument::fileBaseName() const
{
    // Follows the file on disk, not the project's name property. Before a first file is set it
    // returns the name made at construction, which is unique through its UUID.
    if (currentFile == juce::File())
        return untitledName;
    return sanitiseFileName (currentFile.getFileNameWithoutExtension());
}

juce::String ProjectDocument::defaultStemsName() const
{
    auto name = sanitiseFileName (getName());
    // Tested after sanitising, so a name that is reduced to nothing gets the fallback as well and
    // yields "Untitled-stems".
    if (name.isEmpty())
        name = "Untitled";
    return name + "-stems";
}

bool ProjectDocument::isEmbedSettings() const { return processor.isEmbedSettings(); }

void ProjectDocument::setEmbedSettings (bool on)
{
    if (processor.isEmbedSettings() == on)
        return;
    processor.setEmbedSettingsFlag (on);
    // Turning the option off also removes what was embedded; turning it on only sets the flag and
    // marks the project.
    if (! on)
    {
        const SnapshotGuard guard (*this);
        processor.getChannelRoutingModel().removeEmbeddedSettings();
    }
    markModifiedAndAnnounce();
}

void ProjectDocument::setExporting (bool on)
{
    // Announces on every call, even when the value is unchanged.
    exporting = on;
    announceStateChanged();
}

//==============================================================================
bool ProjectDocument::isPadLoadInFlight (int pad) const
{
    const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad);
    if (parameters == nullptr || ! static_cast<bool> (parameters->getTree().getProperty (ids::loading, false)))
        return false;
    const auto id = parameters->getSampleId();
    // The loading flag alone is not enough: the pad must also name a sample the cache does not
    // hold yet. A flag left set on a pad whose sample has arrived, or that has none, blocks
    // nothing.
    return id.isNotEmpty() && processor.getAudioEngine().getSampleCache().find (id) == nullptr;
}

bool ProjectDocument::isPadJobInFlight (int pad) const
{
    return processor.getUndoableSampleLoader().isPadBusy (pad) || processor.getAudioEngine().isPadResampleInFlight (pad) || isPadLoadInFlight (pad);
}

bool ProjectDocument::anyPadJobInFlight (int startingPad) const
{
    for (int pad = 0; pad < numPads; ++pad)
    {
        // The starting pad is excused only from the loader's busy test. With startingPad 3, a busy
        // loader on pad 3 is ignored, but a resample or load in flight there still counts, as does
        // any job on another pad. An index outside the pads excuses none.
        if (pad != startingPad && isPadJobInFlight (pad))
            return true;
        if (pad == startingPad && (processor.getAudioEngine().isPadResampleInFlight (pad) || isPadLoadInFlight (pad)))
            return true;
    }
    return false;
}

LoadResult ProjectDocument::checkSaveAllowed() const
{
    // The first matching condition supplies the message, so the order decides what is reported
    // when several apply.
    if (exporting)
        return LoadResult::failure ("Export in progress");
    if (saving || savingQuietly)
        return LoadResult::failure ("A save is already in progress");
    if (loading)
        return LoadResult::failure ("A load is in progress");
    if (anyPadJobInFlight())
        return LoadResult::failure ("Pad job in progress");
    return LoadResult::success();
}

LoadResult ProjectDocument::checkRestoreAllowed() const
{
    // Stricter than the check for saving: a running offline render, an apply scope still open and
    // another restore also refuse.
    if (exporting || processor.getAudioEngine().isOfflineRendering())
        return LoadResult::failure ("Export in progress");
    if (saving || savingQuietly)
        return LoadResult::failure ("A save is in progress");
    if (loading || applyDepth.load() > 0)
        return LoadResult::failure ("A load is in progress");
    if (restoring)
        return LoadResult::failure ("Restore in progress");
    if (anyPadJobInFlight())
        return LoadResult::failure ("Pad job in progress");
    return LoadResult::success();
}

juce::String ProjectDocument::busyReason() const
{
    // An empty string means nothing listed here is running. Saves are not reported, so this does
    // not replace the two checks above.
    if (applyDepth.load() >= 1)
        return "a load is applying";
    if (restoring)
        return "a restore is applying";
    if (exporting || processor.getAudioEngine().isOfflineRendering())
        return "an export is in flight";
    if (anyPadJobInFlight())
        return "a pad load is in flight";
    return {};
}

//==============================================================================
std::shared_ptr<const History> ProjectDocument::getHistory() const
{
    {
        // The lock covers only copying the pointer. Callers never get null: without a history they
        // share one empty object, and a history they hold stays alive after being replaced.
        const juce::ScopedLock hold (historyLock);
        if (history != nullptr)
            return history;
    }
    static const auto empty = std::make_shared<const History>();
    return empty;
}

void ProjectDocument::setHistory (std::shared_ptr<const History> replacement)
{
    {
        const juce::ScopedLock hold (historyLock);
        std::swap (history, replacement);
    }
    // The old history goes here, outside the lock.
}

void ProjectDocument::installLoadedHistory (std::shared_ptr<History> loaded)
{
    if (loaded == nullptr)
    {
        // A project without a history gets an empty one with a fresh revision.
        loaded = std::make_shared<History>();
        loaded->revision = History::nextRevision();
    }
    else
    {
        juce::int32 highest = 0;
        for (const auto& checkpoint : loaded->checkpoints)
            if (checkpoint != nullptr)
                highest = juce::jmax (highest, checkpoint->id);
        // Keeps the next id above every stored one, so a new checkpoint cannot reuse an id. With
        // ids 3 and 7 and a next id of 5 it becomes 8; a next id of 12 stays.
        if (loaded->nextId <= highest)
            loaded->nextId = highest + 1;
    }
    setHistory (std::move (loaded));
}

void ProjectDocument::setStoreReferences (std::shared_ptr<const UnresolvedReceipts> receipts, std::set<juce::String> hashes)
{
    auto copied = std::make_shared<const std::set<juce::String>> (std::move (hashes));
    std::shared_ptr<const std::set<juce::String>> dropped;
    // Declared after the locals, so it is destroyed before them: the old sets, swapped into the
    // locals and the parameter, are freed once the lock is released. The host-state set becomes
    // null, as it belonged to the previous references.
    const juce::ScopedLock hold (storeReferencesLock);
    std::swap (unresolvedReceipts, receipts);
    std::swap (readReferences, copied);
    std::swap (hostStateReferences, dropped);
}

std::shared_ptr<const UnresolvedReceipts> ProjectDocument::getUnresolvedReceipts() const
{
    const juce::ScopedLock hold (storeReferencesLock);
    return unresolvedReceipts;
}

std::set<juce::String> ProjectDocument::storeReferenceSet() const
{
    std::shared_ptr<const UnresolvedReceipts> receipts;
    std::shared_ptr<const std::set<juce::String>> read, written;
    {
        // Only the three pointers are copied under the lock, giving a matching trio; the sets are
        // merged outside it. For {a, b}, {b, c} and receipts naming d, the result is {a, b, c, d},
        // and a null source adds nothing.
        const juce::ScopedLock hold (storeReferencesLock);
        receipts = unresolvedReceipts;
        read = readReferences;
        written = hostStateReferences;
    }

    std::set<juce::String> all;
    if (written != nullptr)
        all.insert (written->begin(), written->end());
    if (read != nullptr)
        all.insert (read->begin(), read->end());
    if (receipts != nullptr)
        for (const auto& hash : receipts->receiptIds())
            all.insert (hash);
    return all;
}
} // namespace tulo::project
