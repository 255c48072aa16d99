/*
 * Connects stored machine settings to the live objects that own them. Each binding pairs a getter
 * that reads the current value with a setter that converts a juce::var and passes it on. Some
 * setters do more than forward: they rewrite project nodes, ask for a new preparation at another
 * rate, or recompile playback. Because a stored value is applied during binding, the order of the
 * bindings matters where one setter reads what another has set.
 */
#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "engine/InputStageSwitches.h"
#include "midi/MidiClockTransportSource.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"

#include <cmath>

namespace ids = tulo::ids;

namespace
{
juce::var floatSetting (float value)
{
    return static_cast<double> (value);
}
} // namespace

/** Binds every machine setting whose owner exists to its getter and setter; each bind applies
    the stored value at once. The MIDI output port, the output device, the clock sender, the
    metronome sound and the folder layout join when they are built. */
void PluginProcessor::wireSettingsBindings()
{
    // The lambdas below capture the objects behind these references and are kept after this call
    // returns, so those objects must outlive every use of the bindings.
    auto& store = *settingsStore;
    auto& engine = *audioEngine;
    auto& sequencer = *sequencerModel;
    auto& pads = *padManager;

    // The three helpers wrap a typed getter and setter as functions on juce::var. The wrappers
    // hold their own copies of get and set, since the parameters are gone once the helper returns.
    // Here a stored number reads as true when it is not 0.
    const auto bindSwitch = [&store] (const juce::Identifier& key, std::function<bool()> get, std::function<void (bool)> set)
    {
        store.bind (
            key, [get]
            { return juce::var (get()); },
            [set] (const juce::var& value)
            { set (static_cast<bool> (value)); },
            true);
    };
    const auto bindInt = [&store] (const juce::Identifier& key, std::function<int()> get, std::function<void (int)> set)
    {
        store.bind (
            key, [get]
            { return juce::var (get()); },
            [set] (const juce::var& value)
            { set (static_cast<int> (value)); },
            true);
    };
    const auto bindText = [&store] (const juce::Identifier& key, std::function<juce::String()> get, std::function<void (const juce::String&)> set)
    {
        store.bind (
            key, [get]
            { return juce::var (get()); },
            [set] (const juce::var& value)
            { set (value.toString()); },
            true);
    };

    // Output stage.
    bindSwitch (
        ids::outputStageEnabled, [&engine]
        { return engine.isOutputStageEnabled(); },
        [&engine] (bool on)
        { engine.setOutputStageEnabled (on); });
    bindSwitch (
        ids::outputSaturationEnabled, [&engine]
        { return engine.isOutputSaturationEnabled(); },
        [&engine] (bool on)
        { engine.setOutputSaturationEnabled (on); });
    bindSwitch (
        ids::outputSlewEnabled, [&engine]
        { return engine.isOutputSlewEnabled(); },
        [&engine] (bool on)
        { engine.setOutputSlewEnabled (on); });
    bindSwitch (
        ids::outputDacInlEnabled, [&engine]
        { return engine.isOutputDacInlEnabled(); },
        [&engine] (bool on)
        { engine.setOutputDacInlEnabled (on); });
    bindSwitch (
        ids::outputVcaZipperEnabled, [&engine]
        { return engine.isOutputVcaZipperEnabled(); },
        [&engine] (bool on)
        { engine.setOutputVcaZipperEnabled (on); });
    bindSwitch (
        ids::outputMixPhaseInvertEnabled, [&engine]
        { return engine.isOutputMixPhaseInvertEnabled(); },
        [&engine] (bool on)
        { engine.setOutputMixPhaseInvertEnabled (on); });
    bindSwitch (
        ids::outputLowMidVoicingEnabled, [&engine]
        { return engine.isOutputLowMidVoicingEnabled(); },
        [&engine] (bool on)
        { engine.setOutputLowMidVoicingEnabled (on); });
    bindSwitch (
        ids::outputPresenceDipEnabled, [&engine]
        { return engine.isOutputPresenceDipEnabled(); },
        [&engine] (bool on)
        { engine.setOutputPresenceDipEnabled (on); });
    // The engine takes this order as a flag, while the setting is a number. Only 1 selects true: a
    // stored 2 passes false, just as 0 does.
    bindInt (
        ids::mixerStripOrder, [&engine]
        { return engine.getMixerStripOrder() ? 1 : 0; },
        [&engine] (int order)
        { engine.setMixerStripOrder (order == 1); });
    bindSwitch (
        ids::routedChannelsStayInMain, [&engine]
        { return engine.getRoutedChannelsStayInMain(); },
        [&engine] (bool on)
        { engine.setRoutedChannelsStayInMain (on); });
    bindInt (
        ids::mainOutputChannel, [this]
        { return mainOutputChannel.load(); },
        [this] (int channel)
        { mainOutputChannel.store (channel); });

    // Input stage and converter.
    for (int index = 0; index < tulo::numInputStageSwitches; ++index)
        bindSwitch (
            tulo::inputStageSwitchSpecs()[(size_t) index].key,
            [&engine, index]
            { return engine.getInputStageSwitch (index); },
            [&engine, index] (bool on)
            { engine.setInputStageSwitch (index, on); });
    bindSwitch (
        ids::dcRemovalEnabled, [&engine]
        { return engine.isDcRemovalEnabled(); },
        [&engine] (bool on)
        { engine.setDcRemovalEnabled (on); });

    // The engine.
    bindInt (
        ids::sp1200SampleRate, [&engine]
        { return engine.getSp1200SampleRate(); },
        [this, &engine] (int rate)
        {
            // The rate is set first and then read back, so the comparison uses what the engine
            // accepted. Going from 44100 to 48000 on a prepared processor differs by 3900, above
            // the 0.5 tolerance, and asks for a new preparation; setting the running rate again
            // asks for nothing.
            engine.setSp1200SampleRate (rate);
            // Served by the housekeeping tick; a processor not prepared yet takes the new
            // rate at its first preparation anyway.
            if (getHostRate() > 0.0 && std::abs (engine.getSp1200SampleRate() - getEngineRate()) > 0.5)
                renderGate.requestReprepare();
        });
    bindInt (
        ids::sp1200Mode, [&engine]
        { return engine.getSp1200Mode(); },
        [this, &engine] (int mode)
        {
            // The old mode must be read before the setter overwrites it, because only leaving mode
            // 0 counts as entering. A change from 0 to 2 takes the branch below; a change from 1
            // to 2 does not.
            const auto before = engine.getSp1200Mode();
            engine.setSp1200Mode (mode);
            if (before == 0 && engine.getSp1200Mode() != 0)
            {
                // The swing resolution is dealt with first because the hook is told the result.
                // The hook may be empty, and this branch can already run during binding, when a
                // stored mode replaces 0.
                const auto changed = applySwingResolution (true);
                if (onEnteredSp1200Mode)
                    onEnteredSp1200Mode (changed);
            }
        });
    bindSwitch (
        ids::sp1200SevenBitPitch, [&engine]
        { return engine.getSp1200SevenBitPitch(); },
        [&engine] (bool on)
        { engine.setSp1200SevenBitPitch (on); });
    bindInt (
        ids::loopRepeats, [&engine]
        { return engine.getLoopRepeats(); },
        [&engine] (int repeats)
        { engine.setLoopRepeats (repeats); });
    bindInt (
        ids::engineBitDepth, [&engine]
        { return engine.getEngineBitDepth(); },
        [&engine] (int bits)
        { engine.setEngineBitDepth (bits); });
    // Bound without a helper, since none of them carries fractions: bindInt would turn a gain of
    // 0.5 into 0.
    store.bind (
        ids::previewGain, [&engine]
        { return floatSetting (engine.getPreviewGain()); },
        [&engine] (const juce::var& value)
        { engine.setPreviewGain (static_cast<float> (static_cast<double> (value))); },
        true);
    bindSwitch (
        ids::lockPitchOnRecord, [&engine]
        { return engine.getLockPitchOnRecord(); },
        [&engine] (bool on)
        { engine.setLockPitchOnRecord (on); });

    // The pads.
    bindSwitch (
        ids::zeroCrossingSnapEnabled, [&pads]
        { return pads.isZeroCrossingSnapEnabled(); },
        [&pads] (bool on)
        { pads.setZeroCrossingSnapEnabled (on); });
    bindSwitch (
        ids::makeupGainEnabled, [&pads]
        { return pads.isMakeupGainEnabled(); },
        [&pads] (bool on)
        { pads.setMakeupGainEnabled (on); });
    // The getter asks the pad manager, but the setter writes the project's pads node. Any text
    // other than "absolute" is stored as "bankRelative". Passing nullptr as the undo manager keeps
    // the change out of the undo history.
    bindText (
        ids::midiTriggerMode,
        [&pads]
        { return juce::String (pads.getMidiTriggerMode() == tulo::MidiTriggerMode::absolute ? "absolute" : "bankRelative"); },
        [this] (const juce::String& mode)
        {
            auto node = projectState.getChildWithName (ids::pads);
            node.setProperty (ids::midiTriggerMode, mode == "absolute" ? "absolute" : "bankRelative", nullptr);
        });

    // Where projects and exports live.
    bindText (
        ids::tuloFolderLocation, []
        { return tulo::project::folderRootOverride(); },
        [] (const juce::String& path)
        { tulo::project::setFolderRootOverride (path); });

    // MIDI.
    bindText (
        ids::midiClockSyncSource, [this]
        { return juce::String (followExternalClock ? "external" : "internal"); },
        [this] (const juce::String& source)
        {
            // The flag is kept even with no follower present, so the getter reflects the choice
            // either way. Any text other than "external" selects the internal clock.
            followExternalClock = source == "external";
            if (midiClockFollower != nullptr)
                midiClockFollower->setEnabled (followExternalClock);
        });

    // Metronome and sequencer: project data, written into the sequencer's nodes.
    bindInt (
        ids::metronomeMode, [&sequencer]
        { return sequencer.getMetronomeMode(); },
        [&sequencer, &engine] (int mode)
        {
            // A juce::ValueTree is a handle to shared data, so writing through this local changes
            // the node it refers to. The write comes before applyMetronomeSettings, which is
            // handed the sequencer and would otherwise meet the old mode.
            auto settings = sequencer.getRecorderTree();
            settings.setProperty (ids::metronomeMode, mode, nullptr);
            engine.applyMetronomeSettings (sequencer);
        });
    bindInt (
        ids::metronomeRate, [&sequencer]
        { return sequencer.getMetronomeRate(); },
        [&sequencer, &engine] (int rate)
        {
            auto settings = sequencer.getRecorderTree();
            settings.setProperty (ids::metronomeRate, rate, nullptr);
            engine.applyMetronomeSettings (sequencer);
        });
    store.bind (
        ids::metronomeGain, [&sequencer]
        { return floatSetting (sequencer.getMetronomeGain()); },
        [&sequencer] (const juce::var& value)
        { sequencer.setMetronomeGain (static_cast<float> (static_cast<double> (value))); },
        true);
    // Kept as a double all the way, so a count-in of half a bar, 0.5, reaches the sequencer
    // unrounded.
    store.bind (
        ids::countInBars, [&sequencer]
        { return juce::var (sequencer.getCountInBars()); },
        [&sequencer] (const juce::var& value)
        { sequencer.setCountInBars (static_cast<double> (value)); },
        true);
    bindText (
        ids::metronomeSound, [&engine]
        { return engine.getMetronomeSound(); },
        [&engine] (const juce::String& name)
        { engine.setMetronomeSound (name); });
    bindInt (
        ids::ppqResolution, [&sequencer]
        { return sequencer.getPpqResolution(); },
        [&sequencer] (int)
        {
            // The requested value is ignored: a stored 480 still leaves 960 in the node.
            auto node = sequencer.getSequencerTree();
            node.setProperty (ids::ppqResolution, 960, nullptr);
        });
    bindInt (
        ids::sequencerGridPpq, [&sequencer]
        { return sequencer.getGridPpq(); },
        [&sequencer] (int ppq)
        { sequencer.setGridPpq (ppq); });
    bindInt (
        ids::swingResolution, [&sequencer]
        { return sequencer.getSwingResolution() == 1 ? 1 : 0; },
        [this, &sequencer, &engine] (int value)
        {
            // A value of 1 is granted only in mode 0; with mode 2 the request becomes 0. The mode
            // is bound earlier in this function, so a stored mode has already been applied when a
            // stored swing resolution is checked here.
            const auto requested = value == 1 && engine.getSp1200Mode() == 0 ? 1 : 0;
            // Playback is recompiled only on a real change, and after the setter, so that it is
            // built with the new resolution.
            if (requested != sequencer.getSwingResolution())
            {
                sequencer.setSwingResolution (requested);
                recompilePlayback();
            }
        });
}
