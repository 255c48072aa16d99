/*
 * Tests two ways of hearing a file: previewing it by itself, and auditioning it in place of a
 * pad's own sample. Both decode in the background and deliver their result through the message
 * loop, so a test starts a request, pumps messages until a counter or callback reports, and then
 * renders to listen. Files are sine tones written to a temporary folder, which lets pitch identify
 * the source and the length in samples show how much of it was played.
 */
#include "EngineTestSupport.h"

#include "state/BankMultiMode.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace tulo::test;

/** A folder of the test's own, removed with it. */
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File wav (const juce::String& name, double seconds, double rate, double frequency = 440.0, float level = 0.5f)
    {
        // Rounded, because a product such as 7.9 × rate can land just below the whole number and
        // lose a sample if truncated. That matters next to the eight-second limit tested below.
        const auto samples = makeSine (frequency, rate, static_cast<int> (std::lround (seconds * rate)), level);
        juce::AudioBuffer<float> buffer (1, (int) samples.size());
        buffer.copyFrom (0, 0, samples.data(), (int) samples.size());
        const auto file = folder.getChildFile (name);
        writeWav (file, buffer, rate);
        return file;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-engine-preview-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

/** Renders until the preview sounds, letting the decode's result arrive. */
bool waitForPreviewStart (EngineFixture& f)
{
    // Both halves of the loop are needed: pumping delivers the decoded audio and rendering lets
    // the engine start it. The loop is bounded, so a preview that never starts returns false
    // instead of hanging. Blocks rendered here are discarded, so the preview has already moved on
    // a little when this returns.
    for (int i = 0; i < 5000 && ! f.engine.isPreviewPlaying(); ++i)
    {
        pumpFor (1);
        f.render (EngineFixture::blockSize);
    }
    return f.engine.isPreviewPlaying();
}
} // namespace

TEST (AudioEnginePreview, ALongFilePlaysPastEightSecondsWithoutAStep)
{
    TempFolder temp;
    EngineFixture f;
    // The file's rate differs from the engine's, so the check at the join also covers audio whose
    // rate has been converted.
    f.engine.previewFile (temp.wav ("long.wav", 20.0, 32000.0));

    ASSERT_TRUE (waitForPreviewStart (f));
    EXPECT_EQ (f.engine.previewStartCount(), 1);
    // Nothing is rendered during this wait, so the playback position stays in the first part and
    // the join is reached later, inside the long render below.
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.engine.previewDecodeCount() == 2; },
                            20000))
        << "the whole file follows the first eight seconds";

    const auto out = f.render (static_cast<int> (engineTestRate * 10));
    const auto eight = static_cast<int> (engineTestRate * 8);
    // Windows of 2604 samples are 0.1 s each. A sine with peak 0.5 has an RMS near 0.354, so 0.2
    // leaves margin for a sounding window while a silent one fails.
    for (int start = 2000; start + 2604 < out.getNumSamples(); start += 2604)
        ASSERT_GT (rms (out, 0, start, 2604), 0.2f) << "a gap at sample " << start;
    // The join falls slightly before index eight, because some blocks were played while waiting,
    // and the window of 4000 samples on each side contains it. A 440 Hz sine with peak 0.5 moves
    // at most 2π × 440 / 26040 × 0.5 ≈ 0.053 per sample, so a step above 0.08 would be a break in
    // the wave.
    EXPECT_LT (maxStep (out.getReadPointer (0, eight - 4000), 8000), 0.08f);
    EXPECT_NEAR (dominantFrequency (out.getReadPointer (0, eight + 1000), 8192, engineTestRate), 440.0, 3.0);
    EXPECT_TRUE (f.engine.isPreviewPlaying());
}

TEST (AudioEnginePreview, OnlyFilesOfEightSecondsOrMoreAreDecodedTwice)
{
    TempFolder temp;
    // The limit includes eight seconds exactly: 7.9 s takes one decode and 8.0 s takes two.
    for (const auto& [seconds, decodes] : { std::pair { 7.9, 1 }, std::pair { 8.0, 2 } })
    {
        EngineFixture f;
        f.engine.previewFile (temp.wav ("file" + juce::String (seconds) + ".wav", seconds, engineTestRate));
        ASSERT_TRUE (pumpUntil ([&]
                                { return f.engine.previewDecodeCount() >= decodes; },
                                10000));
        // The wait above ends as soon as enough decodes are counted. This extra time lets a
        // surplus one arrive, so the equality check can catch it.
        pumpFor (200);
        EXPECT_EQ (f.engine.previewDecodeCount(), decodes) << seconds << " s";
    }
}

TEST (AudioEnginePreview, StopAndMissingFilesPlayNothing)
{
    TempFolder temp;
    EngineFixture f;
    // Neither a missing file nor a folder may count as a decode or start anything. The third
    // request is a valid file, stopped before its result can be delivered.
    f.engine.previewFile (temp.folder.getChildFile ("missing.wav"));
    f.engine.previewFile (temp.folder);
    f.engine.previewFile (temp.wav ("short.wav", 1.0, engineTestRate));
    f.engine.stopPreview();
    // The outcome of the wait is not checked. It gives the decode time to finish, so that a late
    // result would have its chance to start the preview before the render below.
    pumpUntil ([&]
               { return f.engine.previewDecodeCount() == 1; },
               5000);
    pumpFor (50);
    EXPECT_TRUE (isSilent (f.render (4096)));
    EXPECT_EQ (f.engine.previewStartCount(), 0);
}

TEST (AudioEngineAudition, AMultiPitchSlotAuditionsOnTheBankSource)
{
    TempFolder temp;
    EngineFixture f;
    auto* mode = f.pads.getBankMultiMode (0);
    // Pad 2 is the source of the bank's slots, so a request for pad 5 is carried out on pad 2. The
    // pad and tag can be read at once, before the decode has finished.
    mode->applyState (tulo::BankMultiMode::makeMultiPitchState (f.pad (2), 2, 0));

    std::vector<bool> results;
    f.engine.auditionSampleOnPad (5, temp.wav ("a.wav", 0.3, engineTestRate), 42, [&] (bool ok)
                                  { results.push_back (ok); });
    EXPECT_EQ (f.engine.auditionPad(), 2);
    EXPECT_EQ (f.engine.auditionTag(), 42);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! results.empty(); },
                            5000));
    EXPECT_TRUE (results.front());
    EXPECT_TRUE (f.engine.isAuditioning());
}

TEST (AudioEngineAudition, TheAuditionedPadPlaysTheFileFromStartToEndWithoutLoop)
{
    TempFolder temp;
    EngineFixture f;
    f.load (7, toneBuffer (300.0, 2.0));
    // These points belong to the pad's own sample. Were they applied to the file, it would begin
    // halfway through and keep looping.
    f.pad (7).setStartPoint (0.5f);
    f.pad (7).setLoopPoint (0.6f);

    bool installed = false;
    f.engine.auditionSampleOnPad (7, temp.wav ("b.wav", 0.3, engineTestRate, 1000.0), 1, [&] (bool ok)
                                  { installed = ok; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return installed; },
                            5000));
    f.render (256);

    f.engine.triggerPad (7, 1.0f);
    const auto out = f.render (static_cast<int> (engineTestRate));
    EXPECT_NEAR (dominantFrequency (out.getReadPointer (0, 1000), 4096, engineTestRate), 1000.0, 5.0) << "the file, not the pad";
    const auto end = endOfSound (out.getReadPointer (0), out.getNumSamples(), 1.0e-3f);
    // 0.3 s × 26040 = 7812 samples. Starting from the pad's 0.5 would end near 3906, and a loop
    // would still be sounding at the end of the second.
    EXPECT_NEAR (end, 7812, 200) << "the whole 0.3 s, once";

    f.engine.stopAudition();
    EXPECT_FALSE (f.engine.isAuditioning());
    EXPECT_EQ (f.engine.auditionPad(), -1);
    f.engine.triggerPad (7, 1.0f);
    // The rendered buffer is a temporary that lives until the end of the full expression, so the
    // pointer into it is valid during the call. The pitch is back to 300 Hz, the pad's own tone.
    EXPECT_NEAR (dominantFrequency (f.render (8192).getReadPointer (0, 2048), 4096, engineTestRate), 300.0, 5.0);
}

TEST (AudioEngineAudition, MissingFilesAndSupersededDecodesReportFalse)
{
    TempFolder temp;
    EngineFixture f;
    std::vector<bool> results;
    auto record = [&] (bool ok)
    { results.push_back (ok); };

    // Pads run from 0 to 31, so -1 and 32 lie just outside each end. These refusals reach the
    // callback during the call itself, with no messages pumped.
    f.engine.auditionSampleOnPad (3, temp.folder.getChildFile ("none.wav"), 1, record);
    f.engine.auditionSampleOnPad (-1, temp.wav ("c.wav", 0.2, engineTestRate), 1, record);
    f.engine.auditionSampleOnPad (32, temp.wav ("c.wav", 0.2, engineTestRate), 1, record);
    EXPECT_EQ (results, (std::vector<bool> { false, false, false })) << "at once";

    // The two decodes may finish in either order; only the newest request may win.
    std::map<int, bool> byPad;
    // The results are keyed by pad, so the check does not depend on which decode finishes first. A
    // replaced request still gets its callback, with false, so a caller waiting on it is not left
    // hanging.
    f.engine.auditionSampleOnPad (3, temp.wav ("d.wav", 0.2, engineTestRate), 1, [&] (bool ok)
                                  { byPad[3] = ok; });
    f.engine.auditionSampleOnPad (4, temp.wav ("e.wav", 0.2, engineTestRate), 2, [&] (bool ok)
                                  { byPad[4] = ok; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return byPad.size() == 2; },
                            5000));
    EXPECT_EQ (byPad, (std::map<int, bool> { { 3, false }, { 4, true } }));
    EXPECT_EQ (f.engine.auditionPad(), 4);
}
