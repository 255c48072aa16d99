/*
 * Checks how a rendered buffer replaces a pad's sample: the new cache key, the refusals that must
 * change nothing, and the single undo step that holds the sample, the pitch and any follow-up
 * actions. A commit goes through the fixture's committer, which needs an engine set and reports
 * its outcome as a code. Hooks observe the label and supply follow-ups. The audible checks hit the
 * pad and estimate the frequency, so they also show that the engine plays what the tree names.
 */
#include "edit/PadResampleCommitter.h"
#include "ResampleTestSupport.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** An undoable change of one property of a tree of its own, standing in for what the
    machine view adds to a resample. */
struct MarkAction : juce::UndoableAction
{
    MarkAction (juce::ValueTree t, int v) : tree (t), value (v) {}
    bool perform() override
    {
        // The old value is read when the action runs, not when it is made, so two actions on one
        // tree chain. With pad 7 the first saves 0 and writes 7, then the second saves 7 and
        // writes 107.
        previous = tree.getProperty ("mark", 0);
        tree.setProperty ("mark", value, nullptr);
        return true;
    }
    bool undo() override
    {
        tree.setProperty ("mark", previous, nullptr);
        return true;
    }
    int getSizeInUnits() override { return 16; }

    juce::ValueTree tree;
    int value;
    int previous = 0;
};

// Adds a committer to the pad fixture. The base is built before this struct's own members and
// destroyed after them, so the pad manager and the engine exist for as long as the committer does.
struct CommitterFixture : PadEditFixture
{
    CommitterFixture() { committer.setEngine (&engine); }

    int commit (int pad, juce::AudioBuffer<float> render, double rate = padEditRate)
    {
        return committer.commit (pad, std::move (render), rate, history, {});
    }

    PadResampleCommitter committer { pads };
};
} // namespace

TEST (PadResampleCommitter, EachResampleTakesTheNextFreeGenerationOfThePadsKey)
{
    CommitterFixture f;
    f.pad (0).assignSampleId ("kick.wav");
    f.engine.getSampleCache().store ("kick.wav", std::make_unique<juce::AudioBuffer<float>> (toneRender (300)), padEditRate);
    juce::StringArray labels;
    f.committer.setLabelHook ([&] (const juce::String& text)
                              { labels.add (text); });

    // The passes build on each other: the key a commit leaves on the pad is what the next commit
    // starts from.
    for (const auto* expected : { "kick.wav#rs", "kick.wav#rs2", "kick.wav#rs3" })
    {
        ASSERT_EQ (f.commit (0, toneRender (300)), PadResampleCommitter::committed);
        EXPECT_EQ (f.pad (0).getSampleId(), expected);
        EXPECT_TRUE (f.engine.getSampleCache().contains (expected));
    }
    EXPECT_EQ (labels, juce::StringArray ({ "Resample A1", "Resample A1", "Resample A1" }));

    // A key a pad names is taken even when its audio is missing from the cache: a counter
    // alone would give pad 3's sound to pad 0.
    f.pad (3).assignSampleId ("kick.wav#rs4");
    // Pad 0 stands at #rs3, so #rs4 would be next. Pad 3 names it, and the search goes on to #rs5.
    ASSERT_EQ (f.commit (0, toneRender (300)), PadResampleCommitter::committed);
    EXPECT_EQ (f.pad (0).getSampleId(), "kick.wav#rs5");
    EXPECT_EQ (f.pad (3).getSampleId(), "kick.wav#rs4");
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Resample");

    struct Row
    {
        const char* key;
        const char* next;
    };
    // A trailing run of #rev and #norm is dropped before the new suffix is added, so s#norm#rev
    // gives s#rs. A key that ends in #rs or #rsN counts on, 9 to 10. The two do not combine:
    // s#rs#rev loses #rev but then gains a second #rs instead of becoming #rs2. A #rev further
    // inside the key stays.
    for (const auto& row : { Row { "s", "s#rs" }, Row { "s#rs", "s#rs2" }, Row { "s#rs9", "s#rs10" }, Row { "s#rev", "s#rs" },
                             Row { "s#norm#rev", "s#rs" }, Row { "s#rs#rev", "s#rs#rs" }, Row { "s#rev#rs", "s#rev#rs2" } })
        EXPECT_EQ (PadResampleCommitter::resampleKeyFor (row.key), row.next) << row.key;
}

TEST (PadResampleCommitter, RefusalsLeaveThePadAndTheHistoryAlone)
{
    CommitterFixture f;
    f.loadTone (5);
    const auto key = f.pad (5).getSampleId();
    int labels = 0;
    f.committer.setLabelHook ([&] (const juce::String&)
                              { ++labels; });

    struct Case
    {
        const char* name;
        int pad;
        juce::AudioBuffer<float> buffer;
        double rate;
        bool engine;
        int expected;
    };
    // Each row breaks one condition and keeps the rest valid, so the code it returns points to
    // that condition. Pad 6 was never given a sample; pad 5 holds the tone loaded above.
    Case cases[] = {
        { "empty pad, valid render", 6, toneRender (100), padEditRate, true, PadResampleCommitter::padHasNoSample },
        { "no samples", 5, juce::AudioBuffer<float> (2, 0), padEditRate, true, PadResampleCommitter::emptyRender },
        { "no channels", 5, juce::AudioBuffer<float>(), padEditRate, true, PadResampleCommitter::emptyRender },
        { "no rate", 5, toneRender (100), 0.0, true, PadResampleCommitter::emptyRender },
        { "negative rate", 5, toneRender (100), -1.0, true, PadResampleCommitter::emptyRender },
        { "pad above 31", 32, toneRender (100), padEditRate, true, PadResampleCommitter::refused },
        { "negative pad", -1, toneRender (100), padEditRate, true, PadResampleCommitter::refused },
        { "no engine", 5, toneRender (100), padEditRate, false, PadResampleCommitter::refused },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set again on every pass, so a row that removes the engine cannot affect another.
        f.committer.setEngine (c.engine ? &f.engine : nullptr);
        EXPECT_EQ (f.commit (c.pad, std::move (c.buffer), c.rate), c.expected);
        EXPECT_EQ (f.pad (5).getSampleId(), key);
        EXPECT_FALSE (f.history.getUndoManager().canUndo());
    }
    EXPECT_EQ (labels, 0) << "nothing is announced that does not happen";
    EXPECT_FALSE (f.engine.getSampleCache().contains (key + "#rs"));
}

TEST (PadResampleCommitter, FollowUpsJoinOneResampleStepWhoseUndoBringsBackTheSoundAndPitch)
{
    CommitterFixture f;
    f.loadTone (7, 220.0, 0.25f, 0.5);
    f.pad (7).setPitch (12.0f);
    const auto key = f.pad (7).getSampleId();
    // Twelve semitones double the frequency, 220 to 440 Hz. This proves the pitch is in effect
    // before the commit has to reset it.
    ASSERT_NEAR (heardFrequency (f, 7), 440.0, 10.0) << "an octave up before";

    juce::ValueTree marks ("marks");
    std::vector<float> asked;
    // The hook receives the pitch the commit takes away, 12 - 0 = 12 here, and the actions it
    // returns run inside the same step as the sample change.
    f.committer.setFollowUpHook ([&] (int pad, float pitchDifference)
                                 {
                                     asked.push_back (pitchDifference);
                                     std::vector<std::unique_ptr<juce::UndoableAction>> actions;
                                     actions.push_back (std::make_unique<MarkAction> (marks, pad));
                                     actions.push_back (std::make_unique<MarkAction> (marks, 100 + pad));
                                     return actions; });

    // A render a fifth above the source stands for whatever the pad played.
    ASSERT_EQ (f.commit (7, toneRender ((int) padEditRate / 2, 330.0, 0.25f)), PadResampleCommitter::committed);
    EXPECT_EQ (asked, std::vector<float> { 12.0f });
    EXPECT_EQ (f.pad (7).getSampleId(), key + "#rs");
    EXPECT_EQ (f.pad (7).getLiveSnapshot().pitch.get(), 0.0f);
    EXPECT_EQ ((int) marks.getProperty ("mark"), 107);
    EXPECT_FALSE (f.history.isTransactionOpen());
    EXPECT_EQ (f.history.getCurrentPad(), 7) << "the follow-ups carry the pad";
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Resample");
    // If the pitch of 12 had stayed on the pad, the 330 Hz render would be heard at 660 Hz.
    EXPECT_NEAR (heardFrequency (f, 7), 330.0, 8.0) << "the render plays unpitched";

    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.pad (7).getSampleId(), key);
    EXPECT_EQ (f.pad (7).getLiveSnapshot().pitch.get(), 12.0f);
    // Reaching 0 needs the two marks undone in reverse: the second puts back 7, then the first
    // puts back 0. Undone in forward order they would end at 7.
    EXPECT_EQ ((int) marks.getProperty ("mark"), 0);
    EXPECT_FALSE (f.history.getUndoManager().canUndo()) << "one step held it all";
    EXPECT_NEAR (heardFrequency (f, 7), 440.0, 10.0) << "the source, pitched as before";

    // An unpitched pad asks for nothing extra.
    f.loadTone (8);
    ASSERT_EQ (f.commit (8, toneRender (500)), PadResampleCommitter::committed);
    // The hook was not called a second time, so the list still holds just the 12 from pad 7.
    EXPECT_EQ (asked.size(), 1u);
}
