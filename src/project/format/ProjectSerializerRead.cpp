/*
 * Replaces the live project with the contents of a bundle. The refusals come first, then the
 * bundle is migrated and repaired and its audio is put in the sample cache while the old project
 * can still play. Inside the swap the engine is silenced, settings are applied, and the live
 * tree's children are refilled in place, with each model told to rebuild after its part has
 * changed. Missing sounds, receipts and history are sorted out after the swap and go to the report
 * and the document. The order matters throughout, since later steps read what earlier ones wrote
 * to the tree, the cache or the records.
 */
#include "project/format/ProjectSerializer.h"

#include "edit/EditHistory.h"
#include "edit/InstrumentController.h"
#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/HostParamBridge.h"
#include "processor/HostParamState.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "project/format/History.h"
#include "project/format/PadSourceReference.h"
#include "project/format/ProjectManifest.h"
#include "project/format/StateDefaults.h"
#include "project/format/StateMigration.h"
#include "project/format/StateTreeRepair.h"
#include "project/format/StockPadAudio.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <set>
#include <utility>

namespace tulo::project
{
namespace
{
    // Compared with two numbers to different effect: a minReaderVersion of 5 is refused, while a
    // formatVersion of 5 with a minReaderVersion of 4 loads and is only reported as a newer
    // format.
    constexpr int readerVersion = 4;

    /** The live child keeps its identity, so that listeners stay attached; only its contents
        change. A child neither side has is not made, so a project reads back as it was saved. */
    void replaceChildContent (juce::ValueTree& live, const juce::Identifier& type, const juce::ValueTree& from)
    {
        // Callers must make the matching model reset or reattach afterwards, since the nodes below
        // the child are new even though the child itself is not.
        const auto source = from.getChildWithName (type);
        auto child = live.getChildWithName (type);
        if (! child.isValid())
        {
            if (! source.isValid())
                return;
            child = juce::ValueTree (type);
            live.appendChild (child, nullptr);
        }

        if (source.isValid())
        {
            // Drops what the child held and adds deep copies, so the live tree and the bundle
            // share no nodes.
            child.copyPropertiesAndChildrenFrom (source, nullptr);
        }
        else
        {
            // The new project lacks this part, so the old project's content must go; the emptied
            // child stays for its listeners.
            child.removeAllProperties (nullptr);
            child.removeAllChildren (nullptr);
        }
    }

    // The root children that have a step of their own: settings in applyEngineSettings, pads in
    // read, the others in applyModels. A type copied there but not listed here would be removed
    // and appended again by applyOtherRootContent, cutting its model off from the node. A type
    // listed here but copied nowhere would keep the old project's content.
    const std::array<juce::Identifier, 13>& handledChildren()
    {
        static const std::array<juce::Identifier, 13> types { ids::settings, ids::pads, ids::sequencer, ids::songs, ids::mixes,
                                                              ids::channelRouting, ids::channelEffects, ids::masterEffects, ids::groups,
                                                              ids::master, ids::hostParams, ids::metadata, ids::turntable };
        return types;
    }

    bool isHandled (const juce::Identifier& type)
    {
        const auto& types = handledChildren();
        return std::find (types.begin(), types.end(), type) != types.end();
    }

    // The cache reports with the outer namespace's result type, which is a different type from the
    // one used here.
    LoadResult toProjectResult (const tulo::LoadResult& result) { return { result.ok, result.message }; }

    // Reads a control position as 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.0. NaN and infinity
    // give the fallback, because a clamp alone would let NaN through to the audio engine.
    float unitValue (const juce::ValueTree& node, const juce::Identifier& property, double fallback)
    {
        const auto value = static_cast<double> (node.getProperty (property, fallback));
        return static_cast<float> (juce::jlimit (0.0, 1.0, std::isfinite (value) ? value : fallback));
    }

    // Brings the old project to rest. This must come before its tree and audio are replaced, as
    // voices may still be playing from cached buffers that the swap removes.
    void quiesce (PluginProcessor& processor)
    {
        auto& engine = processor.getAudioEngine();
        // A running pass writes its held hits into the old project and closes its step
        // before the transport stops and the history goes.
        if (processor.isRecorderRecording())
            processor.getRecorder().stopRecording();
        // With an external clock the position belongs to that clock, so the internal transport is
        // left alone.
        if (! processor.isFollowingExternalClock())
        {
            auto& transport = engine.getInternalTransport();
            transport.playing.store (false);
            transport.positionQuarterNotes.store (0.0);
        }
        engine.stopAllVoices();
        // Undoes the old project's overrides before applyEngineSettings compares the engine's rate
        // and mode with those of the new project.
        processor.getEmbeddedSettingsScope().restore();
        // Comes last, so that edits written by the stopped recording are cleared too and cannot be
        // undone into the new project.
        processor.getEditHistory().clear();
    }

    void applyEngineSettings (const ProjectBundle& bundle, PluginProcessor& processor)
    {
        auto& engine = processor.getAudioEngine();
        auto& live = processor.getProjectState();
        const auto& state = bundle.state;

        // A project that does not name the output stage gets it switched on, not the previous
        // project's choice.
        const auto stage = static_cast<bool> (state.getProperty (ids::outputStageEnabled, true));
        engine.setOutputStageEnabled (stage);
        engine.applyBitDepthGatedFlags();
        live.setProperty (ids::outputStageEnabled, stage, nullptr);

        const auto gain = static_cast<float> (static_cast<double> (state.getProperty (ids::masterMixGain, 1.0)));
        engine.setMasterFaderGain (std::isfinite (gain) ? gain : 1.0f);
        // Stores what the engine reports after the call, not the number from the bundle, so tree
        // and engine agree even when the stored gain was not finite.
        live.setProperty (ids::masterMixGain, static_cast<double> (engine.getMasterFaderGain()), nullptr);

        // Removed even when the bundle has no settings, or the old project's would be saved with
        // the new one.
        live.removeChild (live.getChildWithName (ids::settings), nullptr);
        juce::ValueTree settings (ids::settings);
        if (const auto stored = state.getChildWithName (ids::settings); stored.isValid())
        {
            // Two separate copies: the live tree keeps the settings just as stored, while the
            // second copy takes the rate and mode added below and is used only to override the
            // engine.
            live.appendChild (stored.createCopy(), nullptr);
            settings = stored.createCopy();
        }

        // The project plays at the rate it was saved at, and in mode 0 unless it names one.
        const auto rate = static_cast<juce::int64> (bundle.engineRate);
        // The fraction was cut off by the cast, so 26040.7 counts as 26040, and a rate of 0 or
        // less adds nothing. The cap at 1 << 30 keeps the value within an int.
        if (rate >= 1 && rate != engine.getSp1200SampleRate())
            settings.getOrCreateChildWithName (ids::engine, nullptr).setProperty (ids::sp1200SampleRate, static_cast<int> (std::min<juce::int64> (rate, 1 << 30)), nullptr);

        // Looked up only now, because the rate step may have just created the node.
        const auto engineNode = settings.getChildWithName (ids::engine);
        if (! (engineNode.isValid() && engineNode.hasProperty (ids::sp1200Mode)) && engine.getSp1200Mode() != 0)
            settings.getOrCreateChildWithName (ids::engine, nullptr).setProperty (ids::sp1200Mode, 0, nullptr);

        // With nothing to override, no override is started and the engine keeps the restored
        // machine settings.
        if (settings.getNumProperties() > 0 || settings.getNumChildren() > 0)
            processor.getEmbeddedSettingsScope().apply (settings, processor.getEngineSettingsTarget());

        processor.flagRateChange();
    }

    /** Moves each record's audio into the cache under its bundle key. A store that fails
        leaves the pad silent, so the record is marked missing and the report lists it. */
    std::set<juce::String> storePadAudio (ProjectBundle& bundle, SampleCache& cache, ReadReport& report)
    {
        // The keys that really reached the cache. The swap later uses them to decide which "tulo:"
        // entries to keep.
        std::set<juce::String> stored;
        for (auto& record : bundle.pads)
        {
            const auto has = ! record.audioInvalid && record.audio != nullptr;
            // A record without audio but with an unresolved receipt goes on, since its gain base
            // may still have audio worth storing.
            if (! has && ! record.receiptUnresolved)
                continue;

            // A pad without a rate of its own takes the bundle's, and a base without one takes the
            // rate chosen here for its pad.
            const auto rate = record.sourceRate > 0.0 ? record.sourceRate : bundle.engineRate;
            if (has)
            {
                const auto key = record.renderKey();
                // Empty audio is turned down before it reaches the cache and is then treated like
                // a failed store.
                const auto empty = record.audio->getNumSamples() == 0 || record.audio->getNumChannels() == 0;
                const auto result = empty ? LoadResult::failure ("Empty audio") : toProjectResult (cache.store (key, std::move (record.audio), rate));
                if (result.ok)
                {
                    stored.insert (key);
                    ++report.padsLoaded;
                }
                else
                {
                    // Later steps go by this flag: collectMissingAndReceipts lists the pad as
                    // missing and leaves its receipt out of the resolved ones.
                    record.audioInvalid = true;
                    record.audioProblem = result.message;
                }
            }

            if (record.base.has_value() && ! record.base->audioInvalid && record.base->audio != nullptr)
            {
                const auto key = record.baseRenderKey();
                const auto baseRate = record.base->sourceRate > 0.0 ? record.base->sourceRate : rate;
                const auto result = cache.store (key, std::move (record.base->audio), baseRate);
                if (result.ok)
                {
                    stored.insert (key);
                }
                else
                {
                    // Only the base is marked; the pad's own audio stays usable.
                    record.base->audioInvalid = true;
                    record.base->audioProblem = result.message;
                }
            }
        }
        return stored;
    }

    /** Pads saved as a stock id get their sound from the kit. One that cannot be rebuilt
        stays silent and is listed as missing. */
    void rebuildStockPads (const ProjectBundle& bundle, SampleCache& cache, ReadReport& report)
    {
        // Runs after migration and repair, so it sees the final pad keys. Pads whose audio came as
        // records are not handled here.
        const auto pads = bundle.state.getChildWithName (ids::pads);
        for (int bank = 0; bank < numBanks; ++bank)
            for (int slot = 0; slot < padsPerBank; ++slot)
            {
                const auto padNode = padTreeAt (pads, bank, slot);
                const auto key = padNode[ids::sampleId].toString();
                if (! padNode.isValid() || padNode.getChildWithName (ids::padInstrument).isValid() || ! storedByStockId (key))
                    continue;
                if (rebuildStockAudio (cache, key).ok)
                    continue;

                // The pad's name and its stock key are both offered for the label; without a label
                // the line is just bank letter and number, where slot 0 is shown as 1.
                const auto label = padLabel (padNode[ids::padName].toString(), key);
                const auto line = bankLetter (bank) + juce::String (slot + 1);
                report.missing.add (label.isEmpty() ? line : line + " " + label);
                ++report.missingPads;
            }
    }

    // Reads the live node, not the bundle, so ensureTurntableDefaults must have filled it in
    // first.
    void applyTurntable (PluginProcessor& processor)
    {
        auto deckNode = processor.getProjectState().getChildWithName (ids::turntable);
        auto& deck = processor.getAudioEngine().getTurntable();

        // An index outside the range is pulled to its nearest end: 40 selects 31 and -1 selects 0.
        const auto selected = juce::jlimit (0, 31, static_cast<int> (deckNode.getProperty (ids::turntableSelectedPad, 0)));
        processor.getPadManager().selectPad (selected);
        deck.crossfaderPosition.store (unitValue (deckNode, ids::crossfaderPosition, 0.5));
        deck.crossfaderCurve.store (unitValue (deckNode, ids::crossfaderCurve, 1.0));
        deck.upfaderDeck.store (unitValue (deckNode, ids::turntableUpfaderCh1, 1.0));
        deck.upfaderMain.store (unitValue (deckNode, ids::turntableUpfaderCh2, 1.0));
        // Both lists run high, mid, low, and the loop index is also the engine's band index, so
        // their order must not change.
        const juce::Identifier* deckEq[] = { &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh0Low };
        const juce::Identifier* mainEq[] = { &ids::eqCh1Hi, &ids::eqCh1Mid, &ids::eqCh1Low };
        for (size_t band = 0; band < 3; ++band)
        {
            deck.deckEqKnobs[band].store (unitValue (deckNode, *deckEq[band], 0.5));
            deck.mainEqKnobs[band].store (unitValue (deckNode, *mainEq[band], 0.5));
        }
        deck.crossfaderHamster.store (static_cast<bool> (deckNode.getProperty (ids::crossfaderHamster, true)));
        processor.getAudioEngine().setTurntableEngaged (static_cast<bool> (deckNode.getProperty (ids::turntableEngaged, false)));
    }

    // Each model is reset or reattached right after its part of the tree is replaced, so none goes
    // on with nodes of the old project. Steps that need several parts, such as the host parameter
    // binding, come after those parts are in place.
    void applyModels (const ProjectBundle& bundle, PluginProcessor& processor)
    {
        auto& live = processor.getProjectState();
        const auto& state = bundle.state;

        replaceChildContent (live, ids::sequencer, state);
        processor.getSequencerModel().reset();
        replaceChildContent (live, ids::songs, state);
        processor.getSongModel().reset();
        replaceChildContent (live, ids::mixes, state);
        processor.getMixesModel().rebuild();
        replaceChildContent (live, ids::channelRouting, state);
        processor.getChannelRoutingModel().attachRoutingNode();
        replaceChildContent (live, ids::channelEffects, state);
        replaceChildContent (live, ids::masterEffects, state);
        replaceChildContent (live, ids::groups, state);
        processor.getPadGroupModel().attachGroupsNode();
        replaceChildContent (live, ids::master, state);
        processor.getMasterStripModel().attachMasterNode();
        replaceChildContent (live, ids::hostParams, state);
        // A project without macro mappings starts at the default map, never the previous project's.
        HostParamState::ensure (live);
        // The mappings point at targets in the new project, so binding waits until the sequencer,
        // mixes, routing, effects, groups and master strip have been replaced.
        processor.getHostParamBridge().rebindAll (HostParamState::restore (live.getChildWithName (ids::hostParams)));
        processor.applyChannelRouting();
        replaceChildContent (live, ids::metadata, state);
        // A bundle without metadata leaves an emptied node or none at all, and the defaults fill
        // that gap before the tempo is synced.
        ensureMetadataDefaults (live);
        processor.syncTempoFromProject();
        replaceChildContent (live, ids::turntable, state);
        // Has to stand between the replacement and applyTurntable, which reads this node.
        ensureTurntableDefaults (live);
        applyTurntable (processor);
    }

    // Carries over root children and properties that have no step of their own, so content this
    // reader does not know survives an open and a save.
    void applyOtherRootContent (const ProjectBundle& bundle, juce::ValueTree& live)
    {
        const auto& state = bundle.state;
        // Counts down because removing a child shifts the ones after it.
        for (int i = live.getNumChildren(); --i >= 0;)
            if (! isHandled (live.getChild (i).getType()))
                live.removeChild (i, nullptr);
        for (const auto& child : state)
            if (! isHandled (child.getType()))
                live.appendChild (child.createCopy(), nullptr);

        // applyEngineSettings has already written these two from checked values; copying them
        // again could bring back a gain that is not finite.
        const auto keptBySelf = [] (const juce::Identifier& name)
        { return name == ids::outputStageEnabled || name == ids::masterMixGain; };

        for (int i = live.getNumProperties(); --i >= 0;)
        {
            // A property the new project lacks is removed, or the old project's value would be
            // saved with it.
            const auto name = live.getPropertyName (i);
            if (! keptBySelf (name) && ! state.hasProperty (name))
                live.removeProperty (name, nullptr);
        }
        for (int i = 0; i < state.getNumProperties(); ++i)
        {
            const auto name = state.getPropertyName (i);
            if (! keptBySelf (name))
                live.setProperty (name, state.getProperty (name), nullptr);
        }
    }

    /** The live root's parts in the order the bundle stores them, so that a project saved
        after an open lists them as it did; parts the bundle lacks follow. */
    void keepStoredOrder (const ProjectBundle& bundle, juce::ValueTree& live)
    {
        // Everything before next is already in place. With live children pads, sequencer, songs
        // and stored order sequencer, pads, the sequencer moves from 1 to 0, pads then stands at 1
        // and stays, and songs follows. A stored type that the live tree lacks leaves next
        // unchanged.
        int next = 0;
        for (const auto& stored : bundle.state)
            for (int i = next; i < live.getNumChildren(); ++i)
                if (live.getChild (i).getType() == stored.getType())
                {
                    // Searching from next on means that a second child of the same type is matched
                    // with the second live one, not the first again.
                    if (i != next)
                        live.moveChild (i, next, nullptr);
                    ++next;
                    break;
                }
    }

    juce::String missingLine (const PadAudioRecord& record, const juce::ValueTree& livePads)
    {
        // The slot is clamped before 1 is added, so a record with pad 9 is shown with number 8.
        const auto slot = bankLetter (record.bank) + juce::String (juce::jlimit (0, 7, (int) record.pad) + 1);
        // The name comes from the live tree, which is why the lines are made after the new pads
        // are in place.
        const auto padNode = padTreeAt (livePads, record.bank, record.pad);
        const auto label = padLabel (padNode[ids::padName].toString(), record.source);
        return label.isEmpty() ? slot : slot + " " + label;
    }

    void collectMissingAndReceipts (const ProjectBundle& bundle, PluginProcessor& processor, ReadReport& report)
    {
        // What stays unresolved is handed to the document, where the next capture looks it up to
        // carry the receipts into the saved project.
        auto unresolved = std::make_shared<UnresolvedReceipts>();
        std::set<juce::String> receipts;
        const auto livePads = processor.getProjectState().getChildWithName (ids::pads);

        for (const auto& record : bundle.pads)
        {
            const auto line = missingLine (record, livePads);
            if (record.audioInvalid)
            {
                report.missing.add (line);
                ++report.missingPads;
                if (record.receiptUnresolved && record.receipt.has_value())
                {
                    report.unresolvedReceipts = true;
                    // Metadata only: there is no audio to keep, and the flags set below tell later
                    // users so.
                    auto copy = copyPadRecordMetadata (record);
                    copy.audioInvalid = true;
                    copy.audioProblem = record.audioProblem;
                    copy.receiptUnresolved = true;
                    if (record.base.has_value())
                        copy.base = copyBaseRecord (*record.base);
                    // The same key was written to the pad's sampleId, which is how a capture finds
                    // this record. If two pads share a key, the first record is kept and serves
                    // both.
                    unresolved->pads.emplace (record.renderKey(), std::move (copy));
                }
            }
            else if (record.receipt.has_value())
            {
                // Only receipts whose audio was stored are collected here; unresolved ones travel
                // in their records.
                receipts.insert (record.receipt->hash);
            }

            if (record.base.has_value())
            {
                const auto& base = *record.base;
                if (base.audioInvalid)
                {
                    // A pad that is itself missing already has its line, so its base adds none. A
                    // missing base alone adds a line but does not raise missingPads, as the pad
                    // still plays.
                    if (! record.audioInvalid)
                        report.missing.add (line + " (gain base)");
                    if (base.receiptUnresolved && base.receipt.has_value())
                    {
                        report.unresolvedReceipts = true;
                        auto copy = copyBaseRecord (base);
                        copy.audioInvalid = true;
                        copy.receiptUnresolved = true;
                        // Stored under the base's own key, apart from the pads, because
                        // attachGainBase searches for it by that key.
                        unresolved->bases.emplace (record.baseRenderKey(), std::move (copy));
                    }
                }
                else if (base.receipt.has_value())
                {
                    receipts.insert (base.receipt->hash);
                }
            }
        }

        // True only when a receipt is unresolved and the sample store could not be reached, so a
        // sound absent from a store that is present does not count.
        report.audioOnTablet = report.unresolvedReceipts && ! bundle.sampleStoreAvailable;
        // Audio that history took from the store is referenced as well. The set drops hashes
        // already added by pads or bases, so receiptCount counts distinct ones.
        for (const auto& hash : bundle.historyBlobsFromStore)
            receipts.insert (hash);
        // Copied here because the set is moved into the document below.
        report.receipts = receipts;
        report.receiptCount = static_cast<juce::int32> (receipts.size());

        if (auto* document = processor.getProjectDocument())
            document->setStoreReferences (std::move (unresolved), std::move (receipts));
    }
} // namespace

LoadResult ProjectSerializer::checkReadable (const ProjectBundle& bundle)
{
    // Checked first, so that a project needing a newer reader says so, even if its state also
    // looks wrong to this one.
    if (bundle.minReaderVersion > readerVersion)
        return LoadResult::failure (newerReaderMessage (bundle.minReaderVersion));
    if (! bundle.state.isValid() || ! bundle.state.hasType (ids::projectState))
        return LoadResult::failure ("Not a Tulo project\n(no projectState)");
    // Version 0 is valid and means that every migration has to run; only a negative number is
    // refused.
    if (bundle.formatVersion < 0)
        return LoadResult::failure ("Bad project.json\nbad formatVersion");
    return LoadResult::success();
}

LoadResult ProjectSerializer::read (ProjectBundle& bundle, PluginProcessor& processor, ReadReport* reportOut, bool notifyHost, ReadSwapGate* gate)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto refusal = checkReadable (bundle); ! refusal.ok)
        return refusal;

    // Values the host sets while the project changes under it are no edits of the new one.
    const HostParamBridge::ScopedRestore hostRestore (processor.getHostParamBridge());

    // Filled locally and copied out at the end, so a refused load leaves the caller's report
    // untouched.
    ReadReport report;
    report.formatVersion = bundle.formatVersion;
    report.minReaderVersion = bundle.minReaderVersion;
    report.savedByVersion = bundle.appVersion;
    report.savedByBuild = bundle.appBuild;
    report.appName = bundle.appName;
    report.newerFormat = bundle.formatVersion > readerVersion;

    // Kept aside because migration works on the bundle itself; the report needs the version the
    // project came with.
    const auto fromVersion = bundle.formatVersion;
    const auto migration = migrateToCurrent (bundle);
    report.migratedFromV0 = fromVersion == 0;
    report.updated = migration.updated;
    report.migrationLines = migration.lines;

    // Repairs run on the migrated form, so they need to know only the current layout. Records and
    // nodes must be sound before any audio is stored by their position and key.
    const auto repairs = validateBundle (bundle);
    report.fixedCount = repairs.fixedCount;
    report.droppedCount = repairs.droppedCount;
    report.repairLines = repairs.lines;

    // The bundle's audio goes into the cache under its own keys while the old project
    // still plays; only the swap itself runs inside the gate.
    auto& cache = processor.getAudioEngine().getSampleCache();
    const auto stored = storePadAudio (bundle, cache, report);
    rebuildStockPads (bundle, cache, report);

    // Ends the swap on every way out, or earlier through `end`.
    struct Swap
    {
        // Starts the swap on construction, so nothing that changes the live project may stand
        // above this object. Without a gate both ends do nothing.
        explicit Swap (ReadSwapGate* g) : gate (g)
        {
            if (gate != nullptr)
                gate->beginSwap();
        }
        ~Swap() { end(); }
        void end()
        {
            // Clears the pointer while taking it, so the destructor does not end the swap a second
            // time after an explicit end.
            if (auto* open = std::exchange (gate, nullptr))
                open->endSwap();
        }
        ReadSwapGate* gate;
    } swap (gate);

    quiesce (processor);
    applyEngineSettings (bundle, processor);

    // Pads take their bundle keys, so a saved project never names live cache keys.
    auto bundlePads = bundle.state.getChildWithName (ids::pads);
    // Done on the bundle before its pads are copied to the live tree, so pads and cache entries
    // meet under the same key. Records whose audio is missing are renamed too, which lets a later
    // capture find their receipts.
    for (const auto& record : bundle.pads)
    {
        auto padNode = padTreeAt (bundlePads, record.bank, record.pad);
        if (padNode.isValid())
        {
            padNode.setProperty (ids::sampleId, record.renderKey(), nullptr);
            setSampleSource (padNode, record.source);
        }
    }

    auto& live = processor.getProjectState();
    replaceChildContent (live, ids::pads, bundle.state);
    auto livePads = live.getChildWithName (ids::pads);
    // The replaced node may lack these two properties, and the bank and trigger mode of the old
    // project must not carry over.
    if (! livePads.hasProperty (ids::activeBank))
        livePads.setProperty (ids::activeBank, 0, nullptr);
    if (! livePads.hasProperty (ids::midiTriggerMode))
        livePads.setProperty (ids::midiTriggerMode, "bankRelative", nullptr);

    // Audio of the previous project goes; keys of other forms stay.
    cache.removeWithPrefix ("tulo:", [&stored] (const juce::String& key)
                            { return stored.count (key) > 0; });

    // Waits until the pad nodes hold their final keys and the cache holds the new audio.
    processor.getPadManager().reloadFromTree();
    applyModels (bundle, processor);
    // Runs after the steps for the named parts, leaving their children alone and adding only the
    // rest.
    applyOtherRootContent (bundle, live);
    // Has to be the last change to the root's children, since the steps before it append new ones
    // at the end.
    keepStoredOrder (bundle, live);

    processor.applyActiveTimeSignature();
    // Playback is compiled from the finished tree and models, so this and the engine updates after
    // it cannot move up.
    processor.recompilePlayback();
    processor.getAudioEngine().applyMuteSoloFromMix (processor.getSequencerModel());
    processor.getAudioEngine().applyMetronomeSettings (processor.getSequencerModel());
    processor.pushMixSnapshot (true);
    processor.rebindEffectChains();
    if (auto* instruments = processor.getInstrumentController())
        instruments->applyAllToEngine();

    processor.setEmbedSettingsFlag (bundle.embedSettings);
    processor.getSourceDiskImages().sp12 = bundle.diskImageSp12;
    processor.getSourceDiskImages().hfe = bundle.diskImageHfe;
    processor.getLegacyConfigJson() = bundle.legacyConfigJson;

    if (processor.getAudioEngine().getSp1200Mode() != 0)
        processor.applySwingResolution (false);

    // Ends the swap here and not at the end of the function, so that telling the host, building
    // the report and copying the history do not hold the gate.
    swap.end();

    // Every host parameter now shows its new target's value, told to the host at once or later.
    processor.getHostParamBridge().refreshValues (notifyHost);

    // Needs the flags set by storePadAudio and the names in the live pads, so it cannot run before
    // the swap.
    collectMissingAndReceipts (bundle, processor, report);

    report.historyBlobsDamaged = bundle.historyUnreadable;
    report.historyUnreadable = bundle.historyUnreadable;
    report.sampleStoreAvailable = bundle.sampleStoreAvailable;
    report.historyBlobsFromStore = static_cast<juce::int32> (bundle.historyBlobsFromStore.size());
    if (bundle.history != nullptr)
        for (const auto& checkpoint : bundle.history->checkpoints)
            if (checkpoint != nullptr && bundle.history->missingAudio (*checkpoint))
                ++report.checkpointsMissingAudio;

    if (auto* document = processor.getProjectDocument())
    {
        // The document gets its own copy and the bundle keeps its history. Without one, a null
        // pointer is passed on, so the call is made for each load.
        std::shared_ptr<History> history;
        if (bundle.history != nullptr)
            history = std::make_shared<History> (*bundle.history);
        document->installLoadedHistory (std::move (history));
    }

    if (reportOut != nullptr)
        *reportOut = report;
    return LoadResult::success();
}
} // namespace tulo::project
