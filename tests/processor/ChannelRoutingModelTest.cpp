/*
 * Checks that output routes per channel and an embedded copy of the machine settings are kept as
 * child nodes of the project's root tree. Each test hands a bare root to a model and then looks at
 * the tree as well as at the model's getters, so the stored layout is pinned along with the
 * behaviour. One test swaps the routing node under a living model, the other embeds settings twice
 * from a store that gets one of its values from a callback.
 */
#include "processor/ChannelRoutingModel.h"

#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = tulo::ids;

TEST (ChannelRoutingModel, RoutesAreStoredPerChannel)
{
    juce::ValueTree root (ids::projectState);
    tulo::ChannelRoutingModel model (root);
    ASSERT_TRUE (root.getChildWithName (ids::channelRouting).isValid());

    // Channel 3 has no entry yet, so these are the defaults.
    EXPECT_EQ (model.getOutputBus (3), 0);
    EXPECT_EQ (model.getOutputWidth (3), 2);

    // The width of 3 reads back as 2. The second call for channel 0 updates its entry, which is
    // why three calls leave two children.
    model.setChannelOutput (0, 6, 3);
    EXPECT_EQ (model.getOutputBus (0), 6);
    EXPECT_EQ (model.getOutputWidth (0), 2);
    model.setChannelOutput (0, 7, 1);
    EXPECT_EQ (model.getOutputBus (0), 7);
    EXPECT_EQ (model.getOutputWidth (0), 1);
    model.setChannelOutput (5, 2, 2);

    const auto routing = root.getChildWithName (ids::channelRouting);
    ASSERT_EQ (routing.getNumChildren(), 2);
    EXPECT_EQ (static_cast<int> (routing.getChild (0)[ids::channelIndex]), 0);
    EXPECT_EQ (static_cast<int> (routing.getChild (1)[ids::channelIndex]), 5);

    // A loaded project brings its own node; the model follows it once re-attached.
    root.removeChild (routing, nullptr);
    juce::ValueTree loaded (ids::channelRouting);
    root.appendChild (loaded, nullptr);
    model.attachRoutingNode();
    // The new node is empty, so channel 0 is back at bus 0, not at the 7 held by the removed node.
    EXPECT_EQ (model.getOutputBus (0), 0);
    model.setChannelOutput (1, 4, 2);
    EXPECT_EQ (loaded.getNumChildren(), 1);
}

TEST (ChannelRoutingModel, EmbedsTheMarkedSettingsInTheirSections)
{
    // Declared before the store, so it is destroyed after it.
    tulo::test::TemporaryHome home;
    tulo::SettingsStore store (tulo::SettingsStore::makeOptions());
    store.set (ids::theme, "light");
    int rate = 32000;
    store.bind (
        ids::sp1200SampleRate, [&rate]
        { return juce::var (rate); },
        [] (const juce::var&) {}, true);

    juce::ValueTree root (ids::projectState);
    tulo::ChannelRoutingModel model (root);
    model.removeEmbeddedSettings(); // nothing to remove
    EXPECT_FALSE (root.getChildWithName (ids::settings).isValid());

    // The second pass must replace the node instead of adding another, and must fetch the rate
    // again: it is 44100 by then.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE (pass);
        model.embedMachineSettings (store);

        int settingsNodes = 0;
        for (const auto& child : root)
            settingsNodes += child.hasType (ids::settings) ? 1 : 0;
        ASSERT_EQ (settingsNodes, 1);

        const auto settings = root.getChildWithName (ids::settings);
        ASSERT_EQ (settings.getNumChildren(), 4);
        EXPECT_TRUE (settings.getChild (0).hasType (ids::engine));
        EXPECT_TRUE (settings.getChild (1).hasType (ids::metronome));
        EXPECT_TRUE (settings.getChild (2).hasType (ids::midi));
        EXPECT_TRUE (settings.getChild (3).hasType (ids::appearance));
        EXPECT_EQ (settings.getChild (0).getNumProperties(), 32);
        EXPECT_EQ (settings.getChild (1).getNumProperties(), 5);
        EXPECT_EQ (settings.getChild (2).getNumProperties(), 1);
        EXPECT_EQ (settings.getChild (3).getNumProperties(), 2);

        const auto engine = settings.getChild (0);
        EXPECT_EQ (static_cast<int> (engine[ids::sp1200SampleRate]), rate); // the owner's value
        EXPECT_TRUE (engine.hasProperty (ids::previewGain)); // library section goes to engine
        EXPECT_TRUE (engine.hasProperty (ids::sp1200Mode));
        EXPECT_FALSE (engine.hasProperty (ids::swingResolution));
        EXPECT_EQ (settings.getChild (3)[ids::theme].toString(), "light");
        rate = 44100;
    }

    model.removeEmbeddedSettings();
    EXPECT_FALSE (root.getChildWithName (ids::settings).isValid());
}
} // namespace
