/*
 * Checks that a mix overlay view reports a change from select only when what it shows differs from
 * what it last applied. Mixes are written straight into the project tree that the model reads, so
 * a stored chain can be edited without telling the view. The calls within a test build on each
 * other, since each answer depends on the selection the call before it left.
 */
#include "ui/rack/MixOverlayView.h"

#include "effects/ChainTestSupport.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    struct StoredMixes
    {
        juce::ValueTree addMix (int id, const juce::String& name)
        {
            juce::ValueTree mix (ids::mix);
            mix.setProperty (ids::mixId, id, nullptr);
            mix.setProperty (ids::mixName, name, nullptr);
            // The temporary ValueTree is a handle to the same node, so the append lands in the
            // model's own tree and not in a duplicate.
            juce::ValueTree (mixes.getMixesTree()).appendChild (mix, nullptr);
            return mix;
        }

        static juce::ValueTree addPadChain (juce::ValueTree mix, int pad, EffectType type)
        {
            juce::ValueTree fx (ids::mixFx);
            fx.setProperty (ids::fxTarget, "pad", nullptr);
            fx.setProperty (ids::index, pad, nullptr);
            fx.appendChild (makeSlot (type, 1, 0), nullptr);
            mix.appendChild (fx, nullptr);
            return fx;
        }

        // Must stay above the model, which is constructed from it; members are initialised in
        // order of declaration.
        juce::ValueTree root { ids::projectState };
        MixesModel mixes { root };
    };
} // namespace

TEST (MixOverlayView, ReportsAChangeOnlyWhenWhatItShowsChanges)
{
    StoredMixes stored;
    auto mix = stored.addMix (4, "Verse");
    auto fx = StoredMixes::addPadChain (mix, 3, EffectType::reverb);
    MixOverlayView view;

    EXPECT_FALSE (view.select (-1, stored.mixes, 0, 3)) << "nothing was applied";
    EXPECT_TRUE (view.select (4, stored.mixes, 0, 3));
    EXPECT_TRUE (view.isActive());
    EXPECT_TRUE (view.isFound());
    EXPECT_EQ (view.getMixName(), "Verse");
    EXPECT_EQ (view.getChain().getNumChildren(), 1);
    EXPECT_FALSE (view.select (4, stored.mixes, 0, 3)) << "same mix and target";

    // fx shares its node with the child stored in the mix, so this edits the stored chain while id
    // and target stay the same.
    fx.appendChild (makeSlot (EffectType::gain, 1, 1), nullptr);
    EXPECT_TRUE (view.select (4, stored.mixes, 0, 3)) << "the stored chain was edited";
    EXPECT_EQ (view.getChain().getNumChildren(), 2);
    EXPECT_FALSE (view.select (4, stored.mixes, 0, 3));

    // Only pad 3 was given an entry, so the mix is still known by name but has nothing for pad 4.
    EXPECT_TRUE (view.select (4, stored.mixes, 0, 4)) << "another target";
    EXPECT_FALSE (view.isFound());
    EXPECT_EQ (view.getMixName(), "Verse");
    EXPECT_EQ (view.getChain().getNumChildren(), 0);
    EXPECT_TRUE (view.select (4, stored.mixes, 0, 5)) << "another target without an entry either";

    EXPECT_TRUE (view.select (-1, stored.mixes, 0, 5)) << "the mix was removed";
    EXPECT_FALSE (view.isActive());
    EXPECT_EQ (view.getMixId(), -1);
    EXPECT_FALSE (view.getChain().isValid());
    EXPECT_FALSE (view.select (-1, stored.mixes, 0, 5));
    // With no mix applied, neither another negative id nor another target counts as a change.
    EXPECT_FALSE (view.select (-2, stored.mixes, 1, 2));
}

TEST (MixOverlayView, AnUnknownMixIsActiveWithAnEmptyChainOfTheTargetsType)
{
    StoredMixes stored;
    MixOverlayView view;
    EXPECT_TRUE (view.select (9, stored.mixes, 2, 0));
    EXPECT_TRUE (view.isActive());
    EXPECT_FALSE (view.isFound());
    EXPECT_TRUE (view.getMixName().isEmpty());
    EXPECT_TRUE (view.getChain().hasType (ids::masterEffects));
    EXPECT_EQ (view.getChain().getNumChildren(), 0);
    EXPECT_FALSE (view.select (9, stored.mixes, 2, 0));
}
} // namespace tulo::test
