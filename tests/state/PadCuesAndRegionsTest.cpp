/*
 * Tests the regions and cue points that a pad keeps as child nodes of its tree. Both lists hold at
 * most eight entries, and input beyond that is dropped without an error. A cue that was not set
 * takes the start of the region with the same number, so the two lists meet when a cue position is
 * read. The raw value of a cue can be read separately from its position, which exists only within
 * 0 to 1.
 */
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

using tulo::PadCuePoint;
using tulo::PadParameters;
using tulo::PadRegion;
namespace ids = tulo::ids;

namespace
{
struct PadFixture
{
    // The pad receives a second handle to this node, so the tests see directly which children it
    // creates. The node must be declared before the pad that is built from it.
    juce::ValueTree node { ids::pad };
    PadParameters pad { juce::ValueTree (node), 0, 1 };
};
} // namespace

TEST (PadCuesAndRegions, FreshPadReadsDefaultsWithoutCreatingNodes)
{
    PadFixture f;
    EXPECT_EQ (f.pad.getNumRegions(), 0);
    EXPECT_EQ (f.pad.getRegion (0), PadRegion {});
    EXPECT_TRUE (f.pad.getRegions().empty());
    EXPECT_TRUE (f.pad.getCuePoints().empty());
    EXPECT_FALSE (f.pad.getCuePosition (0).has_value());
    EXPECT_FALSE (f.pad.getCueValue (0).has_value());

    f.pad.clearRegions();
    f.pad.clearCuePoints();
    // On a fresh pad an empty cue list creates no node, unlike an empty region list, which does.
    f.pad.setCuePoints ({});
    EXPECT_FALSE (f.node.getChildWithName (ids::regions).isValid());
    EXPECT_FALSE (f.node.getChildWithName (ids::cuePoints).isValid());
}

TEST (PadCuesAndRegions, RegionsAreCappedAtEight)
{
    PadFixture f;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (f.pad.addRegion ({ 0.1f * static_cast<float> (i), 1.0f, i, juce::String (i) }), i);

    EXPECT_EQ (f.pad.addRegion ({}), -1);
    EXPECT_EQ (f.pad.getNumRegions(), 8);
    EXPECT_EQ (f.pad.getRegion (3).label, "3");
    EXPECT_EQ (f.pad.getRegion (3).colorIndex, 3);

    std::vector<PadRegion> ten (10, PadRegion { 0.5f, 0.75f, 1, "x" });
    // Only the tenth entry is labelled differently, so finding "x" at the end shows that the first
    // eight were kept.
    ten[9].label = "last";
    f.pad.setRegions (ten);
    EXPECT_EQ (f.pad.getNumRegions(), 8);
    EXPECT_EQ (f.pad.getRegions().back().label, "x");

    f.pad.removeRegion (0);
    f.pad.removeRegion (42);
    EXPECT_EQ (f.pad.getNumRegions(), 7);

    f.pad.setRegion (1, { 0.2f, 0.3f, 4, "edited" });
    EXPECT_EQ (f.pad.getRegion (1), (PadRegion { 0.2f, 0.3f, 4, "edited" }));
    // Seven regions remain, so index 7 is one past the end; setting it must not append.
    f.pad.setRegion (7, { 0.2f, 0.3f, 4, "outside" });
    EXPECT_EQ (f.pad.getNumRegions(), 7);
}

TEST (PadCuesAndRegions, SettingNoRegionsLeavesAnEmptyNode)
{
    PadFixture f;
    f.pad.setRegions ({});
    const auto regions = f.node.getChildWithName (ids::regions);
    ASSERT_TRUE (regions.isValid());
    EXPECT_EQ (regions.getNumChildren(), 0);
}

TEST (PadCuesAndRegions, CueFallsBackToTheStartOfTheRegionWithItsNumber)
{
    PadFixture f;
    f.pad.addRegion ({ 0.1f, 0.2f, 0, {} });
    f.pad.addRegion ({ 0.3f, 0.4f, 0, {} });
    // Cue 2 needs a third region, and there are only two so far.
    EXPECT_FALSE (f.pad.getCuePosition (2).has_value());

    f.pad.addRegion ({ 0.6f, 0.7f, 0, {} });
    EXPECT_EQ (f.pad.getCuePosition (2), 0.6f);

    // A cue that exists but lies outside 0..1 does not fall back.
    f.pad.setCuePosition (2, 1.5f);
    EXPECT_FALSE (f.pad.getCuePosition (2).has_value());
    EXPECT_EQ (f.pad.getCueValue (2), static_cast<double> (1.5f));

    // The fallback is held to the same range: region 3 starts at 1.5, so cue 3 has no position.
    f.pad.addRegion ({ 1.5f, 1.7f, 0, {} });
    EXPECT_FALSE (f.pad.getCuePosition (3).has_value());
}

TEST (PadCuesAndRegions, CueNumbersOutsideZeroToSevenAreIgnored)
{
    PadFixture f;
    f.pad.setCuePosition (8, 0.5f);
    f.pad.setCuePosition (-1, 0.5f);
    EXPECT_TRUE (f.pad.getCuePoints().empty());
    EXPECT_FALSE (f.pad.getCuePosition (8).has_value());

    f.pad.setCuePosition (3, 2.0f);
    EXPECT_EQ (f.pad.getCueValue (3), 2.0);
    EXPECT_FALSE (f.pad.getCuePosition (3).has_value());
}

TEST (PadCuesAndRegions, CuesAreCappedAtEightChildren)
{
    PadFixture f;
    auto cues = f.pad.getCuePointsTree();
    // Eight children, one of them with an index outside 0..7 so that cue 7 is missing.
    for (int i = 0; i < 8; ++i)
    {
        juce::ValueTree cue (ids::cuePoint);
        cue.setProperty (ids::index, i == 7 ? 12 : i, nullptr);
        cue.setProperty (ids::cuePosition, 0.1, nullptr);
        cues.appendChild (cue, nullptr);
    }

    // The list is full and cue 7 would need a new child, so the write is dropped. Cue 2 below
    // already has a child and can still be changed.
    f.pad.setCuePosition (7, 0.9f);
    EXPECT_EQ (cues.getNumChildren(), 8);
    EXPECT_FALSE (f.pad.findCuePoint (7).isValid());

    f.pad.setCuePosition (2, 0.75f);
    EXPECT_EQ (f.pad.getCuePosition (2), 0.75f);
    // The child with index 12 takes up room under the cap but is left out when the cues are read.
    EXPECT_EQ (f.pad.getCuePoints().size(), 7u);
}

TEST (PadCuesAndRegions, SetCuePointsSkipsBadIndicesAndKeepsDuplicates)
{
    PadFixture f;
    f.pad.setCuePoints ({ { 9, 0.1f }, { -1, 0.2f }, { 2, 0.3f } });
    ASSERT_EQ (f.pad.getCuePoints().size(), 1u);
    EXPECT_EQ (f.pad.getCuePoints()[0], (PadCuePoint { 2, 0.3f }));

    f.pad.setCuePoints ({ { 1, 0.1f }, { 1, 0.2f } });
    EXPECT_EQ (f.pad.getCuePoints().size(), 2u);
    // Both entries for cue 1 are kept, and a lookup returns the first.
    EXPECT_EQ (f.pad.getCuePosition (1), 0.1f);

    std::vector<PadCuePoint> many;
    // The modulo keeps every index valid, so only the cap can cut twelve entries down to eight.
    for (int i = 0; i < 12; ++i)
        many.push_back ({ i % 8, 0.5f });
    f.pad.setCuePoints (many);
    EXPECT_EQ (f.pad.getCuePoints().size(), 8u);

    f.pad.setCuePoints ({});
    EXPECT_TRUE (f.pad.getCuePoints().empty());
    // Setting an empty list removes the cues but keeps the node that already exists.
    EXPECT_TRUE (f.node.getChildWithName (ids::cuePoints).isValid());
}
