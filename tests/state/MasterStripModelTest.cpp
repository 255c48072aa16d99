/*
 * Checks where the master strip keeps its values: the gain, EQ and compressor kinds are properties
 * of the master node in the project tree, while the fader belongs to the attached engine. Without
 * an engine the model holds the fader itself, and hands it over on attach if it was written in the
 * meantime. A fake engine records the gain and the number of writes, so the tests can tell a push
 * from a mere read.
 */
#include "state/MasterStripModel.h"
#include "state/Identifiers.h"
#include "state/MasterFaderTarget.h"

#include <gtest/gtest.h>

#include <limits>

using tulo::MasterStripModel;
namespace ids = tulo::ids;

namespace
{
struct FakeEngine : tulo::MasterFaderTarget
{
    float getMasterFaderGain() const override { return gain; }
    void setMasterFaderGain (float newGain) override
    {
        gain = std::max (newGain, 0.0f);
        ++writes;
    }

    float gain = 1.0f;
    int writes = 0;
};
} // namespace

TEST (MasterStripModel, LoadedNodeGetsTheMissingDefaults)
{
    juce::ValueTree root (ids::projectState);
    juce::ValueTree master (ids::master);
    master.setProperty (ids::stripEqHi, 3.0, nullptr);
    root.appendChild (master, nullptr);

    MasterStripModel model (root);
    // Only absent properties are filled in, and as doubles, since the comparison includes the
    // type. The EQ value of 3 that was loaded stays, and the fader is not added because it has no
    // place in the tree.
    for (const auto* id : { &ids::stripGain, &ids::stripEqHiMid, &ids::stripEqLoMid, &ids::stripEqLow, &ids::stripComp })
        EXPECT_TRUE (master[*id].equalsWithSameType (0.0)) << id->toString();
    EXPECT_EQ (static_cast<double> (master[ids::stripEqHi]), 3.0);
    EXPECT_FALSE (master.hasProperty (ids::stripFader));
    EXPECT_EQ (root.getNumChildren(), 1);
}

TEST (MasterStripModel, TreeKindsAreClampedAndRemovedAtTheirDefault)
{
    juce::ValueTree root (ids::projectState);
    MasterStripModel model (root);
    const auto master = root.getChildWithName (ids::master);

    model.setStripValue (0, -40.0f);
    EXPECT_EQ (static_cast<double> (master[ids::stripGain]), -24.0);
    EXPECT_TRUE (model.hasNonZeroFields());

    // Writing a default removes the property instead of storing 0, and reading the missing
    // property gives the default back.
    model.setStripValue (1, 0.0f);
    EXPECT_FALSE (master.hasProperty (ids::stripEqHi));
    EXPECT_EQ (model.getStripValue (1), 0.0f);

    // Infinity is not clamped to 24 but becomes the default 0, so it also clears the -24 stored
    // above.
    model.setStripValue (0, std::numeric_limits<float>::infinity());
    EXPECT_FALSE (master.hasProperty (ids::stripGain));
    EXPECT_FALSE (model.hasNonZeroFields());
    EXPECT_TRUE (model.isNeutral());
}

TEST (MasterStripModel, FaderLivesInTheEngine)
{
    juce::ValueTree root (ids::projectState);
    MasterStripModel model (root);
    FakeEngine engine;
    model.attachEngine (&engine);

    struct Case
    {
        float in, handed;
    };
    for (const auto& c : { Case { 7.0f, 3.9810717f }, Case { std::numeric_limits<float>::quiet_NaN(), 1.0f },
                           Case { -2.0f, 0.0f }, Case { 0.5f, 0.5f } })
    {
        model.setStripValue (6, c.in);
        EXPECT_EQ (engine.gain, c.handed) << c.in;
        // The value read back is the clamped one the engine received, not the raw input.
        EXPECT_EQ (model.getStripValue (6), c.handed);
    }

    EXPECT_FALSE (root.getChildWithName (ids::master).hasProperty (ids::stripFader));
    EXPECT_FALSE (model.isNeutral());
    EXPECT_EQ (model.captureStrip().get (tulo::StripField::fader), 0.5f);
}

TEST (MasterStripModel, FaderWrittenBeforeTheEngineIsHeldAndPushedOnAttach)
{
    juce::ValueTree root (ids::projectState);
    MasterStripModel model (root);
    EXPECT_EQ (model.getStripValue (6), 1.0f);

    // Nothing written: attaching leaves the engine's own fader alone.
    FakeEngine untouched;
    untouched.gain = 0.25f;
    model.attachEngine (&untouched);
    EXPECT_EQ (untouched.writes, 0);
    EXPECT_EQ (model.getStripValue (6), 0.25f);
    model.attachEngine (nullptr);
    EXPECT_EQ (model.getStripValue (6), 0.25f); // the engine's last value is held on detach

    // With no engine attached the write is clamped and held: 9 becomes 3.9810717, and the next
    // attach delivers it in a single write.
    model.setStripValue (6, 9.0f);
    EXPECT_EQ (model.getStripValue (6), 3.9810717f);

    FakeEngine engine;
    model.attachEngine (&engine);
    EXPECT_EQ (engine.gain, 3.9810717f);
    EXPECT_EQ (engine.writes, 1);
}
