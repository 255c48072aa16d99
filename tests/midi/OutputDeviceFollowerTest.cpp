/*
 * Checks that a saved output name and the audio device manager's current output follow each other
 * as devices vanish, return or are chosen. The device tests build a manager over a fake device
 * type, put a follower on top, then change the device list or the setup and deliver the manager's
 * notifications at once, so the result can be checked on the next line. The last test runs the
 * bare decision on pairs of states, with no manager.
 */
#include "midi/OutputDeviceFollower.h"

#include "engine/sampling/FakeInputDevices.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using tulo::OutputDeviceDecision;
using tulo::OutputDeviceState;
using Action = OutputDeviceDecision::Action;

struct MemorySaved final : tulo::SavedOutputDevice
{
    juce::String getSavedOutputDevice() const override { return saved; }
    void storeOutputDevice (const juce::String& name) override
    {
        saved = name;
        ++stores;
    }
    juce::String saved;
    int stores = 0;
};

FakeInputSpec output (const juce::String& name, bool opens = true) { return { name, 0, opens, 48000.0, 2 }; }

/** A device manager over the fake type, opened on its default output. */
struct DeviceFixture
{
    explicit DeviceFixture (std::vector<FakeInputSpec> devices)
    {
        auto owned = std::make_unique<FakeInputDeviceType> (std::move (devices), current);
        // The manager takes ownership on the next line, so the raw pointer has to be taken before
        // the move.
        type = owned.get();
        manager.addAudioDeviceType (std::move (owned));
        manager.initialise (0, 2, nullptr, false);
    }

    juce::String currentOutput() const { return manager.getAudioDeviceSetup().outputDeviceName; }
    void choose (const juce::String& name)
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = name;
        manager.setAudioDeviceSetup (setup, true);
        // The manager posts its change notifications asynchronously; delivering them here lets the
        // follower react before this returns, without a running message loop.
        manager.dispatchPendingMessages();
    }
    // Takes the complete new list rather than a difference: a name left out is unplugged.
    void plug (std::vector<FakeInputSpec> devices)
    {
        type->setDevices (std::move (devices));
        manager.dispatchPendingMessages();
    }

    std::atomic<FakeInputDevice*> current { nullptr };
    FakeInputDeviceType* type = nullptr;
    juce::AudioDeviceManager manager;
    MemorySaved saved;
};

TEST (OutputDeviceFollower, AChosenOutputThatIsUnpluggedComesBackWhenPluggedInAgain)
{
    DeviceFixture f ({ output ("Built-in"), output ("Interface") });
    ASSERT_EQ (f.currentOutput(), "Built-in");
    // Written straight to the field, so stores stays 0 and the last check proves that the follower
    // wrote nothing.
    f.saved.saved = "Interface";

    tulo::OutputDeviceFollower follower { f.manager, f.saved };
    EXPECT_EQ (f.currentOutput(), "Interface");

    f.plug ({ output ("Built-in") });
    EXPECT_EQ (f.currentOutput(), "Built-in");
    EXPECT_EQ (f.saved.saved, "Interface"); // the fallback is not taken for a choice

    f.plug ({ output ("Built-in"), output ("Interface") });
    EXPECT_EQ (f.currentOutput(), "Interface");
    EXPECT_EQ (f.saved.stores, 0);
}

TEST (OutputDeviceFollower, AnotherOutputChosenInTheDialogIsStored)
{
    DeviceFixture f ({ output ("Built-in"), output ("Interface") });
    tulo::OutputDeviceFollower follower { f.manager, f.saved };
    EXPECT_EQ (f.currentOutput(), "Built-in");
    EXPECT_EQ (f.saved.stores, 0);

    f.choose ("Interface");
    EXPECT_EQ (f.saved.saved, "Interface");
    EXPECT_EQ (f.saved.stores, 1);
    EXPECT_EQ (f.currentOutput(), "Interface");
}

TEST (OutputDeviceFollower, AMissingOrFailingChoiceIsNotRetriedInALoop)
{
    DeviceFixture f ({ output ("Built-in"), output ("Broken", false) });
    f.saved.saved = "Gone";
    tulo::OutputDeviceFollower follower { f.manager, f.saved };
    EXPECT_EQ (f.currentOutput(), "Built-in");
    EXPECT_EQ (f.saved.saved, "Gone");

    f.saved.saved = "Broken";
    follower.applySavedOutputDevice();
    // Broken is listed but does not open, so the count is read after the first attempt; five more
    // calls and the pending notifications must leave it unchanged.
    const auto asked = f.type->created;
    for (int i = 0; i < 5; ++i)
        follower.applySavedOutputDevice();
    f.manager.dispatchPendingMessages();
    EXPECT_EQ (f.type->created, asked);
    EXPECT_EQ (f.saved.saved, "Broken");
}

TEST (OutputDeviceFollower, TheDecisionTable)
{
    const juce::StringArray two { "A", "B" };
    // The fields are the listed names, the default output and the one in use: onB lists A and B,
    // defaults to A and runs on B.
    const OutputDeviceState onA { two, "A", "A" };
    const OutputDeviceState onB { two, "A", "B" };
    const OutputDeviceState onlyA { { "A" }, "A", "A" };

    struct Case
    {
        const char* name;
        OutputDeviceState seen, now;
        juce::String lastApplied, saved;
        Action action;
        juce::String target;
    };
    // What changed between seen and now decides. With B both saved and last applied, going from
    // onlyA to onA applies B because its name came back, while onA to onA does nothing, which
    // keeps a failing device from being retried endlessly.
    const std::vector<Case> cases {
        { "picked another with no choice stored: remembered", onA, onB, "", "", Action::remember, "B" },
        { "picked the default with no choice stored: nothing", onB, onA, "", "", Action::nothing, "" },
        { "picked the default over a stored choice: remembered", onB, onA, "B", "B", Action::remember, "A" },
        { "the stored device came back: applied", onlyA, onA, "B", "B", Action::apply, "B" },
        { "the stored device is missing: nothing", onA, onlyA, "", "B", Action::nothing, "" },
        { "no choice, not on the default: the default", {}, onB, "", "", Action::apply, "A" },
        { "applied before and the names did not change: not again", onA, onA, "B", "B", Action::nothing, "" },
        { "already on the stored device: nothing", onB, onB, "B", "B", Action::nothing, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto decision = OutputDeviceDecision::decide (c.seen, c.now, c.lastApplied, c.saved);
        EXPECT_EQ (decision.action, c.action);
        EXPECT_EQ (decision.name, c.target);
    }
}
} // namespace
