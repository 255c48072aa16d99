/*
 * Checks the table of faceplate specs, in which faceplateLayouts::specFor turns an effect type
 * number into a shared FaceplateSpec or null. The tests walk a hand-written list of type numbers
 * and hold the specs against the effect catalogue, exact stored numbers and the decoded pictures.
 * A spec is kept once built, so the build counter carries over from one test to the next within a
 * process and cannot be assumed to start at zero. Pictures are resolved from a spec on demand,
 * which lets a spec exist before the assets do.
 */
#include "ui/rack/FaceplateSpec.h"

#include "effects/EffectCatalogue.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace tulo::test
{
namespace
{
    // Holds 26 numbers: 1, 3 to 21 and 23 to 28. It has to agree with the null cases of the next
    // test and with the literal 26 in the build count, so adding a faceplate means changing them
    // together.
    const std::vector<int> typesWithFaceplates { 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 27, 28 };

    const FaceplateKnobSpec* knobFor (const FaceplateSpec& spec, const juce::String& paramId)
    {
        for (const auto& knob : spec.knobs)
            if (knob.paramId == paramId)
                return &knob;
        return nullptr;
    }
} // namespace

TEST (FaceplateLayouts, TypesWithoutAFaceplateGetNone)
{
    // 0, 2 and 22 are the gaps in the list above; 29 and -1 probe beyond its two ends.
    for (const auto type : { 0, 2, 22, 29, -1 })
        EXPECT_EQ (faceplateLayouts::specFor (type), nullptr) << type;
}

TEST (FaceplateLayoutsConcurrency, EveryTypeThePickerOffersHasOneSpecBuiltOnceUnderConcurrentFirstCalls)
{
    // Concurrent first calls: every thread asks for every type in its own order.
    const auto builtBefore = faceplateLayouts::specsBuilt();
    // The eight inner vectors exist before the first thread starts and the outer one never grows,
    // so each thread appends to its own entry without a lock.
    std::vector<std::vector<const FaceplateSpec*>> seen (8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&seen, t]
                              {
                                  // Thread t starts 3 * t places into the list and wraps round:
                                  // thread 1 begins with type 5, thread 7 with type 24. The
                                  // shifted starts let first calls for different types overlap.
                                  for (size_t i = 0; i < typesWithFaceplates.size(); ++i)
                                      seen[t].push_back (faceplateLayouts::specFor (typesWithFaceplates[(i + t * 3) % typesWithFaceplates.size()])); });
    // The joins must come before the results are read, since nothing else orders the threads'
    // writes.
    for (auto& thread : threads)
        thread.join();

    std::set<const FaceplateSpec*> distinct;
    for (const auto type : typesWithFaceplates)
    {
        const auto* spec = faceplateLayouts::specFor (type);
        ASSERT_NE (spec, nullptr) << type;
        EXPECT_EQ (spec, faceplateLayouts::specFor (type));
        // Two types that shared a spec would collapse into one entry and leave the set smaller
        // than the list.
        distinct.insert (spec);
    }
    EXPECT_EQ (distinct.size(), typesWithFaceplates.size());
    // A pointer from a competing second build, or a null, would not be in the set, so this also
    // covers what the threads saw during the race.
    for (const auto& calls : seen)
        for (const auto* spec : calls)
            EXPECT_EQ (distinct.count (spec), 1u);
    // An upper bound, because tests run earlier in the process may have built some specs already.
    // The total below can be exact, since each listed type has been asked for by then.
    EXPECT_LE (faceplateLayouts::specsBuilt() - builtBefore, static_cast<int> (typesWithFaceplates.size()));
    EXPECT_EQ (faceplateLayouts::specsBuilt(), 26) << "each of the 26 specs was built exactly once in this process";

    for (const auto type : effectCatalogue::pickerOrder())
        EXPECT_NE (faceplateLayouts::specFor (static_cast<int> (type)), nullptr) << effectCatalogue::keyFor (type);
}

TEST (FaceplateLayouts, EveryParameterIdIsADescriptorOfItsEffect)
{
    for (const auto type : typesWithFaceplates)
    {
        const auto* spec = faceplateLayouts::specFor (type);
        const auto effect = effectCatalogue::createEffect (static_cast<EffectType> (type));
        // Stops the test here, as the effect is dereferenced for each knob below.
        ASSERT_NE (effect, nullptr) << type;
        const auto key = effectCatalogue::keyFor (static_cast<EffectType> (type));
        for (const auto& knob : spec->knobs)
        {
            if (knob.role == FaceplateKnobSpec::parameter)
                EXPECT_GE (effect->findParamIndex (knob.paramId), 0) << key << " has no " << knob.paramId;
            else
                EXPECT_TRUE (knob.paramId.isEmpty()) << key;
            // A dry/wet knob carries no id of its own; it stands for two parameters, and the
            // effect must have both.
            if (knob.role == FaceplateKnobSpec::dryWet)
            {
                EXPECT_GE (effect->findParamIndex ("dry"), 0) << key;
                EXPECT_GE (effect->findParamIndex ("wet"), 0) << key;
            }
        }
        for (const auto& id : { spec->modeParamId, spec->choiceParamId })
        {
            // An empty id is allowed and means the spec names no such parameter.
            if (id.isNotEmpty())
            {
                EXPECT_GE (effect->findParamIndex (id), 0) << key << " has no " << id;
            }
        }
    }
}

TEST (FaceplateLayouts, AreasStoreTheSinglePrecisionDifferencesOfTheirCorners)
{
    const auto& gain = *faceplateLayouts::specFor (1);
    EXPECT_EQ (gain.bypassArea.getX(), 0.8609f);
    // The comparison is exact. Floats near 0.0435 lie about 3.7e-9 apart, so a width typed as
    // 0.0435f would not equal this one.
    EXPECT_EQ (gain.bypassArea.getWidth(), 0.043500006f);
    EXPECT_EQ (gain.bypassArea.getHeight(), 0.706f - 0.1389f);

    const auto& overCompensator = *faceplateLayouts::specFor (25);
    EXPECT_EQ (overCompensator.halfSweep, 2.6179938f);
    EXPECT_EQ (overCompensator.indicatorColour.getARGB(), 0xfff6d488u);
    EXPECT_EQ (faceplateLayouts::specFor (27)->knobs[0].halfSweep, 0.9075712f);
    EXPECT_EQ (faceplateLayouts::specFor (17)->defaultMode, 1);
    EXPECT_TRUE (knobFor (*faceplateLayouts::specFor (24), "cutoff")->logarithmic);
    EXPECT_EQ (faceplateLayouts::specFor (19)->knobs.back().role, FaceplateKnobSpec::dryWet);
}

TEST (FaceplateLayouts, SidechainAreasBelongToTheGateAndTheDuckerAlone)
{
    EXPECT_FALSE (faceplateLayouts::specFor (10)->sidechainArea.isEmpty());
    EXPECT_FALSE (faceplateLayouts::specFor (11)->sidechainArea.isEmpty());
    EXPECT_TRUE (faceplateLayouts::specFor (8)->sidechainArea.isEmpty());
    // Type 8 is the contrast: it has a meter but an empty sidechain area.
    EXPECT_NE (faceplateLayouts::specFor (8)->vuMeter, nullptr);
}

TEST (FaceplateLayouts, ASpecBuiltBeforeTheAssetsLoadDrawsTheDecodedPictures)
{
    // The spec has to be fetched before the assets object is created, or the test would not show
    // that a picture is looked up at resolve time.
    const auto* spec = faceplateLayouts::specFor (28);
    ScopedMachineAssets assets;
    EXPECT_TRUE (resolveFaceplateImage (spec->background).isValid());
    EXPECT_TRUE (resolveFaceplateImage (spec->knobs[0].image).isValid());

    // Every picture the table names resolves to a decoded picture.
    for (const auto type : typesWithFaceplates)
    {
        const auto& s = *faceplateLayouts::specFor (type);
        // An invalid juce::Image has width 0, so this rules out both a missing picture and a
        // one-pixel one.
        EXPECT_GT (resolveFaceplateImage (s.background).getWidth(), 1) << type;
        EXPECT_GT (resolveFaceplateImage (s.backgroundBypassed).getWidth(), 1) << type;
        for (const auto& knob : s.knobs)
        {
            if (knob.image != nullptr)
            {
                EXPECT_GT (resolveFaceplateImage (knob.image).getWidth(), 1) << type;
            }
        }
        for (const auto& mode : s.modes)
            EXPECT_GT (resolveFaceplateImage (mode.background).getWidth(), 1) << type;
    }
    // The auto-wah's mode 0 is its LFO picture, which the loader numbers 1.
    const auto& autoWah = *faceplateLayouts::specFor (15);
    // juce::Image equality compares the shared pixel data, not the look, so each side must hand
    // out the very same picture.
    EXPECT_EQ (resolveFaceplateImage (autoWah.modes[0].background), MachineAssets::autowahFaceplate (1, false));
    EXPECT_EQ (resolveFaceplateImage (autoWah.modes[1].background), MachineAssets::autowahFaceplate (0, false));
    EXPECT_EQ (resolveFaceplateImage (faceplateLayouts::specFor (17)->modes[1].backgroundBypassed), MachineAssets::delayFaceplate (1, true));
}
} // namespace tulo::test
