/*
 * Exercises an audio input manager against fake devices, so that open failures, channel selection
 * and block delivery can be checked without hardware. A test builds a FakeInputs, has it make the
 * manager, initialises that manager and opens a device by name, first channel and channel count.
 * It then reads the result from the manager, or pushes blocks in through the fake device.
 * FakeInputs is declared before its manager, so it is destroyed after it, as the manager's device
 * factory requires. The last test asks for the real platform types but opens nothing.
 */
#include "FakeInputDevices.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (AudioInputManager, ParseChannelPairTakesOnlyDigitsAFirstChannelAndACountOfOneOrTwo)
{
    struct Case
    {
        const char* text;
        bool valid;
        int first;
        int count;
    };
    const Case cases[] = {
        { "2,1", true, 2, 1 },
        { "0,2", true, 0, 2 },
        { "7,2", true, 7, 2 },
        { "0", false, -1, 0 },
        { "0,3", false, -1, 0 },
        { "0,0", false, -1, 0 },
        { "-1,2", false, -1, 0 },
        { "a,1", false, -1, 0 },
        { "1,b", false, -1, 0 },
        { ",1", false, -1, 0 },
        { "1,", false, -1, 0 },
        { "1,2,3", false, -1, 0 },
        { " 1,2", false, -1, 0 },
        { "", false, -1, 0 },
        { "99999999999,1", false, -1, 0 },
    };
    for (const auto& c : cases)
    {
        // Starting at 5 shows that a refused text overwrites both outputs with -1 and 0 instead of
        // leaving them alone.
        int first = 5, count = 5;
        EXPECT_EQ (AudioInputManager::parseChannelPair (c.text, first, count), c.valid) << c.text;
        EXPECT_EQ (first, c.first) << c.text;
        EXPECT_EQ (count, c.count) << c.text;
    }
}

TEST (AudioInputManager, FailuresAreReportedInWordsWithoutADevice)
{
    FakeInputs none ({});
    auto manager = none.makeManager();
    EXPECT_EQ (manager->openDevice ("", -1, 0).message, "Audio input manager not initialised");
    EXPECT_EQ (manager->getNumInputChannels(), 2) << "two before any open";
    EXPECT_EQ (manager->getSampleRate(), 0.0);
    EXPECT_EQ (manager->getDeviceName(), "");

    manager->initialise();
    const auto result = manager->openDevice ("Gone", 0, 2);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "No input device available");

    // The third field is `opens`: the device is listed, but its open() returns "Device busy", and
    // that text must come through unchanged.
    FakeInputs busy ({ { "Busy", 2, false } });
    auto busyManager = busy.makeManager();
    busyManager->initialise();
    EXPECT_EQ (busyManager->openDevice ("Busy", 0, 1).message, "Device busy");

    // With no inputs the fake still opens successfully but clears every requested channel bit, so
    // the manager has to notice the empty set itself.
    FakeInputs deaf ({ { "Deaf", 0 } });
    auto deafManager = deaf.makeManager();
    deafManager->initialise();
    EXPECT_EQ (deafManager->openDevice ("Deaf", -1, 0).message, "Input device 'Deaf' opened with zero active input channels");
}

TEST (AudioInputManager, OpensTheChosenChannelsFallsBackToTheFirstPairAndToTheDefaultDevice)
{
    FakeInputs inputs ({ { "First", 4 }, { "Second", 2, true, 44100.0 } });
    auto manager = inputs.makeManager();
    manager->initialise();
    EXPECT_EQ (manager->inputDeviceNames(), juce::StringArray ({ "First", "Second" }));

    ASSERT_TRUE (manager->openDevice ("First", 2, 1).ok);
    EXPECT_EQ (manager->getNumInputChannels(), 1);
    EXPECT_TRUE (inputs.device()->getActiveInputChannels()[2]);

    // Channels 5 and 6 do not exist on a two-input device; the fake would mask both away and leave
    // nothing active.
    ASSERT_TRUE (manager->openDevice ("Second", 5, 2).ok) << "a pair beyond the device falls back";
    EXPECT_EQ (manager->getDeviceName(), "Second");
    EXPECT_EQ (manager->getNumInputChannels(), 2);
    EXPECT_EQ (manager->getSampleRate(), 44100.0);

    ASSERT_TRUE (manager->openDevice ("Unplugged", 0, 2).ok) << "a lost device opens the default input";
    EXPECT_EQ (manager->getDeviceName(), "First");

    manager->close();
    EXPECT_EQ (manager->getDeviceName(), "");
}

TEST (AudioInputManager, BlocksReachTheHandlerWithTheirLevelOnlyWhileStarted)
{
    FakeInputs inputs ({ { "Mic", 2 } });
    auto manager = inputs.makeManager();
    manager->initialise();
    ASSERT_TRUE (manager->openDevice ("", -1, 0).ok);

    int blocks = 0, lastChannels = 0, lastSamples = 0;
    float heardLevel = 0.0f;
    // The handler writes to locals by reference without locking, since deliverBlock runs the
    // device callback on the calling thread.
    manager->setOnInputBlock ([&] (const float* const*, int channels, int samples)
                              {
                                  ++blocks;
                                  lastChannels = channels;
                                  lastSamples = samples; });
    manager->onLevel = [&] (float level)
    { heardLevel = level; };

    inputs.device()->deliverBlock (256);
    EXPECT_EQ (blocks, 0) << "nothing is handed on before start";
    manager->start();
    // A sine's RMS is its amplitude over the square root of two, here about 0.354. 4096 samples at
    // 48 kHz hold about 37.5 cycles, so the cut-off last cycle stays within the tolerance.
    ASSERT_TRUE (inputs.device()->deliverBlock (4096, 0.5f));
    EXPECT_EQ (blocks, 1);
    EXPECT_EQ (lastChannels, 2);
    EXPECT_EQ (lastSamples, 4096);
    EXPECT_NEAR (heardLevel, 0.5f / std::sqrt (2.0f), 0.01f);
    EXPECT_NEAR (manager->getLevel(), heardLevel, 1.0e-6f);

    manager->stop();
    EXPECT_EQ (manager->getLevel(), 0.0f);
    inputs.device()->deliverBlock (256);
    EXPECT_EQ (blocks, 1);
}
} // namespace tulo::test

namespace tulo::test
{
TEST (AudioInputManager, TheProgramOffersAlsaAndJackInputs)
{
    juce::StringArray names;
    for (const auto& type : AudioInputManager::platformDeviceTypes())
        names.add (type->getTypeName());
    EXPECT_TRUE (names.contains ("ALSA"));
    EXPECT_TRUE (names.contains ("JACK"));
}
} // namespace tulo::test
