/*
 * Runs the audio tab of a settings view against scripted devices, so that its combo boxes, the
 * saved settings and the device setup can be compared without hardware. The fixture registers a
 * scripted device type with its own device manager, offers that manager to the processor and waits
 * until the processor has taken it. Tests then change the settings store or the processor, rebuild
 * the tab, find boxes by component ID and read the outcome from the box, the settings file or the
 * device manager. Rebuilds that follow a choice arrive through the message loop, so tests pump
 * messages before they look a box up again. The last test builds its own view under a plug-in
 * wrapper type instead.
 */
#include "edit/EditHistory.h"
#include "engine/AudioEngine.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "ui/settings/AudioSettingsTab.h"
#include "ui/settings/SettingsView.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** What one scripted device is like. */
    struct ScriptedDevice
    {
        juce::String name;
        juce::StringArray inputNames;
        // A count of zero keeps the device out of the output list; inputs are judged by their
        // names instead.
        int outputs = 2;
    };

    // Opens without hardware and only remembers the rate, the size and whether it is open. start()
    // drops the callback it is given, so this device never asks for a block of audio.
    class ScriptedAudioDevice : public juce::AudioIODevice
    {
    public:
        explicit ScriptedAudioDevice (const ScriptedDevice& d) : juce::AudioIODevice (d.name, "Scripted"), spec (d) {}
        ~ScriptedAudioDevice() override { close(); }

        juce::StringArray getOutputChannelNames() override
        {
            juce::StringArray names;
            for (int i = 0; i < spec.outputs; ++i)
                names.add ("Output " + juce::String (i + 1));
            return names;
        }
        juce::StringArray getInputChannelNames() override { return spec.inputNames; }
        juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, 96000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 64, 128, 512 }; }
        int getDefaultBufferSize() override { return 128; }
        // Ignores the channel masks and takes any positive rate and size as given. Zero or less
        // falls back to 48000 Hz and 128 samples, so the getters report usable values after
        // opening. The empty string is JUCE's sign for success.
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double sampleRate, int bufferSize) override
        {
            rate = sampleRate > 0.0 ? sampleRate : 48000.0;
            size = bufferSize > 0 ? bufferSize : 128;
            opened = true;
            return {};
        }
        void close() override { opened = false; }
        bool isOpen() override { return opened; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return false; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return size; }
        double getCurrentSampleRate() override { return rate; }
        int getCurrentBitDepth() override { return 32; }
        // No channels are reported as active, whatever was opened. Tests that depend on a channel
        // count hand it to the processor with setDeviceOutputChannels.
        juce::BigInteger getActiveOutputChannels() const override { return {}; }
        juce::BigInteger getActiveInputChannels() const override { return {}; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        ScriptedDevice spec;
        double rate = 48000.0;
        int size = 128;
        bool opened = false;
    };

    // Serves a list that is fixed at construction, which is why scanning has nothing to do. Its
    // type name must stay equal to the one the fixture passes to setCurrentAudioDeviceType, or the
    // manager will not find it.
    class ScriptedDeviceType : public juce::AudioIODeviceType
    {
    public:
        explicit ScriptedDeviceType (std::vector<ScriptedDevice> list) : juce::AudioIODeviceType ("Scripted"), devices (std::move (list)) {}

        void scanForDevices() override {}
        juce::StringArray getDeviceNames (bool wantInputNames) const override
        {
            juce::StringArray names;
            // One device can appear in both lists: as an input if it has input names, as an output
            // if it has at least one output channel.
            for (const auto& d : devices)
                if (wantInputNames ? ! d.inputNames.isEmpty() : d.outputs > 0)
                    names.add (d.name);
            return names;
        }
        int getDefaultDeviceIndex (bool) const override { return 0; }
        // The index counts within the filtered list for the asked direction, so it can differ
        // between inputs and outputs. A null device or an unlisted name gives -1.
        int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return device != nullptr ? getDeviceNames (asInput).indexOf (device->getName()) : -1; }
        bool hasSeparateInputsAndOutputs() const override { return true; }
        // The output name decides when both are given, so a setup with two different devices gets
        // only the output one. The caller owns the returned object, which keeps its own copy of
        // the description. An unknown name gives null.
        juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
        {
            const auto& name = outputName.isNotEmpty() ? outputName : inputName;
            for (const auto& d : devices)
                if (d.name == name)
                    return new ScriptedAudioDevice (d);
            return nullptr;
        }

    private:
        std::vector<ScriptedDevice> devices;
    };

    // JUCE reads this type while an AudioProcessor is being constructed, so the scope has to exist
    // before the processor does. The destructor sets it back to undefined, so that processors made
    // later do not inherit it.
    struct WrapperScope
    {
        explicit WrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
        ~WrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    /** The audio tab of a standalone settings view whose device manager serves scripted devices. */
    struct SettingsViewAudioTest : ::testing::Test
    {
        SettingsViewAudioTest()
        {
            // "Interface" has an odd number of inputs, two with plain numbered names and one with
            // its own name, while "Stereo" names both. The input list test needs this mix to cover
            // captions with and without a channel name.
            devices.addAudioDeviceType (std::make_unique<ScriptedDeviceType> (std::vector<ScriptedDevice> {
                { "Interface", { "Input 1", "Input 2", "Mic 3" }, 8 },
                { "Stereo", { "Left", "Right" }, 2 },
            }));
            // The type has to be current before the setup is applied, because the device names in
            // the setup are looked up in the current type.
            devices.setCurrentAudioDeviceType ("Scripted", true);
            auto setup = devices.getAudioDeviceSetup();
            setup.outputDeviceName = "Interface";
            setup.inputDeviceName = {};
            setup.sampleRate = 48000.0;
            setup.bufferSize = 128;
            devices.setAudioDeviceSetup (setup, true);
            processor->setAudioDeviceManagerProvider ([this]
                                                      { return &devices; });
            // The processor takes the window's device manager at its first housekeeping tick.
            pumpUntil ([this]
                       { return processor->getOutputDeviceFollower() != nullptr; },
                       5000);
            view->setSize (800, 600);
        }

        // The view goes while the processor it was built on still exists.
        ~SettingsViewAudioTest() override { view.reset(); }

        SettingsStore& store() { return processor->getSettingsStore(); }

        // The detour through the engine tab makes the view enter the audio tab afresh, so its
        // boxes are made from the present settings even if the tab was already showing. Look boxes
        // up again after this call.
        void build()
        {
            view->selectTab (SettingsView::Tab::engine);
            view->selectTab (SettingsView::Tab::audio);
        }

        // Searches direct children only, and passes over a child that has the ID but is no combo
        // box. Null is a meaningful answer here: one test expects it when there is nothing to
        // choose.
        juce::ComboBox* box (const juce::String& id)
        {
            for (auto* child : view->getContent().getChildren())
                if (auto* combo = dynamic_cast<juce::ComboBox*> (child); combo != nullptr && child->getComponentID() == id)
                    return combo;
            return nullptr;
        }

        static juce::StringArray items (juce::ComboBox& combo)
        {
            juce::StringArray texts;
            for (int i = 0; i < combo.getNumItems(); ++i)
                texts.add (combo.getItemText (i));
            return texts;
        }

        // Opens the settings file anew on each call, so a match proves that the value has reached
        // the disk and not just the store in memory.
        juce::var stored (const juce::Identifier& key)
        {
            juce::PropertiesFile file (SettingsStore::makeOptions());
            return SettingsStore::parseSettingsXml (file.getValue (SettingsStore::machineSettingsKey)).getProperty (key);
        }

        // The order of these members matters. The scope must precede the processor it labels, the
        // device manager must outlive the processor that holds its address through the provider,
        // and the view comes last because it is built on the processor.
        TemporaryHome home;
        WrapperScope scope { juce::AudioProcessor::wrapperType_Standalone };
        juce::AudioDeviceManager devices;
        std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
        std::unique_ptr<SettingsView> view = std::make_unique<SettingsView> (*processor);
    };
} // namespace

TEST_F (SettingsViewAudioTest, TheMainOutputOffersThePairsTheDeviceHas)
{
    struct Case
    {
        int channels;
        juce::StringArray pairs;
    };
    // Only whole pairs are offered: with 5 channels the fifth is left over, giving two pairs. With
    // 2 channels there is a single pair, so no box is built at all.
    const Case cases[] = {
        { 2, {} },
        { 8, { "Out 1-2", "Out 3-4", "Out 5-6", "Out 7-8" } },
        { 5, { "Out 1-2", "Out 3-4" } },
    };
    for (const auto& c : cases)
    {
        processor->setDeviceOutputChannels (c.channels);
        build();
        auto* main = box ("setting.mainOutputChannel");
        if (c.pairs.isEmpty())
        {
            EXPECT_EQ (main, nullptr) << c.channels;
            continue;
        }
        ASSERT_NE (main, nullptr) << c.channels;
        EXPECT_EQ (items (*main), c.pairs) << c.channels;
    }

    // An odd offset is no pair: the first one shows.
    processor->setDeviceOutputChannels (8);
    // The setting holds a zero-based first channel, so 3 would mean channels 4 and 5, which
    // straddle two pairs.
    store().set (ids::mainOutputChannel, 3);
    build();
    EXPECT_EQ (box ("setting.mainOutputChannel")->getText(), "Out 1-2");

    // Item IDs start at 1, so ID 3 is the third pair and its offset is (3 - 1) * 2 = 4, shown as
    // "Out 5-6".
    box ("setting.mainOutputChannel")->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (static_cast<int> (stored (ids::mainOutputChannel)), 4);
    // Kept only to compare addresses. The rebuild replaces the box, so this pointer must not be
    // used once the wait has ended.
    auto* before = box ("setting.mainOutputChannel");
    ASSERT_TRUE (pumpUntil ([&]
                            { return box ("setting.mainOutputChannel") != before; }));
    EXPECT_EQ (box ("setting.mainOutputChannel")->getText(), "Out 5-6");
}

TEST_F (SettingsViewAudioTest, InputsAreListedPerDeviceWithTheirChannelNames)
{
    build();
    auto* input = box ("setting.selectedInputDevice");
    ASSERT_NE (input, nullptr);
    // Each device lists its pair first and then the single channels. The third input of
    // "Interface" has no partner and appears only alone. Names such as "Input 1" add nothing to
    // the number and are left out, while "Mic 3" is put in brackets.
    const juce::StringArray expected { "System Default",
                                       "Interface - In 1-2",
                                       "Interface - In 1",
                                       "Interface - In 2",
                                       "Interface - In 3 (Mic 3)",
                                       "Stereo - In 1-2 (Left / Right)",
                                       "Stereo - In 1 (Left)",
                                       "Stereo - In 2 (Right)" };
    EXPECT_EQ (items (*input), expected);
    EXPECT_EQ (input->getSelectedId(), 1);

    struct Case
    {
        const char* channels;
        const char* shown;
    };
    // The text is a zero-based first channel and a channel count: "1,1" is the second channel
    // alone. "5,3" fits nothing that "Stereo" has, so its first entry shows.
    const Case cases[] = { { "0,2", "Stereo - In 1-2 (Left / Right)" }, { "1,1", "Stereo - In 2 (Right)" }, { "5,3", "Stereo - In 1-2 (Left / Right)" } };
    for (const auto& c : cases)
    {
        store().set (ids::selectedInputDevice, "Stereo");
        store().set (ids::selectedInputChannels, c.channels);
        build();
        EXPECT_EQ (box ("setting.selectedInputDevice")->getText(), c.shown) << c.channels;
    }

    // ID 5 is the fifth item, the third input of "Interface", which is saved as first channel 2
    // and count 1.
    box ("setting.selectedInputDevice")->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (stored (ids::selectedInputDevice).toString(), "Interface");
    EXPECT_EQ (stored (ids::selectedInputChannels).toString(), "2,1");
    // The system default is saved as an empty device name.
    box ("setting.selectedInputDevice")->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (stored (ids::selectedInputDevice).toString(), "");
}

TEST_F (SettingsViewAudioTest, OutputRateAndBufferFollowTheDevice)
{
    // A saved device that is not present shows as the system default, but building the tab must
    // not overwrite the saved name.
    store().set (ids::selectedOutputDevice, "Gone Interface");
    build();
    auto* output = box ("setting.selectedOutputDevice");
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (items (*output), juce::StringArray ({ "System Default", "Interface", "Stereo" }));
    EXPECT_EQ (output->getText(), "System Default");
    EXPECT_EQ (stored (ids::selectedOutputDevice).toString(), "Gone Interface");

    auto* buffer = box ("settings.audio.buffer-size");
    ASSERT_NE (buffer, nullptr);
    // The time is the size divided by the rate: 128 / 48000 is 2.67 ms, and 512 / 48000 further
    // down is 10.67 ms, both rounded to one decimal.
    EXPECT_EQ (buffer->getText(), "128 samples (2.7 ms)");
    EXPECT_EQ (box ("settings.audio.sample-rate")->getText(), "48000 Hz");

    // A new buffer size reaches the device, and the tab rebuilds from what it uses.
    buffer->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (devices.getAudioDeviceSetup().bufferSize, 512);
    ASSERT_TRUE (pumpUntil ([&]
                            { return box ("settings.audio.buffer-size") != buffer; }));
    EXPECT_EQ (box ("settings.audio.buffer-size")->getText(), "512 samples (10.7 ms)");

    // The list starts with the system default, so ID 3 is "Stereo". The choice has to arrive in
    // both the settings file and the device manager.
    box ("setting.selectedOutputDevice")->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (stored (ids::selectedOutputDevice).toString(), "Stereo");
    EXPECT_EQ (devices.getAudioDeviceSetup().outputDeviceName, "Stereo");
    EXPECT_TRUE (view->isListeningToDevices());
}

TEST_F (SettingsViewAudioTest, ADeviceChangeUnderAnotherTabSavesWithoutARebuild)
{
    build();
    view->selectTab (SettingsView::Tab::engine);
    EXPECT_FALSE (view->isListeningToDevices());
    // A rebuild would replace the children, so finding the same first child after the change
    // message shows that the page was left alone.
    auto* first = view->getContent().getChildren().getFirst();
    // Change messages are delivered asynchronously, so the listeners have not run until messages
    // are pumped.
    devices.sendChangeMessage();
    pumpFor (50);
    EXPECT_EQ (view->getContent().getChildren().getFirst(), first);
}

TEST_F (SettingsViewAudioTest, AGroupSentToAPairIsRoutedWithoutAnUndoStep)
{
    processor->setDeviceOutputChannels (8);
    build();
    auto* audio = view->currentPage<AudioSettingsTab>();
    ASSERT_NE (audio, nullptr);
    const auto& boxes = audio->getRoutingBoxes();
    const auto groups = processor->usedMixGroups();
    ASSERT_EQ (boxes.size(), static_cast<int> (groups.size()));
    ASSERT_FALSE (groups.empty());
    EXPECT_EQ (audio->getRoutingLabels()[0]->getText(), "Group " + juce::String (groups[0]));

    const auto outputs = processor->outputChannelNames();
    // The item ID is derived from the position in this list plus 1, so the test relies on the
    // routing box keeping the order of outputChannelNames().
    const auto choice = std::find_if (outputs.begin(), outputs.end(), [] (const auto& o)
                                      { return o.name == "Out 5-6"; });
    ASSERT_NE (choice, outputs.end());
    const auto& undo = processor->getEditHistory().getUndoManager();
    // Counts the actions in the open transaction and adds one if anything can be undone, so a new
    // undoable action would change the sum.
    const auto undoSteps = undo.getNumActionsInCurrentTransaction() + (undo.canUndo() ? 1 : 0);
    boxes[0]->setSelectedId (static_cast<int> (choice - outputs.begin()) + 1, juce::sendNotificationSync);
    auto& routing = processor->getChannelRoutingModel();
    // Groups are numbered from 1, but the routing model counts from 0; the engine call below takes
    // the group number unchanged.
    EXPECT_EQ (routing.getOutputBus (groups[0] - 1), choice->channel);
    EXPECT_EQ (routing.getOutputWidth (groups[0] - 1), 2);
    // The engine plays the group on that pair from now on.
    const auto route = processor->getAudioEngine().getChannelRoute (groups[0]);
    EXPECT_EQ (route.firstChannel, choice->channel);
    EXPECT_EQ (route.width, 2);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction() + (undo.canUndo() ? 1 : 0), undoSteps);

    // Its box lies in the routing list, beside its caption.
    EXPECT_EQ (boxes[0]->getBounds(), juce::Rectangle<int> (72, 2, 180, 28));

    // Without outputs, one label with a message takes the place of all group rows. The page is
    // fetched again because build() replaced it.
    processor->setDeviceOutputChannels (0);
    build();
    audio = view->currentPage<AudioSettingsTab>();
    ASSERT_NE (audio, nullptr);
    ASSERT_EQ (audio->getRoutingLabels().size(), 1);
    EXPECT_EQ (audio->getRoutingLabels()[0]->getText(), "No audio outputs available.");
    EXPECT_TRUE (audio->getRoutingBoxes().isEmpty());
}

TEST (SettingsViewAudioPlugin, ThePluginShowsTheHostNoticeAndTheRouting)
{
    TemporaryHome home;
    WrapperScope scope (juce::AudioProcessor::wrapperType_VST3);
    PluginProcessor processor;
    SettingsView view (processor);
    view.setSize (800, 600);
    view.selectTab (SettingsView::Tab::audio);
    auto* audio = view.currentPage<AudioSettingsTab>();
    ASSERT_NE (audio, nullptr);
    ASSERT_NE (audio->getHostNoticeLabel(), nullptr);
    EXPECT_EQ (audio->getHostNoticeLabel()->getText(), "Host controls audio I/O.\n\nThe device, sample rate, and buffer size are set by your DAW.");
    EXPECT_FALSE (view.isListeningToDevices());
    EXPECT_NE (audio->getRoutingViewport(), nullptr);
    // Only direct children are examined, so the routing boxes inside the viewport do not count.
    // What must be absent are the device, rate and buffer boxes, which the host decides.
    for (auto* child : view.getContent().getChildren())
        EXPECT_EQ (dynamic_cast<juce::ComboBox*> (child), nullptr) << child->getComponentID();
    EXPECT_EQ (audio->getHostNoticeLabel()->getBounds().getHeight(), 96);
}
} // namespace tulo::test
