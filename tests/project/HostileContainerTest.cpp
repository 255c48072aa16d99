/*
 * Runs a table of malformed containers through two routes: the byte decoder and a full document
 * open. Both must give the refusal or pad result listed in the row, and samples that load must be
 * finite. The decoder route also limits peak memory in proportion to the file and the audio it
 * yields, so a size claimed in a header cannot drive allocation. A separate test covers many
 * records that name one pad.
 */
#include "project/document/DocumentTestSupport.h"
#include "project/format/ContainerReader.h"
#include "support/AllocationCounter.h"
#include "support/BuiltFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tulo;
using namespace tulo::project;

namespace
{
juce::File hostileFile (const char* name)
{
    return tulo::test::testFixturesFolder().getChildFile ("hostile-containers").getChildFile (name);
}

/** One file of the corpus (written by tools/hostilegen) and what a read of it must give:
    the open's refusal, or pad A1's problem ("" when its audio loads), and how many pads the
    repair of an open drops, A1 first, for rates no engine runs at. */
struct HostileCase
{
    // A non-empty openMessage means that the whole open fails, so the pad fields of that row are
    // not looked at.
    const char* file;
    const char* openMessage;
    const char* padProblem;
    // Applies to the document route only: decodeBundleBytes() still returns pad A1 with its audio
    // for such a row.
    int droppedByRepair = 0;
};

// Rows with both texts empty must load pad A1 as decoded, including the one with samples that are
// not finite. Texts are compared in full, so a changed message needs its row changed too.
const HostileCase hostileCases[] = {
    { "wav-data-claims-2-gib.tulo", "", "WAV read failed" },
    { "wav-data-claims-past-manifest.tulo", "", "lengthSamples mismatch (manifest 100, entry 715827797)" },
    { "wav-frames-past-2-31.tulo", "", "WAV too long" },
    { "wav-smpl-claims-3-gib.tulo", "", "empty WAV" },
    { "wav-bext-claims-3-gib.tulo", "", "empty WAV" },
    { "wav-cue-claims-3-gib.tulo", "", "empty WAV" },
    { "wav-list-claims-3-gib.tulo", "", "empty WAV" },
    { "wav-ixml-claims-3-gib.tulo", "", "empty WAV" },
    { "wav-riff-cut-short.tulo", "", "not a readable WAV" },
    { "wav-fmt-cut-short.tulo", "", "not a readable WAV" },
    { "wav-data-cut-short.tulo", "", "WAV read failed" },
    { "wav-riff-claims-past-entry.tulo", "", "" },
    { "wav-zero-channels.tulo", "", "not a readable WAV" },
    { "wav-65535-channels.tulo", "", "not a readable WAV" },
    { "wav-rate-zero.tulo", "", "not a readable WAV" },
    { "wav-rate-negative.tulo", "", "not a readable WAV" },
    { "wav-bits-zero.tulo", "", "not a readable WAV" },
    { "wav-bits-12.tulo", "", "not a readable WAV" },
    { "wav-bits-4000.tulo", "", "not a readable WAV" },
    { "wav-float-bits-64.tulo", "", "not a readable WAV" },
    { "wav-format-alaw.tulo", "", "not a readable WAV" },
    { "wav-float-not-finite.tulo", "", "" },
    { "duplicate-records-100.tulo", "", "" },
    { "manifest-rates-absurd.tulo", "", "", 4 },
    { "manifest-engine-rate-negative.tulo", "", "" },
    { "zip-entry-claims-2-gib.tulo", "", "zip entry too large" },
    { "zip-entry-inflates-past-record.tulo", "", "zip entry damaged" },
    { "zip-manifest-claims-3-gib.tulo", "project.json: zip entry too large", "" },
};

// Each sample is a four-byte float, so one channel of 1000 frames counts as 4000 bytes. Widening
// the first factor keeps the product out of int range limits. With no audio the sum is 0, which
// leaves a memory bound of twice the file size plus 4 MiB.
long long decodedBytes (const ProjectBundle& bundle)
{
    long long total = 0;
    for (const auto& record : bundle.pads)
        if (record.audio != nullptr)
            total += static_cast<long long> (record.audio->getNumChannels()) * record.audio->getNumSamples() * 4;
    return total;
}

// Returns the first match as a pointer into bundle.pads, so it lasts only while that vector is
// left unchanged. Null means that the pad has no record.
const PadAudioRecord* padA1 (const ProjectBundle& bundle)
{
    for (const auto& record : bundle.pads)
        if (record.bank == 0 && record.pad == 0)
            return &record;
    return nullptr;
}
} // namespace

TEST (HostileContainer, EveryShapeIsRefusedOrReadWithinBoundedMemory)
{
    for (const auto& row : hostileCases)
    {
        SCOPED_TRACE (row.file);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (hostileFile (row.file).loadFileAsData (bytes));

        ProjectBundle bundle;
        project::LoadResult result;
        long long peak = 0;
        {
            test::AllocationCounter counter;
            result = decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), nullptr);
            peak = counter.peakBytes();
        }

        // The entry's bytes and its decoded buffer, and a little for the rest.
        EXPECT_LE (peak, 3 * decodedBytes (bundle) + 2 * static_cast<long long> (bytes.getSize()) + (4 << 20));
        if (juce::String (row.openMessage).isNotEmpty())
        {
            EXPECT_FALSE (result.ok);
            EXPECT_EQ (result.message, row.openMessage);
            continue;
        }

        ASSERT_TRUE (result.ok) << result.message;
        const auto* pad = padA1 (bundle);
        ASSERT_NE (pad, nullptr);
        EXPECT_EQ (pad->audioProblem, row.padProblem);
        // The three signs of a refused pad must agree: a problem text, the invalid flag and a null
        // buffer. A pad with audio has none of them.
        EXPECT_EQ (pad->audioInvalid, juce::String (row.padProblem).isNotEmpty());
        EXPECT_EQ (pad->audio != nullptr, ! pad->audioInvalid);
        if (pad->audio != nullptr)
        {
            // A float WAV can store NaN or infinity and still load, so each decoded sample is
            // checked, not just the verdict.
            for (int channel = 0; channel < pad->audio->getNumChannels(); ++channel)
                for (int frame = 0; frame < pad->audio->getNumSamples(); ++frame)
                    ASSERT_TRUE (std::isfinite (pad->audio->getSample (channel, frame)));
        }
    }
}

// A hundred records naming the same pad must end as one record with one buffer.
TEST (HostileContainer, RecordsOfOnePadShareOneDecode)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (hostileFile ("duplicate-records-100.tulo").loadFileAsData (bytes));
    ProjectBundle bundle;
    long long peak = 0;
    {
        test::AllocationCounter counter;
        ASSERT_TRUE (decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), nullptr).ok);
        peak = counter.peakBytes();
    }

    // One buffer of 2^20 frames: the entry is inflated and decoded once, not a hundred times.
    ASSERT_EQ (bundle.pads.size(), 1u);
    ASSERT_NE (bundle.pads[0].audio, nullptr);
    EXPECT_EQ (bundle.pads[0].audio->getNumSamples(), 1 << 20);
    // The bound says something only where the counter sees malloc. One channel of 2^20 frames
    // takes 4 MiB, which gives a limit of 16 MiB, whereas a hundred such buffers held together
    // would take 400 MiB.
    if (test::AllocationCounter::countsMalloc())
    {
        EXPECT_LT (peak, 3 * decodedBytes (bundle) + (4 << 20));
    }
}

TEST (HostileContainer, OpeningThroughTheDocumentRefusesOrListsTheMissingPad)
{
    // One document opens all the rows in turn, so a row with a missing pad also shows that audio
    // from an earlier row does not linger.
    test::DocumentFixture f;
    for (const auto& row : hostileCases)
    {
        SCOPED_TRACE (row.file);
        const auto result = f.doc().loadFileNow (hostileFile (row.file));
        if (juce::String (row.openMessage).isNotEmpty())
        {
            EXPECT_FALSE (result.ok);
            EXPECT_EQ (result.message, row.openMessage);
            continue;
        }

        ASSERT_TRUE (result.ok) << result.message;
        const auto& report = f.doc().getLastReadReport();
        const auto missing = juce::String (row.padProblem).isNotEmpty() || row.droppedByRepair > 0;
        // The repair count takes precedence, so the row with absurd rates expects 4, a row with
        // only a pad problem expects 1 and a clean row expects 0.
        const auto missingCount = row.droppedByRepair > 0 ? row.droppedByRepair : (missing ? 1 : 0);
        EXPECT_EQ (report.missingPads, missingCount);
        if (missing)
        {
            ASSERT_EQ (report.missing.size(), missingCount);
            EXPECT_TRUE (report.missing[0].startsWith ("A1")) << report.missing[0];
        }
        // Pads in the report are numbered from 1, so a count of 4 looks for lines on A:1 to A:4.
        for (int pad = 1; pad <= row.droppedByRepair; ++pad)
            EXPECT_TRUE (report.repairLines.joinIntoString ("\n").contains ("manifest/tulo:A:" + juce::String (pad) + ": ")) << pad;

        // A pad whose entry was refused stays silent; every sample that did load is finite.
        const auto* buffer = f.cache().find (PadAudioRecord().renderKey());
        EXPECT_EQ (buffer == nullptr, missing);
        if (buffer != nullptr)
        {
            for (int channel = 0; channel < buffer->getNumChannels(); ++channel)
                for (int frame = 0; frame < buffer->getNumSamples(); ++frame)
                    ASSERT_TRUE (std::isfinite (buffer->getSample (channel, frame)));
        }
    }
}
