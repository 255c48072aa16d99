/*
 * Checks what the processor tells a host about itself: its names, its buses and layouts, the list
 * of device outputs and the mix groups in use. It also builds a processor on another thread, as a
 * host may. Whether the main pair can be moved depends on the wrapper type, which is fixed when a
 * processor is constructed, so the standalone case has to set that type before its fixture exists.
 */
#include "processor/ProcessorTestSupport.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo::test;
using Entry = PluginProcessor::OutputChannelEntry;
namespace ids = tulo::ids;

/** Makes the processors built in its life believe they run in the standalone program. */
struct StandaloneScope
{
    StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    // The type is kept by the framework and not by this object, so it is put back, or processors
    // built later would still count as standalone.
    ~StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// Fills in output buses only, so each layout built here has no input bus.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<juce::AudioChannelSet> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}

TEST (PluginProcessorIdentity, AnswersTheHostsQuestions)
{
    ProcessorFixture f;
    EXPECT_EQ (f.p().getName(), "Tulo Studio");
    EXPECT_TRUE (f.p().acceptsMidi());
    EXPECT_TRUE (f.p().producesMidi());
    EXPECT_FALSE (f.p().isMidiEffect());
    EXPECT_EQ (f.p().getNumPrograms(), 1);
    EXPECT_EQ (f.p().getProgramName (0), "Default");

    EXPECT_EQ (f.p().getBusCount (false), PluginProcessor::numOutputBuses);
    EXPECT_EQ (f.p().getBusCount (true), 0);
    EXPECT_EQ (f.p().getBus (false, 0)->getName(), "Output");
    // Bus n carries channels 2n + 1 and 2n + 2: bus 31 gives 63-64, and bus 1 gives 3-4.
    EXPECT_EQ (f.p().getBus (false, 31)->getName(), "Out 63-64");
    EXPECT_EQ (PluginProcessor::auxBusName (1), "Out 3-4");
    // Outside a VST3 host only the main pair starts enabled.
    EXPECT_EQ (f.p().getTotalNumOutputChannels(), 2);
}

TEST (PluginProcessorIdentity, AcceptsMonoOrStereoBusesWithoutGaps)
{
    ProcessorFixture f;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto off = juce::AudioChannelSet::disabled();
    const auto surround = juce::AudioChannelSet::create5point1();

    struct Case
    {
        const char* name;
        std::vector<juce::AudioChannelSet> outputs;
        bool accepted;
    };
    // Disabled buses may trail the enabled ones, as in the first case, but not stand before one.
    // The last two cases sit on either side of the limit of 32 buses.
    const Case cases[] = {
        { "main mono, two stereo aux", { mono, stereo, stereo, off, off }, true },
        { "a gap before an enabled bus", { stereo, off, stereo }, false },
        { "5.1 main", { surround }, false },
        { "5.1 aux", { stereo, surround }, false },
        { "no main", { off }, false },
        { "all 32 stereo", std::vector<juce::AudioChannelSet> (32, stereo), true },
        { "a 33rd bus", std::vector<juce::AudioChannelSet> (33, stereo), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (f.p().isBusesLayoutSupported (layoutOf (c.outputs)), c.accepted) << c.name;
}

TEST (PluginProcessorIdentity, OutputChannelNamesPutTheMainPairFirst)
{
    // Must come before the fixture, whose processor takes on the wrapper type in force when it is
    // built.
    StandaloneScope standalone;
    ProcessorFixture f;
    f.p().setDeviceOutputChannels (8);
    // The setting is a zero-based channel, so 2 means the pair named "Out 3-4".
    f.p().getSettingsStore().set (ids::mainOutputChannel, 2);

    // An entry holds the first channel, the channel count and the name. The main pair takes
    // channels 0 and 1 and swaps places with the pair it displaces, so "Out 1-2" moves to 2 and
    // the single "Out 1" with it; later pairs stay where they are.
    const std::vector<Entry> expected {
        { 0, 2, "Out 3-4 (Main)" },
        { 2, 2, "Out 1-2" },
        { 4, 2, "Out 5-6" },
        { 6, 2, "Out 7-8" },
        { 2, 1, "Out 1" },
        { 3, 1, "Out 2" },
        { 0, 1, "Out 3" },
        { 1, 1, "Out 4" },
        { 4, 1, "Out 5" },
        { 5, 1, "Out 6" },
        { 6, 1, "Out 7" },
        { 7, 1, "Out 8" },
    };
    EXPECT_EQ (f.p().outputChannelNames(), expected);

    // Both values are odd and so do not begin a pair; 7 is also the last of the eight channels.
    // Each falls back to channel 0.
    for (const auto main : { 3, 7 })
    {
        f.p().getSettingsStore().set (ids::mainOutputChannel, main);
        EXPECT_EQ (f.p().validMainOutputChannel(), 0) << main;
        EXPECT_EQ (f.p().outputChannelNames().front(), (Entry { 0, 2, "Out 1-2 (Main)" }));
    }

    // A single channel gives one mono entry without a main mark, and no channels give an empty
    // list.
    f.p().setDeviceOutputChannels (1);
    EXPECT_EQ (f.p().outputChannelNames(), (std::vector<Entry> { { 0, 1, "Out 1" } }));
    f.p().setDeviceOutputChannels (0);
    EXPECT_TRUE (f.p().outputChannelNames().empty());
}

TEST (PluginProcessorIdentity, ThePluginKeepsItsMainPairOnTheFirstOutputs)
{
    // There is no standalone scope here, so the stored choice of 2 gives way to channel 0 even
    // though the device has eight outputs.
    ProcessorFixture f;
    f.p().getSettingsStore().set (ids::mainOutputChannel, 2);
    f.p().setDeviceOutputChannels (8);
    EXPECT_EQ (f.p().validMainOutputChannel(), 0);
}

TEST (PluginProcessorIdentity, AHostMayBuildTheProcessorOffTheMessageThread)
{
    // The framework reports a message-thread breach on the error stream and goes on.
    const TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor;
    // Capturing has to begin before the thread starts, and it is read after the join, so that all
    // output from the construction is included.
    testing::internal::CaptureStderr();
    std::thread host ([&processor]
                      { processor = std::make_unique<PluginProcessor>(); });
    host.join();
    const auto printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ (printed.find ("JUCE Assertion failure"), std::string::npos) << printed;

    // The history works once the message thread takes the processor over.
    ASSERT_NE (processor, nullptr);
    auto heard = 0;
    struct Counter : juce::ChangeListener
    {
        int& count;
        explicit Counter (int& c) : count (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter { heard };
    processor->getEditHistory().addChangeListener (&counter);
    processor->getEditHistory().clear();
    // No messages are pumped in between, so the listener must be called before clear() returns.
    EXPECT_GT (heard, 0);
    processor->getEditHistory().removeChangeListener (&counter);
    // Destroys the processor on this thread, while the temporary home still exists.
    processor.reset();
}

TEST (PluginProcessorIdentity, UsedMixGroupsAreListedOnce)
{
    ProcessorFixture f;
    auto& pads = f.p().getPadManager();
    pads.getPadParametersByIndex (3)->setMixGroup (5);
    pads.getPadParametersByIndex (4)->setMixGroup (5);
    pads.getPadParametersByIndex (9)->setMixGroup (2);
    const auto groups = f.p().usedMixGroups();
    // adjacent_find sees only neighbouring equals, so the order has to hold for the last check to
    // rule out duplicates. Pads 3 and 4 share group 5, which may appear once.
    EXPECT_TRUE (std::is_sorted (groups.begin(), groups.end()));
    EXPECT_NE (std::find (groups.begin(), groups.end(), 5), groups.end());
    EXPECT_NE (std::find (groups.begin(), groups.end(), 2), groups.end());
    EXPECT_EQ (std::adjacent_find (groups.begin(), groups.end()), groups.end());
}
} // namespace
