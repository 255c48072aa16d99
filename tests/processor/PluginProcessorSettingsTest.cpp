/*
 * Checks that settings keep to the rules of the objects that own them, whether a value comes from
 * the stored file, from the store's setter or from a project. Stored values are written to disk
 * before the processor is built, and what it corrected is read back from disk afterwards. Changes
 * with a side effect are judged by that effect: a request to prepare again, or a new compile of
 * the sequencer's playback. The last test lays a project's settings over the machine's and takes
 * them off again.
 */
#include "processor/ProcessorTestSupport.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;
using tulo::SettingsStore;

// Must run under a TemporaryHome and before the processor is constructed. All attributes go into
// one XML string under a single key. A failed save ends only this helper, as ASSERT returns from
// the function it stands in.
void writeStoredSettings (std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement xml ("settings");
    for (const auto& [name, value] : attributes)
        xml.setAttribute (name, value);
    juce::PropertiesFile file (SettingsStore::makeOptions());
    file.setValue (SettingsStore::machineSettingsKey, xml.toString());
    ASSERT_TRUE (file.save());
}

juce::ValueTree storedSettings()
{
    // Opens the file anew, so the result is what was written to disk and not what a running store
    // holds in memory.
    juce::PropertiesFile file (SettingsStore::makeOptions());
    return SettingsStore::parseSettingsXml (file.getValue (SettingsStore::machineSettingsKey));
}

// Gives the generation of the current playback, or 0 when there is none. Only the difference
// between two readings means anything to the callers.
int compiles (PluginProcessor& p)
{
    const auto* playback = p.getAudioEngine().getScheduler().getCurrentPlayback();
    return playback != nullptr ? playback->generation : 0;
}

TEST (PluginProcessorSettings, StoredValuesReachTheOwnersAndClampsAreWrittenBack)
{
    TemporaryHome home;
    // Three numbers lie outside what their owners accept: 480 becomes 960, 100000 becomes 48000
    // and 40 becomes 16. The values "false" and "absolute" are valid and come through unchanged.
    writeStoredSettings ({ { "ppqResolution", "480" }, { "sp1200SampleRate", "100000" }, { "loopRepeats", "40" }, { "inputSaturationEnabled", "false" }, { "metronomeMode", "7" }, { "midiTriggerMode", "absolute" } });
    PluginProcessor p;
    auto& engine = p.getAudioEngine();

    EXPECT_EQ (p.getSequencerModel().getPpqResolution(), 960);
    EXPECT_EQ (engine.getSp1200SampleRate(), 48000);
    EXPECT_EQ (engine.getLoopRepeats(), 16);
    EXPECT_FALSE (engine.getInputStageSwitch (static_cast<int> (tulo::InputStageSwitch::saturation)));
    EXPECT_EQ (p.getPadManager().getMidiTriggerMode(), tulo::MidiTriggerMode::absolute);

    // Read while the processor is still alive and without a call to save, so the corrections must
    // already have been written during construction.
    const auto file = storedSettings();
    EXPECT_EQ (file[ids::ppqResolution].toString(), "960");
    EXPECT_EQ (file[ids::sp1200SampleRate].toString(), "48000");
    EXPECT_EQ (file[ids::loopRepeats].toString(), "16");
    EXPECT_EQ (file[ids::metronomeMode].toString(), "1"); // out of range reads back as 1
}

TEST (PluginProcessorSettings, SettersApplyTheOwnersRules)
{
    ProcessorFixture f;
    auto& store = f.p().getSettingsStore();

    struct Case
    {
        juce::Identifier key;
        juce::var given;
        juce::var readBack;
    };
    // Numbers mostly go to the nearest bound, as 1.5 to 1.0 or 10 to 24. The strip order does not:
    // 2 falls back to 0, not to the nearer 1, and an unknown trigger mode falls back to
    // "bankRelative".
    const Case cases[] = {
        { ids::previewGain, 1.5, 1.0 },
        { ids::previewGain, -0.2, 0.0 },
        { ids::mixerStripOrder, 2, 0 },
        { ids::mixerStripOrder, 1, 1 },
        { ids::midiTriggerMode, "neither", "bankRelative" },
        { ids::engineBitDepth, 30, 24 },
        { ids::sequencerGridPpq, 10, 24 },
        { ids::countInBars, -2.0, 0.0 },
        { ids::midiClockSyncSource, "external", "external" },
        { ids::sp1200Mode, 5, 2 },
    };
    for (const auto& c : cases)
    {
        store.set (c.key, c.given);
        EXPECT_EQ (store.get (c.key), c.readBack) << c.key.toString() << " = " << c.given.toString();
    }
    // Rests on the "external" row of the table: the setting has to reach the processor, not just
    // read back.
    EXPECT_TRUE (f.p().isFollowingExternalClock());
}

TEST (PluginProcessorSettings, ARateChangeAsksForARepreparationOnlyWhenItDiffers)
{
    ProcessorFixture f;
    auto& store = f.p().getSettingsStore();

    store.set (ids::sp1200SampleRate, 32000); // not prepared yet: the first prepare takes it
    EXPECT_FALSE (f.p().isReprepareRequested());
    // Puts the rate back before the first prepare, so the next set call is one that changes
    // nothing.
    store.set (ids::sp1200SampleRate, 26040);

    f.p().prepareToPlay (44100.0, 256);
    store.set (ids::sp1200SampleRate, 26040);
    EXPECT_FALSE (f.p().isReprepareRequested());
    store.set (ids::sp1200SampleRate, 32000);
    EXPECT_TRUE (f.p().isReprepareRequested());

    // Housekeeping carries out the request: the engine goes to 32,000 Hz while the host rate stays
    // at 44,100 Hz.
    f.p().runHousekeeping();
    EXPECT_FALSE (f.p().isReprepareRequested());
    EXPECT_DOUBLE_EQ (f.p().getEngineRate(), 32000.0);
    EXPECT_DOUBLE_EQ (f.p().getHostRate(), 44100.0);
}

TEST (PluginProcessorSettings, SwingResolutionTakesOneOnlyOutsideSp1200Mode)
{
    ProcessorFixture f;
    auto& store = f.p().getSettingsStore();
    auto& sequencer = f.p().getSequencerModel();

    struct Step
    {
        int sp1200Mode;
        int requested;
        int resolutionAfter;
        int recompiles;
    };
    // The rows depend on their order, as each starts from the resolution the one before left. The
    // third repeats the second and so must not compile; the fourth switches back and compiles
    // once.
    const Step steps[] = {
        { 1, 1, 0, 0 }, // refused while in SP-1200 mode
        { 0, 1, 1, 1 },
        { 0, 1, 1, 0 }, // already on
        { 0, 0, 0, 1 },
    };
    for (const auto& step : steps)
    {
        // Leaving SP-1200 mode never conforms; entering it is tested elsewhere.
        f.engine().setSp1200Mode (step.sp1200Mode);
        // Read after the mode change, so a compile caused by that change is not counted as the
        // setting's.
        const auto before = compiles (f.p());
        store.set (ids::swingResolution, step.requested);
        EXPECT_EQ (sequencer.getSwingResolution(), step.resolutionAfter);
        EXPECT_EQ (compiles (f.p()) - before, step.recompiles);
    }

    // With the resolution on, a request while in SP-1200 mode switches it off.
    f.engine().setSp1200Mode (0);
    store.set (ids::swingResolution, 1);
    f.engine().setSp1200Mode (1);
    const auto before = compiles (f.p());
    store.set (ids::swingResolution, 1);
    EXPECT_EQ (sequencer.getSwingResolution(), 0);
    EXPECT_EQ (compiles (f.p()) - before, 1);

    // Neither instance-local key reaches the file.
    EXPECT_FALSE (storedSettings().hasProperty (ids::swingResolution));
    EXPECT_FALSE (storedSettings().hasProperty (ids::sp1200Mode));
}
} // namespace

TEST (PluginProcessorSettings, AProjectsOwnEngineSettingsHoldWhileOpenAndGoBackBeforeTheEngine)
{
    ProcessorFixture f;
    const auto machineDepth = f.engine().getEngineBitDepth();
    f.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
    // Gives the file known content first; without it the comparison at the end could pass on two
    // empty strings.
    f.p().getSettingsStore().saveAll();
    const auto fileBefore = f.home.settingsFile().loadFileAsString();
    ASSERT_TRUE (fileBefore.contains ("loadStockSamplesOnStartup"));
    juce::ValueTree settings (ids::settings);
    // The project keeps its engine values in an engine child of the settings tree, and only the
    // bit depth is present here.
    settings.appendChild (juce::ValueTree (ids::engine, { { ids::engineBitDepth, 8 } }), nullptr);

    f.p().getEmbeddedSettingsScope().apply (settings, f.p().getEngineSettingsTarget());
    EXPECT_EQ (f.engine().getEngineBitDepth(), 8);
    EXPECT_TRUE (f.p().getEmbeddedSettingsScope().isActive());

    f.p().getEmbeddedSettingsScope().restore();
    EXPECT_EQ (f.engine().getEngineBitDepth(), machineDepth);
    EXPECT_EQ (f.home.settingsFile().loadFileAsString(), fileBefore) << "the machine's settings file is never written";

    // Destroyed while active: the scope restores into a live engine (the sanitizer build
    // catches a write into a destroyed one).
    f.p().getEmbeddedSettingsScope().apply (settings, f.p().getEngineSettingsTarget());
    // Only the processor goes; the rest of the fixture, with the temporary home, lives until the
    // end of the test.
    f.processor.reset();
}
