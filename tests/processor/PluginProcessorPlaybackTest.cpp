/*
 * Drives the processor through state changes, settings and housekeeping ticks, and checks what
 * reaches the scheduler, the router, the transport and the strip snapshot. A compile has to find a
 * free playback slot, so tests that compare generations run scheduler blocks to take what was
 * published before. The tempo tests follow values from the project and the settings store into the
 * transport, including what the SP-1200 modes clamp or rewrite. The last tests measure the sample
 * memory left for a pad and the delayed load of the stock kit.
 */
#include "processor/ProcessorTestSupport.h"

#include "diskimage/SpModeBudget.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/MidiRouter.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

// Zero stands for nothing published yet, so a test can compare generations before and after a step
// without checking for null.
int publishedGeneration (PluginProcessor& p)
{
    const auto* playback = p.getAudioEngine().getScheduler().getCurrentPlayback();
    return playback != nullptr ? playback->generation : 0;
}

void addSegmentWithHit (PluginProcessor& p, int index = 1)
{
    auto& segment = p.getSequencerModel().getSegment (index);
    tulo::SequencerEvent hit;
    hit.eventPad = 0;
    hit.tick = 0;
    segment.addEvent (hit);
}

TEST (PluginProcessorPlayback, ACompileThatFindsEverySlotBusyWaitsForOne)
{
    ProcessorFixture f;
    addSegmentWithHit (f.p());
    auto& scheduler = f.engine().getScheduler();

    // Compiles without a block in between until no slot is left. The bound of eight ends the loop
    // even if a compile never has to wait, and the assertion below then fails the test.
    for (int i = 0; i < 8 && ! scheduler.hasPendingCompile(); ++i)
        f.p().recompilePlayback();
    ASSERT_TRUE (scheduler.hasPendingCompile());
    const auto before = publishedGeneration (f.p());

    f.p().runHousekeeping(); // no block has taken the published playback: still held
    EXPECT_TRUE (scheduler.hasPendingCompile());

    // The transport is stopped here; the call matters only because it takes the published playback
    // and so frees a slot. The next housekeeping tick can then finish the waiting compile.
    scheduler.scheduleBlock (false, 0.0, 120.0, 64, 26040.0); // the audio thread moves on
    f.p().runHousekeeping();
    EXPECT_FALSE (scheduler.hasPendingCompile());
    EXPECT_GT (publishedGeneration (f.p()), before);
}

TEST (PluginProcessorPlayback, SwitchingSongModeRecompilesWhatPlays)
{
    ProcessorFixture f;
    addSegmentWithHit (f.p());
    f.p().recompilePlayback();
    auto& scheduler = f.engine().getScheduler();
    // Runs between compiles so that each new playback is taken. Without it a later compile could
    // be left waiting for a slot, and the generation would stand still for that reason instead of
    // the one under test.
    const auto step = [&scheduler]
    { scheduler.scheduleBlock (false, 0.0, 120.0, 64, 26040.0); };
    step();

    auto before = publishedGeneration (f.p());
    f.p().setSongMode (true);
    step();
    EXPECT_GT (publishedGeneration (f.p()), before);

    before = publishedGeneration (f.p());
    f.p().setSongMode (true); // no change, no compile
    step();
    EXPECT_EQ (publishedGeneration (f.p()), before);

    f.p().setSongMode (false);
    step();
    EXPECT_GT (publishedGeneration (f.p()), before);
}

TEST (PluginProcessorPlayback, WithoutSegmentsAnEmptyPlaybackIsPublished)
{
    ProcessorFixture f;
    f.p().recompilePlayback();
    const auto* playback = f.engine().getScheduler().getCurrentPlayback();
    // An empty project yields a playback with no events, not a null pointer.
    ASSERT_NE (playback, nullptr);
    EXPECT_EQ (playback->eventCount, 0);

    addSegmentWithHit (f.p());
    f.p().recompilePlayback();
    EXPECT_EQ (f.engine().getScheduler().getCurrentPlayback()->eventCount, 1);
}

TEST (PluginProcessorPlayback, RoutesThatDoNotFitTheOutputsFallBackToTheMainPair)
{
    ProcessorFixture f;
    // Channel index 5 in the routing model is read back below as engine route 6.
    f.p().getChannelRoutingModel().setChannelOutput (5, 6, 2);

    struct Case
    {
        int outputs;
        tulo::ChannelRoute expected;
    };
    // The route asks for two channels from 6 on. Eight outputs just hold it (6 + 2 = 8), while six
    // do not, so it falls back to channels 0 and 1. With one output or none, the fallback narrows
    // to a width of one.
    for (const auto& c : { Case { 6, { 0, 2 } }, Case { 8, { 6, 2 } }, Case { 1, { 0, 1 } }, Case { 0, { 0, 1 } } })
    {
        f.p().setDeviceOutputChannels (c.outputs);
        f.p().applyChannelRouting();
        const auto route = f.engine().getChannelRoute (6);
        EXPECT_EQ (route.firstChannel, c.expected.firstChannel) << c.outputs;
        EXPECT_EQ (route.width, c.expected.width) << c.outputs;
    }
    EXPECT_EQ (f.engine().getChannelRoute (0).width, f.engine().getChannelRoute (1).width);
}

TEST (PluginProcessorPlayback, TheNoteMappingFollowsTheBankAndTheTriggerMode)
{
    ProcessorFixture f;
    auto pads = f.p().getProjectState().getChildWithName (ids::pads);
    auto& router = f.p().getMidiRouter();
    using Mode = tulo::MidiRouter::PadMappingMode;

    pads.setProperty (ids::activeBank, 7, nullptr);
    // A bank of 7 in the project is out of range and reaches the router as 3, the last bank.
    EXPECT_EQ (router.getActiveBank(), 3);
    EXPECT_EQ (router.getPadMappingMode(), Mode::bankRelative);
    // Note 36 is the first pad of the active bank and a bank spans eight pads, so note 37 in bank
    // 3 gives 3 * 8 + 1 = 25.
    EXPECT_EQ (tulo::MidiRouter::padForNote (37, Mode::bankRelative, router.getActiveBank()), 25);

    f.p().getSettingsStore().set (ids::midiTriggerMode, "absolute");
    EXPECT_EQ (router.getPadMappingMode(), Mode::absolute);
    // Absolute mapping ignores the bank: 67 - 36 = 31 is the last pad, and the notes just outside
    // 36 to 67 give -1.
    EXPECT_EQ (tulo::MidiRouter::padForNote (67, Mode::absolute, 0), 31);
    EXPECT_EQ (tulo::MidiRouter::padForNote (68, Mode::absolute, 0), -1);
    EXPECT_EQ (tulo::MidiRouter::padForNote (35, Mode::absolute, 0), -1);
}

TEST (PluginProcessorPlayback, MixPushesCarryTheImmediateFlagInBitZero)
{
    ProcessorFixture f;
    auto& snapshot = f.engine().getStripSnapshot();
    f.p().pushMixSnapshot (true);
    const auto first = snapshot.getGeneration();
    EXPECT_EQ (first % 2, 1u);
    f.p().pushMixSnapshot (false);
    // The flag sits below the push count. If the first push gave 5 (count 2, flag set), the next
    // one without the flag gives 6 (count 3, flag clear), so the value still rises by one.
    EXPECT_EQ (snapshot.getGeneration(), first + 1);
}

//==============================================================================
TEST (PluginProcessorTempo, TheTempoIsClampedToTheModesRange)
{
    ProcessorFixture f;
    auto& transport = f.engine().getInternalTransport();

    f.p().setProjectBpm (500.0);
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 400.0);
    f.p().setProjectBpm (20.0);
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 30.0);
    // NaN must not get through to the project: the tempo stays at 30.
    f.p().setProjectBpm (std::nan (""));
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 30.0);

    // From here the range is 40 to 240 instead of 30 to 400.
    f.p().getSettingsStore().set (ids::sp1200Mode, 1);
    f.p().setProjectBpm (500.0);
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 240.0);
    f.p().setProjectBpm (20.0);
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 40.0);
    EXPECT_DOUBLE_EQ (transport.bpm.load(), 40.0);

    // Without metadata nothing is stored, yet the transport follows.
    auto& root = f.p().getProjectState();
    root.removeChild (root.getChildWithName (ids::metadata), nullptr);
    f.p().setProjectBpm (120.0);
    // 90 is what the getter answers when there is no metadata node to read, so the project and the
    // transport differ on purpose here.
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 90.0);
    EXPECT_DOUBLE_EQ (transport.bpm.load(), 120.0);
}

TEST (PluginProcessorTempo, TimeSignaturesAreReadLeniently)
{
    ProcessorFixture f;
    auto& transport = f.engine().getInternalTransport();
    // Writes the text to segment 1, the active one at this point, and returns what the transport
    // then holds. A missing or zero part becomes 1, so "3" reads as 3/1 and an empty text as 1/1.
    const auto signatureOf = [&] (const char* text)
    {
        f.p().getSequencerModel().getSegment (1).setTimeSignature (text);
        f.p().applyActiveTimeSignature();
        return std::make_pair (transport.numerator.load(), transport.denominator.load());
    };

    EXPECT_EQ (signatureOf ("7/8"), std::make_pair (7, 8));
    EXPECT_EQ (signatureOf ("3"), std::make_pair (3, 1));
    EXPECT_EQ (signatureOf ("0/0"), std::make_pair (1, 1));
    EXPECT_EQ (signatureOf (""), std::make_pair (1, 1));

    // Segment 42 has not been written by this test. The transport held 1/1 from the last case, so
    // 4/4 shows that the signature was set anew and not left over.
    tulo::writeActiveSegment (f.p().getSequencerModel(), 42);
    f.p().applyActiveTimeSignature();
    EXPECT_EQ (transport.numerator.load(), 4);
    EXPECT_EQ (transport.denominator.load(), 4);
}

TEST (PluginProcessorTempo, SwingSnapsToTheMachinesSixValues)
{
    // The six values are 50, 54, 58, 63, 67 and 71, and the nearest wins: 60 is two from 58 and
    // three from 63. A tie goes down, as 56 lies two from both 54 and 58, and values beyond the
    // ends stop at 50 or 71.
    const std::pair<int, int> cases[] = { { 60, 58 }, { 61, 63 }, { 56, 54 }, { 100, 71 }, { 0, 50 }, { 67, 67 } };
    for (const auto& [given, snapped] : cases)
        EXPECT_EQ (PluginProcessor::swingPercentForSetting (given), snapped) << given;
}

TEST (PluginProcessorTempo, SwitchingSp1200ModeOnConformsTheProject)
{
    ProcessorFixture f;
    auto& p = f.p();
    auto& store = p.getSettingsStore();
    auto& sequencer = p.getSequencerModel();

    addSegmentWithHit (p);
    sequencer.getSegment (1).setSwing (60.0);
    sequencer.getSegment (2).setSwing (61.0);
    auto& steps = p.getSongModel().getOrCreateSong (1);
    tulo::SongStep step;
    steps.insertStep (0, step);
    auto stepNode = steps.getStepsTree().getChild (0);
    stepNode.setProperty (ids::bpmOverride, 300.0, nullptr);
    stepNode.setProperty (ids::swingOverride, 56.0, nullptr);

    auto& pads = p.getPadManager();
    pads.getPadParametersByIndex (0)->setPitch (3.0f);
    pads.getPadParametersByIndex (0)->setDecayTime (10);
    pads.getPadParametersByIndex (1)->setDecayTime (10); // unpitched: keeps its decay
    pads.getPadParametersByIndex (2)->setChannelAssignment (4);
    p.setProjectBpm (300.0);

    store.set (ids::swingResolution, 1);
    ASSERT_EQ (sequencer.getSwingResolution(), 1);
    const auto before = publishedGeneration (p);

    // Starting at -1 keeps a callback that never ran apart from one that reports zero pads.
    int entered = 0, changedPads = -1;
    p.onEnteredSp1200Mode = [&] (int count)
    {
        ++entered;
        changedPads = count;
    };
    store.set (ids::sp1200Mode, 2);

    EXPECT_EQ (entered, 1);
    EXPECT_EQ (changedPads, 1);
    // The tempo, grid, swing and song step changes together cost exactly one compile.
    EXPECT_EQ (publishedGeneration (p), before + 1);
    EXPECT_DOUBLE_EQ (p.getProjectBpm(), 240.0);
    EXPECT_EQ (sequencer.getGridPpq(), 24);
    EXPECT_EQ (sequencer.getSwingResolution(), 0);
    EXPECT_DOUBLE_EQ (sequencer.getSegment (1).getSwing(), 58.0);
    EXPECT_DOUBLE_EQ (sequencer.getSegment (2).getSwing(), 63.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (stepNode[ids::bpmOverride]), 240.0);
    EXPECT_DOUBLE_EQ (static_cast<double> (stepNode[ids::swingOverride]), 54.0);
    // Only the pad with a pitch has its decay moved, from 10 to 31; it is also the one pad the
    // callback counted.
    EXPECT_EQ (pads.getPadParametersByIndex (0)->getLiveSnapshot().decayTime.get(), 31);
    EXPECT_EQ (pads.getPadParametersByIndex (1)->getLiveSnapshot().decayTime.get(), 10);

    const auto& channel4 = pads.getPadParametersByIndex (2)->getLiveSnapshot();
    EXPECT_TRUE (channel4.ssm2044Bypass.get());
    EXPECT_FALSE (channel4.chebyshevBypass.get());
    EXPECT_EQ (channel4.chebyshevPreset.get(), 2);
    EXPECT_FLOAT_EQ (channel4.filterCutoff.get(), 500.0f);

    // Other transitions conform nothing.
    store.set (ids::sp1200Mode, 1);
    store.set (ids::sp1200Mode, 0);
    EXPECT_EQ (entered, 1);
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (0), -1);
    EXPECT_EQ (p.regionAllowanceEngineSamples (0), -1);
}
} // namespace

TEST (PluginProcessorTempo, RegionAllowanceIsTheLongestBlockTheOtherPadsLeave)
{
    ProcessorFixture f;
    auto& p = f.p();
    p.getSettingsStore().set (ids::sp1200Mode, 1);
    // The processor has not been prepared by this test, so the engine rate may still be zero;
    // 26040 then serves for the conversion.
    const auto rate = p.getEngineRate() > 0.0 ? p.getEngineRate() : 26040.0;

    // A second on each of pads 1..8: first fit puts two in each of the four Original segments.
    for (int pad = 1; pad <= 8; ++pad)
        f.loadFlatSample (pad, 0.5f, 1.0);
    const auto frames = f.engine().getSampleCache().findPlaying ("test:flat:1")->getNumSamples();
    const auto words = tulo::sp1200::allocatedLengthFor (tulo::project::SpModeBudget::engineToSpSamples (frames, rate));
    // Each segment offers 65530 words and already holds two of the samples. The allowance is what
    // remains, rounded down to an even number, less 9.
    const auto freeBlock = 65530 - 2 * words;
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (0), (freeBlock & ~1) - 9);
    EXPECT_EQ (p.regionAllowanceEngineSamples (0), tulo::engineSamplesToRate ((freeBlock & ~1) - 9, rate));

    // The pad asked about is left out of the kit it must fit beside.
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (1), p.sp1200RegionAllowanceSpSamples (0) + words);

    // Eight segments leave four empty ones.
    p.getSettingsStore().set (ids::sp1200Mode, 2);
    // An empty segment has 65530 words free, which is even already, so 65530 - 9 = 65521.
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (0), 65521);

    // A sample the cache does not hold yet has no length to measure.
    p.getPadManager().getPadParametersByIndex (9)->assignSampleId ("test:not-cached");
    // An unknown length gives the largest int here but -1 in engine samples, whereas -1 from this
    // call means that the mode is off. Callers must not treat the two results alike.
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (0), 2147483647);
    EXPECT_EQ (p.regionAllowanceEngineSamples (0), -1);

    p.getSettingsStore().set (ids::sp1200Mode, 0);
    EXPECT_EQ (p.sp1200RegionAllowanceSpSamples (0), -1);
}

TEST (PluginProcessorPlayback, TheFirstPrepareGivesEmptyPadsTheStockKitOnTheNextTick)
{
    ProcessorFixture f;
    f.loadFlatSample (1);
    f.p().prepareToPlay (48000.0, 256);
    // Preparing only marks the load as due; the pad is filled by the housekeeping tick. Pad 1 was
    // loaded beforehand and must keep its sample.
    EXPECT_TRUE (f.p().getPadManager().getPadParametersByIndex (0)->getSampleId().isEmpty());

    f.p().runHousekeeping();
    EXPECT_TRUE (f.p().getPadManager().getPadParametersByIndex (0)->getSampleId().startsWith ("stock:"));
    EXPECT_EQ (f.p().getPadManager().getPadParametersByIndex (1)->getSampleId(), "test:flat:1");

    // Pad 0 now sounds from a host note.
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    f.p().processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.01f);
}
