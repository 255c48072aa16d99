/*
 * Checks the in-memory form of a project: its defaults, how borrowed audio becomes owned, the
 * names derived from a pad's position, and which fields the copy helpers carry over. A pad or base
 * record can point at samples owned elsewhere through liveAudio or own them through audio;
 * copyBorrowedAudio turns the first kind into the second so that the bundle can outlive the
 * lender.
 */
#include "project/format/ProjectBundle.h"

#include <gtest/gtest.h>

using namespace tulo::project;

namespace
{
// Compares exactly, without a tolerance, since a copy must not alter a single sample. The sizes
// are asserted first so that getSample stays in range. A failed ASSERT leaves this helper only,
// and the calling test carries on.
void expectSameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i)) << channel << " " << i;
}
} // namespace

TEST (ProjectBundle, DefaultsAreAnEmptyVersionFourProject)
{
    ProjectBundle bundle;
    EXPECT_EQ (bundle.format, "tulo-project");
    // Both versions are 4 from the start, before anything has been written.
    EXPECT_EQ (bundle.formatVersion, 4);
    EXPECT_EQ (bundle.minReaderVersion, 4);
    EXPECT_TRUE (bundle.pads.empty());
    EXPECT_EQ (bundle.history, nullptr);
    EXPECT_TRUE (bundle.diskImageSp12.isEmpty());
    EXPECT_TRUE (bundle.diskImageHfe.isEmpty());
    EXPECT_TRUE (bundle.sampleStoreAvailable);
    EXPECT_FALSE (bundle.state.isValid());
}

TEST (ProjectBundle, CopyBorrowedAudioCopiesPadsAndBasesSampleForSample)
{
    // The engine's buffers may wrap memory it frees later: the copies must own their samples.
    std::vector<float> left (300), right (300), baseData (120);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin (0.01f * static_cast<float> (i));
        right[i] = -0.5f + 0.003f * static_cast<float> (i);
    }
    for (size_t i = 0; i < baseData.size(); ++i)
        baseData[i] = 0.25f * std::cos (0.2f * static_cast<float> (i));

    float* padChannels[] = { left.data(), right.data() };
    float* baseChannels[] = { baseData.data() };
    // Built on an array of channel pointers, an AudioBuffer only refers to that memory, so
    // overwriting left or baseData later shows through it.
    const juce::AudioBuffer<float> borrowedPad (padChannels, 2, 300);
    const juce::AudioBuffer<float> borrowedBase (baseChannels, 1, 120);

    ProjectBundle bundle;
    PadAudioRecord withBase;
    withBase.liveAudio = &borrowedPad;
    withBase.base.emplace();
    // The base has a loan of its own, separate from its pad's, and both have to be resolved.
    withBase.base->liveAudio = &borrowedBase;
    bundle.pads.push_back (std::move (withBase));

    PadAudioRecord owned;
    owned.audio = std::make_unique<juce::AudioBuffer<float>> (1, 10);
    owned.audio->clear();
    // Moving a unique_ptr keeps the address of its object, so this pointer can show later that the
    // buffer was not replaced.
    auto* ownedBuffer = owned.audio.get();
    bundle.pads.push_back (std::move (owned));

    PadAudioRecord carried;
    carried.carriedOver = true;
    carried.crc32 = 0x1234;
    bundle.pads.push_back (std::move (carried));

    // makeCopyOf allocates its own memory here. The copy constructor would go on sharing the
    // borrowed channels, and the snapshots would change along with them.
    juce::AudioBuffer<float> padSnapshot, baseSnapshot;
    padSnapshot.makeCopyOf (borrowedPad);
    baseSnapshot.makeCopyOf (borrowedBase);

    bundle.copyBorrowedAudio();
    std::fill (left.begin(), left.end(), 9.0f); // the engine reuses its memory
    std::fill (baseData.begin(), baseData.end(), 9.0f);

    const auto& pad = bundle.pads[0];
    // The loan must be cleared as well as copied, or a later reader could still follow a pointer
    // into freed memory.
    EXPECT_EQ (pad.liveAudio, nullptr);
    ASSERT_NE (pad.audio, nullptr);
    expectSameSamples (*pad.audio, padSnapshot);
    EXPECT_EQ (pad.base->liveAudio, nullptr);
    ASSERT_NE (pad.base->audio, nullptr);
    expectSameSamples (*pad.base->audio, baseSnapshot);

    EXPECT_EQ (bundle.pads[1].audio.get(), ownedBuffer); // nothing borrowed: left alone
    // A carried-over record has neither kind of audio, and copying must not invent an empty buffer
    // for it.
    EXPECT_EQ (bundle.pads[2].audio, nullptr);
    EXPECT_EQ (bundle.pads[2].crc32, 0x1234u);
}

TEST (ProjectBundle, EntryPathsAndLabelsClampTheirPositions)
{
    // Banks are clamped to 0 to 3 and written A to D; pads are clamped to 0 to 7 and written from
    // 1. So { 7, 9 } gives D and 8, the same names as { 3, 7 }.
    struct Case
    {
        int bank, pad;
        const char* audio;
        const char* base;
        const char* label;
    };
    const Case cases[] = {
        { 0, 0, "bank-A/pad-1.wav", "bank-A/pad-1.base.wav", "tulo:A:1" },
        { 2, 5, "bank-C/pad-6.wav", "bank-C/pad-6.base.wav", "tulo:C:6" },
        { 3, 7, "bank-D/pad-8.wav", "bank-D/pad-8.base.wav", "tulo:D:8" },
        { 7, 9, "bank-D/pad-8.wav", "bank-D/pad-8.base.wav", "tulo:D:8" },
        { -1, -4, "bank-A/pad-1.wav", "bank-A/pad-1.base.wav", "tulo:A:1" },
    };

    for (const auto& c : cases)
    {
        PadAudioRecord record;
        record.bank = c.bank;
        record.pad = c.pad;
        EXPECT_EQ (record.audioEntryPath(), c.audio);
        EXPECT_EQ (record.baseEntryPath(), c.base);
        EXPECT_EQ (record.sourceLabel(), c.label);
        // Without a base there is no key, whatever the position.
        EXPECT_EQ (record.baseRenderKey(), "");
    }
}

TEST (ProjectBundle, RecordCopiesTakeStoredFactsOnly)
{
    // Fills the stored facts and the transient fields alike, so a transient field that leaks into
    // the copy shows up as a value other than its default.
    PadAudioRecord record;
    record.bank = 1;
    record.pad = 2;
    record.crc32 = 77;
    record.edits.layers = { tulo::RenderVariantKey::Reverse {} };
    record.receipt = Receipt { "0123456789abcdef0123456789abcdef", 9 };
    record.audio = std::make_unique<juce::AudioBuffer<float>> (1, 4);
    record.audioInvalid = true;
    record.audioProblem = "x";
    record.cacheKey = "k";
    record.cacheToken = 5;
    record.carriedOver = true;
    record.base.emplace();
    record.base->crc32 = 3;
    record.base->audioInvalid = true;

    const auto copy = copyPadRecordMetadata (record);
    // Bank 1 is B, pad 2 is the third pad, and the Reverse layer adds #rev, so one key shows that
    // position and edits were both copied.
    EXPECT_EQ (copy.renderKey(), "tulo:B:3#rev");
    EXPECT_EQ (copy.crc32, 77u);
    EXPECT_EQ (copy.receipt, record.receipt);
    EXPECT_EQ (copy.audio, nullptr);
    EXPECT_FALSE (copy.audioInvalid);
    EXPECT_TRUE (copy.audioProblem.isEmpty());
    EXPECT_TRUE (copy.cacheKey.isEmpty());
    EXPECT_EQ (copy.cacheToken, 0u);
    EXPECT_FALSE (copy.carriedOver);
    // The base is left out too; a caller that wants it has to copy it with copyBaseRecord.
    EXPECT_FALSE (copy.base.has_value());

    const auto base = copyBaseRecord (*record.base);
    EXPECT_EQ (base.crc32, 3u);
    EXPECT_FALSE (base.audioInvalid);

    ProjectBundle from, to;
    from.name = "n";
    from.engineRate = 44100.0;
    // The record is moved from here, so checks that read it must come before this line.
    from.pads.push_back (std::move (record));
    copyBundleHeader (to, from);
    EXPECT_EQ (to.name, "n");
    EXPECT_EQ (to.engineRate, 44100.0);
    EXPECT_TRUE (to.pads.empty());
}
