/*
 * Checks that EffectTargetRegistrar keeps a ControlRegistry in step with the effects in the
 * controller's chains. Adding, removing or undoing an effect reaches the registrar through the
 * controller, and it then registers or drops one control for each parameter under an address built
 * from the effect's id. The getter and setter of such a control work on the live effect and bypass
 * the undo history. After a project is loaded behind the controller's back, the controller must be
 * bound first and the chains registered again.
 */
#include "ControllerTestSupport.h"

#include "edit/effects/EffectTargetRegistrar.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

constexpr auto pad = EffectChainTarget::pad;

// Picks the effect controls out of the whole registry by the "fx." prefix of their instance id.
std::vector<ControlAddress> effectTargets (const ControlRegistry& registry)
{
    std::vector<ControlAddress> found;
    for (const auto& descriptor : registry.allControls())
        if (descriptor.address.instanceId.startsWith ("fx."))
            found.push_back (descriptor.address);
    return found;
}

std::vector<ControlAddress> targetsOf (const ControlRegistry& registry, juce::int64 id)
{
    std::vector<ControlAddress> found;
    for (const auto& address : effectTargets (registry))
        if (address.instanceId == controlIds::effectId (id))
            found.push_back (address);
    return found;
}

// The order matters: the base with the controller is built first, then the registry, then the
// registrar that refers to both. Destruction runs the other way, so the registrar goes while both
// still exist.
struct RegistrarFixture : ControllerFixture
{
    ControlRegistry registry;
    EffectTargetRegistrar registrar { controller, registry };
};

TEST (EffectTargetRegistrar, EveryAssignableParameterBecomesAnFxTarget)
{
    RegistrarFixture f;
    EXPECT_TRUE (effectTargets (f.registry).empty());

    const auto id = f.controller.addEffect (pad, 3, EffectType::qvx160Compressor, -1);
    const auto reference = effectCatalogue::createEffect (EffectType::qvx160Compressor);
    const auto targets = targetsOf (f.registry, id);
    // The catalogue's descriptors serve as the reference, so the expected count follows the effect
    // type and is not written down here.
    ASSERT_EQ (targets.size(), reference->descriptors.size());

    const auto* ratio = f.registry.findControl (ControlAddress::makeNamed (controlIds::effectId (id), "ratio"));
    ASSERT_NE (ratio, nullptr);
    EXPECT_EQ (ratio->name, "Ratio");
    EXPECT_EQ (ratio->kind, ControlKind::continuous);
    EXPECT_EQ (ratio->maxValue, 40.0f);
    EXPECT_EQ (ratio->skew, 0.27f);
    // A continuous control has 0 steps, while the mode control below reports 2.
    EXPECT_EQ (ratio->steps, 0);
    EXPECT_EQ (f.registry.findControl (ControlAddress::makeNamed (controlIds::effectId (id), "mode"))->steps, 2);

    // The setter moves the live effect only; the getter reads it back.
    ratio->setValue (10.0f);
    EXPECT_FLOAT_EQ (ratio->getValue(), 10.0f);
    // The one step is the add. Setting the ratio through its control records nothing.
    EXPECT_EQ (f.steps(), 1);
}

TEST (EffectTargetRegistrar, RemovalDropsOnlyItsOwnAndReorderKeepsThem)
{
    RegistrarFixture f;
    const auto gain = f.controller.addEffect (pad, 3, EffectType::gain, -1);
    const auto delay = f.controller.addEffect (pad, 3, EffectType::delay, -1);
    const auto delayTargets = targetsOf (f.registry, delay);
    ASSERT_FALSE (delayTargets.empty());

    // Both effects change their index, but addresses are built from ids, so each keeps its
    // targets.
    f.controller.reorderEffect (pad, 3, gain, 1);
    EXPECT_EQ (targetsOf (f.registry, gain).size(), 1u);
    EXPECT_EQ (targetsOf (f.registry, delay), delayTargets);

    f.controller.removeEffect (pad, 3, gain);
    EXPECT_TRUE (targetsOf (f.registry, gain).empty());
    EXPECT_EQ (targetsOf (f.registry, delay), delayTargets);

    ASSERT_TRUE (f.history.undo());
    // Undo brings the effect back under its old id, so its target returns at the same address.
    EXPECT_EQ (targetsOf (f.registry, gain).size(), 1u);
}

TEST (EffectTargetRegistrar, SlotsFromEightOnAreNotRegistered)
{
    RegistrarFixture f;
    // The limit goes by slot index, not by the number of effects: this one is alone in its chain
    // and still gets no target, while index 7 is the last that does.
    const auto high = f.controller.addEffect (pad, 0, EffectType::gain, 8);
    const auto low = f.controller.addEffect (pad, 0, EffectType::gain, 7);
    EXPECT_TRUE (targetsOf (f.registry, high).empty());
    EXPECT_EQ (targetsOf (f.registry, low).size(), 1u);
}

TEST (EffectTargetRegistrar, AStaleTargetReadsZeroAndSetsNothing)
{
    ControllerFixture f;
    ControlRegistry registry;
    const auto id = f.controller.addEffect (pad, 5, EffectType::gain, -1);
    f.controller.setParam (pad, 5, id, "gain", -4.0f);
    // Held by pointer so that it can be destroyed before the effect is removed.
    auto registrar = std::make_unique<EffectTargetRegistrar> (f.controller, registry);
    // A copy, so its getter and setter can be called whatever happens to the registry's own entry.
    const auto descriptor = *registry.findControl (ControlAddress::makeNamed (controlIds::effectId (id), "gain"));
    EXPECT_FLOAT_EQ (descriptor.getValue(), -4.0f);

    // Without the registrar listening, the removal leaves the registration behind.
    registrar.reset();
    f.controller.removeEffect (pad, 5, id);
    ASSERT_NE (registry.findControl (descriptor.address), nullptr);
    // The getter finds no effect with this id any more and gives 0, which differs from the -4 read
    // before.
    EXPECT_EQ (descriptor.getValue(), 0.0f);
    descriptor.setValue (3.0f);
    EXPECT_EQ (descriptor.getValue(), 0.0f);
}

TEST (EffectTargetRegistrar, ChainsAlreadyHoldingEffectsRegisterAtConstruction)
{
    ControllerFixture f;
    ControlRegistry registry;
    const auto id = f.controller.addEffect (EffectChainTarget::master, 0, EffectType::gain, -1);
    const auto group = f.controller.addEffect (EffectChainTarget::group, 32, EffectType::gain, -1);
    // Both effects were added before there was a registrar to notice them, so the constructor has
    // to go through the existing chains itself.
    EffectTargetRegistrar registrar (f.controller, registry);
    EXPECT_EQ (targetsOf (registry, id).size(), 1u);
    EXPECT_EQ (targetsOf (registry, group).size(), 1u);
}
TEST (EffectTargetRegistrar, ReRegisteringAfterALoadFollowsTheNewProject)
{
    RegistrarFixture f;
    const auto old = f.controller.addEffect (pad, 0, EffectType::gain, -1);
    auto node = f.padNode (0).getChildWithName (ids::effectChain);
    // Swaps the slots in the tree without the history or the controller, as loading another
    // project would.
    node.removeAllChildren (nullptr);
    node.appendChild (makeSlot (EffectType::gain, 40, 0), nullptr);
    // Binding comes first, so that registering then sees the new slot 40 and drops the targets of
    // the old one.
    f.controller.bindToProjectState();
    f.registrar.registerAllChains();
    EXPECT_TRUE (targetsOf (f.registry, old).empty());
    EXPECT_EQ (targetsOf (f.registry, 40).size(), 1u);
}
} // namespace
