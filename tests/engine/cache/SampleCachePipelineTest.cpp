/*
 * Takes audio into the cache through its different entrances and checks what is kept, refused,
 * replaced or converted. Files and added buffers pass through import processing and come out at
 * the cache's rate, while pad commits and direct stores keep their samples as given. Buffer
 * addresses, store order and the retired count tell a kept entry from a replaced one. A rate
 * conversion is a second buffer beside the stored audio: find gives the stored one, findPlaying
 * and findForAudio the one that plays.
 */
#include "engine/cache/SampleCache.h"
#include "sampleproc/MediaFixtures.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tulo;
using namespace tulo::test;

namespace
{
using Buffer = juce::AudioBuffer<float>;

// The rate at which a cache with default settings delivers processed audio; the expected lengths
// below are worked out from it.
constexpr double engineRate = 26040.0;

/** A cache whose chain only changes the rate, so long sounds stay cheap to process. */
void makeCheap (SampleCache& cache)
{
    InputStageSwitches switches;
    switches.flags.fill (false);
    // DC removal has a switch of its own outside the flags, so filling those with false does not
    // reach it.
    switches.dcRemovalEnabled = false;
    cache.getImportProcessing().setSwitches (switches);
    cache.getImportProcessing().setTargetRate (8000.0);
}
} // namespace

TEST (SampleCachePipeline, LoadedFilesArriveProcessedAtTheEngineRate)
{
    MediaFolder media;
    const auto file = media.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (2, 44100, 44100.0, 1000.0, 0.5f), 44100.0));

    SampleCache cache;
    const auto key = file.getFullPathName();
    ASSERT_TRUE (cache.loadFile (file).ok);
    const auto* buffer = cache.find (key);
    ASSERT_NE (buffer, nullptr);
    EXPECT_EQ (cache.sourceRateFor (key), engineRate);
    EXPECT_EQ (buffer->getNumChannels(), 2);
    // One second went in, 44100 frames, so one second comes out: 26040 frames.
    EXPECT_EQ (buffer->getNumSamples(), 26040);
    // The window starts 1000 frames in, clear of the edge of the resampled sound, and ends at
    // 17384, inside the 26040 frames.
    EXPECT_NEAR (dominantFrequency (buffer->getReadPointer (0) + 1000, 16384, engineRate), 1000.0, 0.5);
    EXPECT_NEAR (toneAmplitude (buffer->getReadPointer (0) + 1000, 16384, engineRate, 1000.0), 0.5, 0.02);
    EXPECT_EQ (cache.findForAudio (key.toStdString()).buffer, buffer);

    // The cache rate converts processed audio on to the rate the engine renders at.
    SampleCache at48;
    at48.setCacheRate (48000.0);
    ASSERT_TRUE (at48.loadFile (file).ok);
    EXPECT_EQ (at48.sourceRateFor (key), 48000.0);
    EXPECT_EQ (at48.find (key)->getNumSamples(), 48000);
    const auto listed = at48.collectReresampleEntries (engineRate);
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].key, key);
    EXPECT_EQ (listed[0].rate, 48000.0);
    EXPECT_TRUE (at48.collectReresampleEntries (48000.3).empty()) << "half a hertz is the same rate";
    // A rate of zero lists nothing, rather than every entry as differing from it.
    EXPECT_TRUE (at48.collectReresampleEntries (0.0).empty());
}

TEST (SampleCachePipeline, FailuresGiveTheirTextsAndLeaveTheCacheAlone)
{
    MediaFolder media;
    const auto text = media.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const auto renamed = media.file ("tone.mp3");
    ASSERT_TRUE (writeAudioFile (renamed, makeSineBuffer (1, 1000, 44100.0, 100.0, 0.5f), 44100.0));
    const auto emptyWav = media.file ("empty.wav");
    ASSERT_TRUE (writeAudioFile (emptyWav, Buffer (1, 0), 44100.0));
    const auto good = media.file ("good.wav");
    ASSERT_TRUE (writeAudioFile (good, makeSineBuffer (2, 4410, 44100.0, 100.0, 0.5f), 44100.0));
    const auto hugeRate = media.file ("rate.wav");
    ASSERT_TRUE (good.copyFileTo (hugeRate));
    juce::MemoryBlock goodBytes;
    good.loadFileAsData (goodBytes);
    // In a WAV the sample rate follows the fmt chunk's id, size, format tag and channel count: 4 +
    // 4 + 2 + 2 = 12 bytes from the chunk's start. The copy differs from good.wav in that field
    // alone.
    ASSERT_TRUE (patchUint32 (hugeRate, findWavChunk (goodBytes, "fmt ") + 12, 800000u));

    SampleCache cache;
    // One entry is there beforehand, so a failure that added or dropped an entry would move the
    // count away from 1.
    ASSERT_TRUE (cache.store ("kept", std::make_unique<Buffer> (makeSineBuffer (1, 10, 1.0, 0.1, 0.5f)), engineRate).ok);

    // The messages give the file's name without its path, and a folder counts as a file that is
    // not found.
    const struct
    {
        juce::File file;
        juce::String message;
    } cases[] = {
        { media.folder, "File not found: " + media.folder.getFileName() },
        { media.file ("absent.wav"), "File not found: absent.wav" },
        { text, "Could not read audio file: notes.wav (Format not recognised.)" },
        { hugeRate, "Could not read audio file: rate.wav (a sample rate of 800000 Hz)" },
        { emptyWav, "Audio file is empty: empty.wav" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.toStdString());
        const auto result = cache.loadFile (c.file);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (cache.numEntries(), 1);
    }

    // The bytes decide, not the name: a WAV named .mp3 is read as the WAV it is.
    EXPECT_TRUE (cache.loadFile (renamed).ok);
    EXPECT_EQ (cache.numEntries(), 2);

    EXPECT_EQ (cache.addBuffer ("x", Buffer (2, 0), engineRate).message, "Buffer is empty");
    // The indices just outside both ends are tried, 32 above and -1 below.
    EXPECT_EQ (cache.commitPadBuffer (32, makeSineBuffer (1, 10, 1.0, 0.1, 0.5f), engineRate).message, "Invalid pad index: 32");
    EXPECT_EQ (cache.commitPadBuffer (-1, makeSineBuffer (1, 10, 1.0, 0.1, 0.5f), engineRate).message, "Invalid pad index: -1");
    EXPECT_EQ (cache.commitPadBuffer (3, Buffer (1, 0), engineRate).message, "Buffer is empty");
    EXPECT_EQ (cache.numEntries(), 2);
    // No refused call replaced an entry, so nothing was retired.
    EXPECT_EQ (cache.numRetiredBuffers(), 0);
}

TEST (SampleCachePipeline, SixHundredSecondsPassAndSixHundredAndOneFail)
{
    // At the chain's target rate nothing is resampled, so ten minutes stay quick.
    constexpr double rate = 8000.0;
    // Gives count seconds of mono sound at 8000 Hz: 600 makes 4,800,000 frames and 601 makes
    // 4,808,000.
    const auto seconds = [] (int count)
    {
        Buffer buffer (1, count * (int) rate);
        buffer.clear();
        buffer.setSample (0, 1, 0.5f);
        return buffer;
    };

    MediaFolder media;
    SampleCache cache;
    makeCheap (cache);

    const auto passes = media.file ("600.wav");
    const auto fails = media.file ("601.wav");
    ASSERT_TRUE (writeAudioFile (passes, seconds (600), rate, 8));
    ASSERT_TRUE (writeAudioFile (fails, seconds (601), rate, 8));

    // The limit is inclusive: exactly 600 seconds still load, at their full length.
    EXPECT_TRUE (cache.loadFile (passes).ok);
    EXPECT_EQ (cache.find (passes.getFullPathName())->getNumSamples(), 600 * (int) rate);
    EXPECT_EQ (cache.loadFile (fails).message, "Sample exceeds 600s limit");
    EXPECT_FALSE (cache.contains (fails.getFullPathName()));

    EXPECT_TRUE (cache.addBuffer ("b600", seconds (600), rate).ok);
    EXPECT_EQ (cache.addBuffer ("b601", seconds (601), rate).message, "Sample exceeds 600s limit");
    // The limit holds for a buffer that is only prepared as well, where the text comes back in
    // error instead of message.
    EXPECT_EQ (cache.prepareBuffer (seconds (601), rate).error, "Sample exceeds 600s limit");
    EXPECT_FALSE (cache.contains ("b601"));
}

TEST (SampleCachePipeline, ASwitchChangeProcessesTheFileAgain)
{
    MediaFolder media;
    const auto file = media.file ("tone.wav");
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 8820, 44100.0, 440.0, 0.5f), 44100.0));
    const auto key = file.getFullPathName();

    SampleCache cache;
    ASSERT_TRUE (cache.loadFile (file).ok);
    // Addresses serve as identity here: the same pointer means the entry was kept, another one
    // that it was replaced.
    const auto* first = cache.find (key);
    const auto sequence = cache.sequenceFor (key);
    ASSERT_TRUE (cache.loadFile (file).ok);
    EXPECT_EQ (cache.find (key), first);
    EXPECT_EQ (cache.sequenceFor (key), sequence) << "an unchanged file is not read again";

    auto switches = cache.getImportProcessing().getSwitches();
    switches[InputStageSwitch::inputStage] = false;
    cache.getImportProcessing().setSwitches (switches);
    // The file itself has not changed. Advancing the generation marks what was processed under the
    // old switches as stale, so the next load processes it again.
    cache.incrementGeneration();

    ASSERT_TRUE (cache.loadFile (file).ok);
    EXPECT_NE (cache.find (key), first);
    EXPECT_TRUE (cache.isCurrentGeneration (key));
    // The old buffer is retired but still held, so its address cannot have been given to the new
    // one and the comparison with first is sound.
    EXPECT_EQ (cache.numRetiredBuffers(), 1);
}

TEST (SampleCachePipeline, AChangedFileReplacesTheEntryAndAnUnchangedOneKeepsIt)
{
    MediaFolder media;
    const auto file = media.file ("loop.wav");
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 4410, 44100.0, 300.0, 0.5f), 44100.0));
    const auto key = file.getFullPathName();

    SampleCache cache;
    ASSERT_TRUE (cache.loadFile (file).ok);
    const auto* first = cache.find (key);

    // Rewritten in place: a new sound of a new length, and a later time.
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 8820, 44100.0, 600.0, 0.5f), 44100.0));
    // Both writes may fall within one step of the file system's clock, so the time is moved on
    // explicitly for the change to show.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    ASSERT_TRUE (cache.loadFile (file).ok);
    const auto* second = cache.find (key);
    ASSERT_NE (second, first);
    // The 8820 frames become 5208 at the engine rate, which holds the window from 500 to 4596. The
    // first sound, 2604 frames long, would have been too short for it.
    EXPECT_NEAR (dominantFrequency (second->getReadPointer (0) + 500, 4096, engineRate), 600.0, 2.0);
    EXPECT_EQ (cache.numRetiredBuffers(), 1);

    // Touched but the same audio: read again, and the playing buffer stays.
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (20));
    ASSERT_TRUE (cache.loadFile (file).ok);
    EXPECT_EQ (cache.find (key), second);
    EXPECT_EQ (cache.numRetiredBuffers(), 1);

    // The same for added audio.
    const auto sound = makeSineBuffer (2, 2000, 44100.0, 200.0, 0.5f);
    ASSERT_TRUE (cache.addBuffer ("added", sound, 44100.0).ok);
    const auto* added = cache.find ("added");
    ASSERT_TRUE (cache.addBuffer ("added", sound, 44100.0).ok);
    EXPECT_EQ (cache.find ("added"), added);
    // Only the frequency differs; channels, length and rate are the same, so the samples
    // themselves must be compared.
    ASSERT_TRUE (cache.addBuffer ("added", makeSineBuffer (2, 2000, 44100.0, 250.0, 0.5f), 44100.0).ok);
    EXPECT_NE (cache.find ("added"), added);
}

TEST (SampleCachePipeline, PadCommitsRemovalsAndReconversions)
{
    SampleCache cache;
    for (int pad = 0; pad < 4; ++pad)
        ASSERT_TRUE (cache.commitPadBuffer (pad, makeSineBuffer (1, 100, engineRate, 100.0, 0.5f), engineRate).ok);
    ASSERT_TRUE (cache.store ("stock:kick", std::make_unique<Buffer> (makeSineBuffer (1, 50, engineRate, 100.0, 0.5f)), engineRate).ok);

    // A commit replaces unconditionally and keeps the samples as given.
    const auto raw = makeSineBuffer (1, 100, engineRate, 123.0, 0.3f);
    ASSERT_TRUE (cache.commitPadBuffer (1, raw, 44100.0).ok);
    // Import processing would have altered the sample; an exact match shows that the commit went
    // around it.
    EXPECT_EQ (cache.find ("pad:1")->getSample (0, 17), raw.getSample (0, 17));
    EXPECT_EQ (cache.sourceRateFor ("pad:1"), 44100.0);

    // The predicate picks the keys to keep, so pads 0, 1 and 3 go and pad 2 stays.
    EXPECT_EQ (cache.removeWithPrefix ("pad:", [] (const juce::String& key)
                                       { return key == "pad:2"; }),
               3);
    EXPECT_TRUE (cache.contains ("pad:2"));
    EXPECT_EQ (cache.findForAudio ("pad:0").buffer, nullptr);
    EXPECT_EQ (cache.removeWithPrefix ("pad:"), 1);
    EXPECT_EQ (cache.removeWithPrefix ("pad:"), 0);
    EXPECT_TRUE (cache.contains ("stock:kick"));
    // One buffer from the second commit to pad 1, three from the first removal and one from the
    // second make five.
    EXPECT_EQ (cache.numRetiredBuffers(), 5);

    // A conversion lands only while the entry still plays at another rate; it plays in place
    // of the stored audio, which stays, with its rate and its store order.
    ASSERT_TRUE (cache.commitPadBuffer (5, makeSineBuffer (1, 441, 44100.0, 100.0, 0.5f), 44100.0).ok);
    const auto* stored = cache.find ("pad:5");
    const auto order = cache.sequenceFor ("pad:5");
    auto entries = cache.collectReresampleEntries (engineRate);
    // The stock entry is already at the engine rate, so pad 5 is the only one listed.
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].rate, 44100.0);
    const auto* converted = entries[0].buffer.get();
    cache.replaceIfRateDiffers (entries[0].key, std::move (entries[0].buffer), engineRate);
    EXPECT_EQ (cache.findPlaying ("pad:5"), converted);
    EXPECT_EQ (cache.findForAudio ("pad:5").buffer, converted);
    EXPECT_EQ (cache.findForAudio ("pad:5").rate, engineRate);
    EXPECT_EQ (cache.find ("pad:5"), stored);
    EXPECT_EQ (cache.sourceRateFor ("pad:5"), 44100.0);
    EXPECT_EQ (cache.sequenceFor ("pad:5"), order) << "saves reuse the stored audio's encoding";
    // 0.2 Hz away counts as the same rate, so the three-frame buffer is dropped and the copy goes
    // on playing.
    cache.replaceIfRateDiffers ("pad:5", std::make_unique<Buffer> (1, 3), engineRate + 0.2);
    EXPECT_EQ (cache.findPlaying ("pad:5"), converted);
    // A conversion that arrives after its entry was removed must not bring the key back.
    cache.replaceIfRateDiffers ("absent", std::make_unique<Buffer> (1, 3), 1000.0);
    EXPECT_FALSE (cache.contains ("absent"));

    // Other entries can be listed too, as the stock sound is at 32000 Hz, so pad 5 is picked out
    // by key. If it is not listed, the result has an empty key and a null buffer.
    const auto listedPad5 = [&cache] (double rate)
    {
        for (auto& entry : cache.collectReresampleEntries (rate))
            if (entry.key == "pad:5")
                return std::move (entry);
        return SampleCache::ReresampleEntry {};
    };

    // A later conversion starts again from the stored audio, never from the copy.
    auto again = listedPad5 (32000.0);
    ASSERT_NE (again.buffer, nullptr);
    EXPECT_EQ (again.rate, 44100.0);
    EXPECT_EQ (again.buffer->getNumSamples(), 441);
    EXPECT_EQ (again.buffer->getSample (0, 17), stored->getSample (0, 17));

    // At the stored rate nothing is converted: the stored audio plays again, the copy retires.
    const auto retired = cache.numRetiredBuffers();
    auto back = listedPad5 (44100.0);
    // The key is checked because a null buffer alone would also be what an unlisted pad gives.
    // Listed with a null buffer means that the stored audio already has the wanted rate but a copy
    // is playing in its place.
    EXPECT_EQ (back.key, "pad:5");
    EXPECT_EQ (back.buffer, nullptr);
    // The null buffer is passed back as it was listed, and here it ends the copy instead of
    // installing one.
    cache.replaceIfRateDiffers ("pad:5", nullptr, 44100.0);
    EXPECT_EQ (cache.findForAudio ("pad:5").buffer, stored);
    EXPECT_EQ (cache.findForAudio ("pad:5").rate, 44100.0);
    EXPECT_EQ (cache.numRetiredBuffers(), retired + 1);

    // Storing new audio retires the stored buffer and any copy of it.
    auto converting = listedPad5 (engineRate);
    cache.replaceIfRateDiffers ("pad:5", std::move (converting.buffer), engineRate);
    ASSERT_TRUE (cache.commitPadBuffer (5, makeSineBuffer (1, 100, engineRate, 100.0, 0.5f), engineRate).ok);
    // One copy had retired when the stored rate came back; this commit adds the stored buffer and
    // its new copy, which makes three.
    EXPECT_EQ (cache.numRetiredBuffers(), retired + 3);
    EXPECT_EQ (cache.findPlaying ("pad:5"), cache.find ("pad:5"));
}

TEST (SampleCachePipeline, StreamsFindTheirReader)
{
    SampleCache cache;
    juce::MemoryBlock wav;
    {
        juce::WavAudioFormat format;
        // The writer owns the output stream. Both must be gone before wav is read, since closing
        // them completes the header and the block's size, hence the inner scope.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (wav, false), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto sound = makeSineBuffer (1, 500, 44100.0, 100.0, 0.5f);
        writer->writeFromAudioSampleBuffer (sound, 0, 500);
    }
    auto reader = cache.createReaderForStream (std::make_unique<juce::MemoryInputStream> (wav, true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 500);
    // Seven bytes of text match no format, which gives a null reader.
    EXPECT_EQ (cache.createReaderForStream (std::make_unique<juce::MemoryInputStream> ("nothing", 7, true)), nullptr);
}
