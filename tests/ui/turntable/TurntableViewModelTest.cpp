/*
 * Checks the turntable's view model with no deck on screen: its setters, display texts, cues and
 * pad selection, and the engine calls they cause. The fixture sets the model between a state tree,
 * a pad manager and a record that counts hook calls and supplies the play position, the length and
 * the movement. A listener counts broadcasts, so a test can tell a change that went through once
 * from a repeat that must stay silent.
 */
#include "ui/turntable/TurntableViewModel.h"

#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** Every hook call counted by name, the live reads answered from settable fields. */
struct HookRecord
{
    // Reading a name with [] adds it with a count of zero, so a test may ask about a hook that was
    // never called.
    std::map<std::string, int> calls;
    std::vector<juce::int64> seeks;
    bool moving = false;
    juce::int64 position = -1;
    juce::int64 length = 0;
    bool analysing = false;

    // The lambdas keep a pointer to this record, so it must stay where it is and outlive the model
    // that holds them.
    TurntableViewModel::EngineHooks hooks()
    {
        TurntableViewModel::EngineHooks h;
        const auto count = [this] (const char* name)
        { ++calls[name]; };
        h.setMotorOn = [count] (bool)
        { count ("setMotorOn"); };
        h.setPlatterTouch = [count] (bool, float)
        { count ("setPlatterTouch"); };
        h.setDeckPad = [count] (int)
        { count ("setDeckPad"); };
        h.applyEngaged = [count] (bool)
        { count ("applyEngaged"); };
        h.applyCrossfaderPosition = [count] (float)
        { count ("applyCrossfaderPosition"); };
        h.applyCrossfaderCurve = [count] (float)
        { count ("applyCrossfaderCurve"); };
        h.applyCrossfaderHamster = [count] (bool)
        { count ("applyCrossfaderHamster"); };
        h.applyUpfader = [count] (int, float)
        { count ("applyUpfader"); };
        h.applyEq = [count] (int, int, float)
        { count ("applyEq"); };
        h.playPosition = [this]
        { return position; };
        h.viewHalfSpan = []
        { return juce::int64 { -1 }; };
        h.seekTo = [this] (juce::int64 sample)
        { seeks.push_back (sample); };
        h.isPlatterMoving = [this]
        { return moving; };
        // The cue tests need no audio, only a length to work out fractions from.
        h.boundPadSample = [this]
        { return TurntableViewModel::BoundPadSample { nullptr, 44100.0, length }; };
        return h;
    }
};

struct Broadcasts final : TurntableViewModel::Listener
{
    void turntableStateChanged() override { ++count; }
    int count = 0;
};

struct TurntableViewModelTest : ::testing::Test, ProcessorFixture
{
    TurntableViewModelTest()
    {
        model.setPadManager (&p().getPadManager());
        model.setStateTree (tree);
        model.setEngineHooks (record.hooks());
        model.setAnalysisHooks ({ {}, [this] (int)
                                  { return record.analysing; } });
        // The listener joins after the set-up, so its count starts at zero. The hook counts must
        // be cleared by hand, because handing over the hooks can already call them.
        model.addListener (&heard);
        record.calls.clear();
    }

    // The listener is declared after the model and so destroyed before it; it has to leave while
    // both still exist.
    ~TurntableViewModelTest() override { model.removeListener (&heard); }

    PadParameters& pad (int index) { return *p().getPadManager().getPadParametersByIndex (index); }

    juce::ValueTree tree { ids::turntable };
    HookRecord record;
    TurntableViewModel model;
    Broadcasts heard;
};
} // namespace

TEST_F (TurntableViewModelTest, AFreshTreeReadsTheDefaults)
{
    EXPECT_EQ (model.crossfaderPosition(), 0.5f);
    EXPECT_EQ (model.crossfaderCurve(), 1.0f);
    EXPECT_TRUE (model.crossfaderHamster());
    EXPECT_EQ (model.upfader (0), 1.0f);
    EXPECT_EQ (model.upfader (1), 1.0f);
    for (int deck = 0; deck < 2; ++deck)
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ (model.eqBand (deck, band), 0.5f);
    EXPECT_FALSE (model.pitchWide());
    EXPECT_FALSE (model.isEngaged());
    // Channels end at 1, so this pair does not exist; the read answers with the default instead of
    // failing.
    EXPECT_EQ (model.eqBand (2, 0), 0.5f);
    EXPECT_EQ (model.selectedPad(), 0);
}

TEST_F (TurntableViewModelTest, FloatSettersClampIgnoreRepeatsAndNonFiniteValues)
{
    // 1.5 is clamped to 1 before it is stored, and the one change makes one engine call and one
    // broadcast.
    model.setCrossfaderPosition (1.5f);
    EXPECT_EQ (static_cast<double> (tree[ids::crossfaderPosition]), 1.0);
    EXPECT_EQ (record.calls["applyCrossfaderPosition"], 1);
    EXPECT_EQ (heard.count, 1);

    model.setCrossfaderPosition (1.0f);
    model.setCrossfaderPosition (std::nextafter (1.0f, 0.0f)); // within the float epsilon
    EXPECT_EQ (record.calls["applyCrossfaderPosition"], 1);
    EXPECT_EQ (heard.count, 1) << "a repeat broadcasts nothing";

    // Infinity is refused just like NaN and not clamped to the end of the range. The properties
    // must stay absent, so that the defaults still apply.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        model.setUpfader (0, bad);
        model.setEqBand (0, 1, bad);
        model.setCrossfaderCurve (bad);
        model.setPitch (bad);
    }
    EXPECT_FALSE (tree.hasProperty (ids::turntableUpfaderCh1));
    EXPECT_FALSE (tree.hasProperty (ids::eqCh0Mid));
    EXPECT_EQ (model.pitch(), 0.0f);
    EXPECT_EQ (heard.count, 1);

    // Channels run from 0 to 1 and bands from 0 to 2. A pair outside them is dropped before the
    // engine hears of it, while a bad value for a valid pair is clamped, as the -1 below shows.
    model.setEqBand (2, 0, 0.1f);
    model.setEqBand (0, 3, 0.1f);
    EXPECT_EQ (record.calls["applyEq"], 0);
    model.setEqBand (1, 2, -1.0f);
    EXPECT_EQ (model.eqBand (1, 2), 0.0f);
    EXPECT_EQ (static_cast<double> (tree[ids::eqCh1Low]), 0.0);
    model.setUpfader (7, 0.25f); // any channel but 0 is the second
    EXPECT_EQ (model.upfader (1), 0.25f);
}

TEST_F (TurntableViewModelTest, PitchKeepsToItsRangeAndTheSpeedGivesTheCleanPitch)
{
    model.setPitch (20.0f);
    EXPECT_EQ (model.pitch(), 16.0f);
    model.setPitchWide (true);
    model.setPitch (20.0f);
    EXPECT_EQ (model.pitch(), 20.0f);
    // Changing the range leaves the pitch alone, so a value above 16 can stand in the narrow
    // range; the flag alone does not bound what pitch() returns.
    model.setPitchWide (false);
    EXPECT_EQ (model.pitch(), 20.0f) << "narrowing leaves a wide pitch until the next setPitch";
    model.resetPitch();

    // 50 is not a speed the deck has, so the call changes nothing and 33 stays.
    model.setBaseRpm (50);
    EXPECT_EQ (model.baseRpm(), 33);
    struct Case
    {
        int rpm;
        float semitones;
    };
    // The clean pitch is 12 * log2 (rpm / 33.333): 45 gives 12 * log2 (1.35) = 5.196 and 78 gives
    // 14.72. Dividing by a plain 33 would give 5.37 for 45 and miss the tolerance. 33 comes last,
    // so it has to bring the value back to zero from 78.
    for (const auto c : { Case { 45, 5.196f }, Case { 78, 14.72f }, Case { 33, 0.0f } })
    {
        model.setBaseRpm (c.rpm);
        EXPECT_NEAR (static_cast<double> (pad (0).getTree()[ids::turntableCleanPitch]), c.semitones, 0.005) << c.rpm;
    }
}

TEST_F (TurntableViewModelTest, TheDisplayTextsFollowTheSpeedAndTheAnalysis)
{
    // 45 rpm runs 45 / 33.333 = 1.35 times as fast, so 120 BPM is shown as 162.0. The asterisk
    // marks a tempo set by hand.
    pad (0).setPadBpm (120.0);
    model.setBaseRpm (45);
    EXPECT_EQ (model.selectedPadBpmText(), "162.0");
    pad (0).setPadBpmManual (true);
    EXPECT_EQ (model.selectedPadBpmText(), "162.0*");

    // This pad has a sample id but neither tempo nor key. Dashes stand for an unknown value, dots
    // for one still being analysed.
    pad (1).assignSampleId ("test:none");
    model.setSelectedPad (1);
    EXPECT_EQ (model.selectedPadBpmText(), "--");
    EXPECT_EQ (model.selectedPadKeyText(), "--");
    record.analysing = true;
    EXPECT_EQ (model.selectedPadBpmText(), "...");
    EXPECT_EQ (model.selectedPadKeyText(), "...");

    // 45 rpm shifts by about 5.2 semitones, shown as five up.
    pad (1).setPadKey ("C");
    // The clean pitch is kept in each pad's own tree, so the speed is chosen again for pad 1. Its
    // 5.196 semitones round to 5, and five above C is F.
    model.setBaseRpm (45);
    EXPECT_EQ (model.selectedPadKeyText(), "F");
}

TEST_F (TurntableViewModelTest, CuesAreStoredAndJumpedToOnlyWhileThePlatterMoves)
{
    record.length = 10000;
    record.position = 2500;
    model.pressCue (2);
    EXPECT_FALSE (model.cuePosition (2).has_value()) << "a still platter stores nothing";

    record.moving = true;
    // The cue is empty and the platter moves, so the press stores the play position as a fraction:
    // 2500 / 10000 = 0.25.
    model.pressCue (2);
    ASSERT_TRUE (model.cuePosition (2).has_value());
    EXPECT_FLOAT_EQ (*model.cuePosition (2), 0.25f);
    EXPECT_TRUE (record.seeks.empty());

    // The same press now finds a stored cue and jumps to it: 0.25 of 10000 is sample 2500.
    model.pressCue (2);
    ASSERT_EQ (record.seeks.size(), 1u);
    EXPECT_EQ (record.seeks[0], 2500);

    record.moving = false;
    model.pressCue (2);
    EXPECT_EQ (record.seeks.size(), 1u) << "a stopped deck does not jump";

    const auto before = heard.count;
    model.clearCue (2);
    EXPECT_FALSE (model.cuePosition (2).has_value());
    EXPECT_EQ (heard.count, before + 1);
    model.clearCue (2);
    EXPECT_EQ (heard.count, before + 1) << "clearing an empty cue says nothing";
}

TEST_F (TurntableViewModelTest, EngagingTwiceAppliesOnceAndTheOwnWriteIsNotEchoed)
{
    // The model listens to the tree it writes to. If it took its own write of turntableEngaged for
    // a foreign one, a single engage would broadcast twice.
    model.engage();
    model.engage();
    EXPECT_EQ (record.calls["applyEngaged"], 1);
    EXPECT_EQ (heard.count, 1);
    EXPECT_TRUE (static_cast<bool> (tree[ids::turntableEngaged]));
}

TEST_F (TurntableViewModelTest, AnotherWriterOfTheTreeIsHeardOnAnyKey)
{
    // A load rewrites the project's tree in place: the views must show what it brought.
    tree.setProperty (ids::crossfaderPosition, 0.2, nullptr);
    EXPECT_EQ (heard.count, 1);
    // Band 0 is the high one and band 2 the low one, so this key is read back as eqBand (1, 0).
    tree.setProperty (ids::eqCh1Hi, 0.9, nullptr);
    EXPECT_EQ (heard.count, 2);
    EXPECT_FLOAT_EQ (model.eqBand (1, 0), 0.9f);
    // This tree has the same type and key but was never given to the model, so its changes must
    // not be heard.
    juce::ValueTree other (ids::turntable);
    other.setProperty (ids::crossfaderPosition, 0.3, nullptr);
    EXPECT_EQ (heard.count, 2);
}

TEST_F (TurntableViewModelTest, ARunningDeckKeepsItsPadWhilePadsAreSwitched)
{
    model.start();
    model.start();
    EXPECT_EQ (record.calls["setMotorOn"], 1);
    p().getPadManager().selectPad (5);
    // The pad manager is already on pad 5, but a running deck refuses to follow. The same call
    // after the stop goes through and writes the new index to the tree.
    model.followPadManagerSelection();
    EXPECT_EQ (model.selectedPad(), 0);

    model.stop();
    EXPECT_EQ (record.calls["setPlatterTouch"], 1) << "stopping lifts the hand";
    model.followPadManagerSelection();
    EXPECT_EQ (model.selectedPad(), 5);
    EXPECT_EQ (static_cast<int> (tree[ids::turntableSelectedPad]), 5);
}

TEST_F (TurntableViewModelTest, SetStateTreePrimesTheEngineWithEveryValue)
{
    juce::ValueTree loaded (ids::turntable);
    loaded.setProperty (ids::turntableEngaged, true, nullptr);
    // The loaded tree holds a single property, yet the engine gets every value, defaults included:
    // 2 upfaders and 2 * 3 EQ bands beside the single ones. Otherwise it would go on with settings
    // from the former tree.
    model.setStateTree (loaded);
    EXPECT_EQ (record.calls["applyCrossfaderPosition"], 1);
    EXPECT_EQ (record.calls["applyCrossfaderCurve"], 1);
    EXPECT_EQ (record.calls["applyCrossfaderHamster"], 1);
    EXPECT_EQ (record.calls["applyUpfader"], 2);
    EXPECT_EQ (record.calls["applyEq"], 6);
    EXPECT_EQ (record.calls["applyEngaged"], 1);
    EXPECT_TRUE (model.isEngaged());

    // The old tree is no longer watched.
    tree.setProperty (ids::crossfaderPosition, 0.1, nullptr);
    const auto heardBefore = heard.count;
    // The value has to differ from the 0.1 set before, because a ValueTree calls no listener when
    // a property is set to what it already holds.
    tree.setProperty (ids::crossfaderPosition, 0.2, nullptr);
    EXPECT_EQ (heard.count, heardBefore);
}

TEST (TurntableViewModelStatics, FractionsAndSampleIndices)
{
    // A length of zero gives 0 instead of a division by zero, and positions outside the sample are
    // clamped to 0 or 1.
    EXPECT_EQ (TurntableViewModel::fractionOfLength (5, 0), 0.0f);
    EXPECT_EQ (TurntableViewModel::fractionOfLength (-5, 10), 0.0f);
    EXPECT_EQ (TurntableViewModel::fractionOfLength (15, 10), 1.0f);
    EXPECT_EQ (TurntableViewModel::sampleIndexOfFraction (0.5f, 0), 0);
    // 1.0 * 10 would be one past the end, so it is held to the last index, 9. The fraction is
    // multiplied by the length and not by the last index: 0.25 * 9 would round to 2, not to the 3
    // expected below.
    EXPECT_EQ (TurntableViewModel::sampleIndexOfFraction (1.0f, 10), 9);
    EXPECT_EQ (TurntableViewModel::sampleIndexOfFraction (0.25f, 10), 3); // 2.5 rounds up
    EXPECT_FALSE (TurntableViewModel::eqIdentifier (0, 3).has_value());
    EXPECT_EQ (*TurntableViewModel::eqIdentifier (1, 2), ids::eqCh1Low);
    // The next float above 1 is about 1.2e-7 away and counts as equal; a difference of 1e-4 is a
    // real change.
    EXPECT_TRUE (TurntableViewModel::nearlyEqual (1.0f, std::nextafter (1.0f, 2.0f)));
    EXPECT_FALSE (TurntableViewModel::nearlyEqual (1.0f, 1.0001f));
}
