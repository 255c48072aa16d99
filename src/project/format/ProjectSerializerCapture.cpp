/*
 * Builds a bundle from the running program. Values kept outside the state tree are written into it
 * first, the tree is then deep-copied, and the rest of the capture changes only that copy. A walk
 * over banks and slots turns pad keys into audio records, looking first in the sample cache, then
 * among the records left unresolved by the last load, and blanking a key found in neither. Records
 * of cached audio point at the cache's own buffers, so they depend on the cache keeping them. Two
 * small helpers wrap a bare tree as a bundle and add missing root nodes.
 */
#include "project/format/ProjectSerializer.h"

#include "edit/InstrumentController.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/cache/SampleCache.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/HostParamBridge.h"
#include "processor/HostParamState.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "project/format/History.h"
#include "project/format/PadSourceReference.h"
#include "project/format/StateDefaults.h"
#include "project/format/StockPadAudio.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"

namespace tulo::project
{
namespace
{
    using Buffer = juce::AudioBuffer<float>;

    // A non-null result has at least one sample and one channel, so callers need no check for an
    // empty buffer. The buffer stays the cache's.
    const Buffer* cachedAudio (const SampleCache& cache, const juce::String& key)
    {
        if (key.isEmpty())
            return nullptr;
        const auto* buffer = cache.find (key);
        return buffer != nullptr && buffer->getNumSamples() > 0 && buffer->getNumChannels() > 0 ? buffer : nullptr;
    }

    /** The waveform editor's cuts and pastes add "#edit:" and an id, which is no render token
        and so stays in the key base: the pad's audio came from what stands before the first. */
    juce::String baseBeforeEditorEdits (const juce::String& keyBase)
    {
        // The first marker counts, so "kick.wav#edit:7#edit:9" gives "kick.wav". A key without a
        // marker comes back whole.
        const auto edit = keyBase.indexOf ("#edit:");
        return edit >= 0 ? keyBase.substring (0, edit) : keyBase;
    }

    /** The live values that are not in the tree, written into it so the copy holds what plays. */
    void syncLiveTree (PluginProcessor& processor)
    {
        // The property writes below pass no undo manager, so taking a snapshot adds no undo step
        // for them.
        auto& root = processor.getProjectState();
        auto& engine = processor.getAudioEngine();
        auto& scope = processor.getEmbeddedSettingsScope();

        // While the project's own settings override the output stage, the root keeps the
        // machine's value it had at load; the project's stays in its settings.
        const auto machineStage = scope.savedValue (ids::outputStageEnabled);
        root.setProperty (ids::outputStageEnabled, machineStage.has_value() ? static_cast<bool> (*machineStage) : engine.isOutputStageEnabled(), nullptr);
        root.setProperty (ids::masterMixGain, static_cast<double> (engine.getMasterFaderGain()), nullptr);

        auto deck = root.getChildWithName (ids::turntable);
        if (deck.isValid())
            deck.setProperty (ids::turntableSelectedPad, processor.getPadManager().getSelectedPad(), nullptr);

        // Has to run before the tree is copied, or the bundle would miss the machine settings as
        // they are now.
        if (processor.isEmbedSettings())
            processor.getChannelRoutingModel().embedMachineSettings (processor.getSettingsStore());

        // The macros' last values and the hosted plug-ins' states live outside the tree.
        tulo::HostParamState::storeValues (root, processor.getHostParamBridge().macroValues());
        if (auto* instruments = processor.getInstrumentController())
            instruments->captureInstrumentStates();
        processor.getEffectsController().captureOpaqueStates();
    }

    void fillFromCache (PadAudioRecord& record, const Buffer& buffer, const juce::String& key, const SampleCache& cache, double engineRate)
    {
        // Borrowed, not copied: the pointer is good only while the cache keeps this buffer.
        record.liveAudio = &buffer;
        record.engineRate = engineRate;
        record.sourceRate = juce::jmax (0.0, cache.sourceRateFor (key));
        record.channels = static_cast<juce::uint32> (buffer.getNumChannels());
        record.lengthSamples = buffer.getNumSamples();
        record.cacheKey = key;
        // A negative sequence becomes 0 before the unsigned cast; -1 would otherwise turn into the
        // largest 64-bit value.
        record.cacheToken = static_cast<juce::uint64> (std::max<juce::int64> (0, cache.sequenceFor (key)));
    }

    /** The gain base: the sound under the first input-gain edit at or after the edit prefix. */
    void attachGainBase (PadAudioRecord& record, const RenderVariantKey& parsed, const SampleCache& cache, const UnresolvedReceipts& unresolved)
    {
        // A negative prefix length is raised to 0 below, so the search then covers the whole token
        // list.
        const auto from = parsed.editPrefixLength();
        int gainIndex = -1;
        for (int i = juce::jmax (0, from); i < static_cast<int> (parsed.tokens.size()); ++i)
            if (std::holds_alternative<RenderVariantKey::InputGain> (parsed.tokens[(size_t) i]))
            {
                gainIndex = i;
                break;
            }
        // Without a gain edit nothing is attached, and a base already copied from a carried-over
        // record stays as it is.
        if (gainIndex < 0)
            return;

        const auto baseKey = parsed.withoutTrailingEdits();
        // Only the edits under the gain belong to the base. With tokens norm, gain, rev and a
        // prefix of 0, gainIndex is 1 and the layers are just norm.
        const std::vector<EditLayer> layers (parsed.tokens.begin(), parsed.tokens.begin() + gainIndex);

        // Audio in the cache wins over a carried record of the same key, because it can be saved
        // in full.
        if (const auto* buffer = cachedAudio (cache, baseKey))
        {
            BaseAudioRecord base;
            base.liveAudio = buffer;
            base.sourceRate = juce::jmax (0.0, cache.sourceRateFor (baseKey));
            base.channels = static_cast<juce::uint32> (buffer->getNumChannels());
            base.lengthSamples = buffer->getNumSamples();
            base.layers = layers;
            base.cacheKey = baseKey;
            base.cacheToken = static_cast<juce::uint64> (std::max<juce::int64> (0, cache.sequenceFor (baseKey)));
            record.base = std::move (base);
            return;
        }

        // The base may have been missing at the last load too. Its record is then passed on, so
        // that saving the project again does not lose the receipt. If this lookup fails as well,
        // record.base is left untouched.
        const auto carried = unresolved.bases.find (baseKey);
        if (carried != unresolved.bases.end())
        {
            auto base = copyBaseRecord (carried->second);
            base.receiptUnresolved = carried->second.receiptUnresolved;
            base.carriedOver = true;
            base.layers = layers;
            record.base = std::move (base);
        }
    }

    // Fills bundle.pads and rewrites the pad nodes of bundle.state, which must already be a copy:
    // run on the live tree, this would rename or blank the keys of playing pads.
    void capturePads (ProjectBundle& bundle, PluginProcessor& processor, const UnresolvedReceipts& unresolved)
    {
        const auto& cache = processor.getAudioEngine().getSampleCache();
        auto padsNode = bundle.state.getChildWithName (ids::pads);
        if (! padsNode.isValid())
            return;

        // The fixed walk, bank first and then slot, gives the records the same order on each
        // capture.
        for (int bank = 0; bank < numBanks; ++bank)
        {
            for (int slot = 0; slot < padsPerBank; ++slot)
            {
                auto padNode = padTreeAt (padsNode, bank, slot);
                // A pad holding an instrument gets no audio record, and its node stays as copied.
                if (! padNode.isValid() || padNode.getChildWithName (ids::padInstrument).isValid())
                    continue;

                // Read before the node is renamed further down, since the cache and the carried
                // records are both looked up by this key.
                const auto key = padNode[ids::sampleId].toString();

                // A kit sound and its exact renders travel as their id; a read rebuilds them.
                if (storedByStockId (key))
                    continue;

                const auto parsed = RenderVariantKey::parse (key);

                PadAudioRecord record;
                if (const auto* buffer = cachedAudio (cache, key))
                {
                    fillFromCache (record, *buffer, key, cache, bundle.engineRate);
                    // A "tulo:" base is a bundle key and does not tell where the sound came from.
                    // The pad node does, because a read writes the source there; an empty one
                    // marks the pad as sampled live.
                    if (parsed.base.startsWith ("tulo:"))
                    {
                        record.source = padNode[ids::sampleSource].toString();
                        record.liveSampled = record.source.isEmpty();
                    }
                    else
                    {
                        record.source = sourceReference (baseBeforeEditorEdits (parsed.base), record.liveSampled);
                    }
                }
                else if (const auto carried = unresolved.pads.find (key); carried != unresolved.pads.end())
                {
                    // The audio was not found at the last load, so only the metadata and the
                    // receipt go on. This keeps the pad's link to its sound through a save made
                    // while the sound is absent.
                    record = copyPadRecordMetadata (carried->second);
                    record.receiptUnresolved = carried->second.receiptUnresolved;
                    if (carried->second.base.has_value())
                    {
                        record.base = copyBaseRecord (*carried->second.base);
                        record.base->receiptUnresolved = carried->second.base->receiptUnresolved;
                        record.base->carriedOver = true;
                    }
                    record.carriedOver = true;
                }
                else
                {
                    // Nothing to save: a live key must never reach a saved state.
                    if (key.isNotEmpty())
                        padNode.setProperty (ids::sampleId, juce::String(), nullptr);
                    continue;
                }

                // Set for carried records too: they are found by key alone, so after a pad was
                // copied or moved the stored position may be another pad's.
                record.bank = bank;
                record.pad = slot;
                record.edits.base = parsed.base;
                record.edits.layers = parsed.tokens;
                // Runs after a carried base was copied, so a base found here replaces that one.
                attachGainBase (record, parsed, cache, unresolved);

                // The record and its node must agree on this name, since a later load matches
                // audio to pads by it. It is built from the edits set above, so those come first.
                padNode.setProperty (ids::sampleId, record.renderKey(), nullptr);
                // The saved pad names its source as a read of it will, so that a state read
                // and captured again is the same.
                setSampleSource (padNode, record.source);
                bundle.pads.push_back (std::move (record));
            }
        }
    }
} // namespace

void ProjectSerializer::capture (ProjectBundle& out, PluginProcessor& processor)
{
    syncLiveTree (processor);

    // Static so that the reference below stays valid when there is no document or it has no
    // unresolved receipts.
    static const UnresolvedReceipts noReceipts;
    auto* document = processor.getProjectDocument();
    const auto unresolved = document != nullptr ? document->getUnresolvedReceipts() : nullptr;
    const auto& receipts = unresolved != nullptr ? *unresolved : noReceipts;

    ProjectBundle bundle;
    const auto& live = processor.getProjectState();
    // A deep copy, taken after the live values were synced. Whatever is changed from here on does
    // not reach the live project.
    bundle.state = live.createCopy();
    bundle.diskImageSp12 = processor.getSourceDiskImages().sp12;
    bundle.diskImageHfe = processor.getSourceDiskImages().hfe;
    bundle.legacyConfigJson = processor.getLegacyConfigJson();
    if (document != nullptr)
        bundle.history = document->getHistory();
    bundle.engineRate = static_cast<double> (processor.getAudioEngine().getSp1200SampleRate());
    // A settings node in the live tree is enough, so settings that came with a project are saved
    // even while the processor's own flag is off.
    bundle.embedSettings = processor.isEmbedSettings() || live.getChildWithName (ids::settings).isValid();
    bundle.appName = "daw-Tulo";
    bundle.appVersion = "3.0.0";
    bundle.appBuild = buildIdentifier();

    if (! bundle.embedSettings)
        bundle.state.removeChild (bundle.state.getChildWithName (ids::settings), nullptr);

    // This handle shares its node with bundle.state, so removing the version below changes the
    // copy that is saved.
    auto metadata = bundle.state.getChildWithName (ids::metadata);
    if (metadata.isValid())
    {
        bundle.name = metadata[ids::name].toString();
        bundle.createdAt = metadata[ids::createdAt].toString();
        bundle.modifiedAt = metadata[ids::modifiedAt].toString();
        metadata.removeProperty (ids::version, nullptr);
    }
    if (bundle.createdAt.isEmpty())
        bundle.createdAt = isoTimestamp (juce::Time::getCurrentTime());
    // Comes after createdAt was filled, so a project with neither date gets the same time for
    // both.
    if (bundle.modifiedAt.isEmpty())
        bundle.modifiedAt = bundle.createdAt;

    capturePads (bundle, processor, receipts);

    // A mix without the flag is written as captured; one that has it, even as false, keeps its
    // value.
    auto mixes = bundle.state.getChildWithName (ids::mixes);
    for (auto mix : mixes)
        if (mix.hasType (ids::mix) && ! mix.hasProperty (ids::mixCaptured))
            mix.setProperty (ids::mixCaptured, true, nullptr);

    // Handed over only when complete, so the caller's bundle is never seen half filled.
    out = std::move (bundle);
}

ProjectBundle bundleFromTree (const juce::ValueTree& tree)
{
    ProjectBundle bundle;
    bundle.formatVersion = 0;
    bundle.minReaderVersion = 0;
    // A rate of 0 means none is known; if it is still 0 when applied, the engine's rate is not
    // overridden.
    bundle.engineRate = 0.0;
    // Because the tree is shared, whatever a read changes in the bundle's state shows in the
    // caller's tree as well. Pass a copy if that tree must stay as it is.
    bundle.state = tree;
    bundle.embedSettings = tree.getChildWithName (ids::settings).isValid();
    return bundle;
}

// Nodes that exist are not replaced here; a missing host parameter node is added empty.
void ensureStateDefaults (juce::ValueTree& root)
{
    ensureMetadataDefaults (root);
    ensureTurntableDefaults (root);
    if (! root.getChildWithName (ids::hostParams).isValid())
        root.appendChild (juce::ValueTree (ids::hostParams), nullptr);
}
} // namespace tulo::project
