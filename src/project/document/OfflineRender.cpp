/*
 * Plays the project through the engine on its internal transport, block by block, and writes WAV
 * files: the main output, or chosen groups and pads. `renderProjectOffline` opens the writers
 * first, then repeats rendering, stem capture and hand-over to the writing thread until each file
 * has its length, and at last commits or discards the files together. `StemCapture` collects what
 * the engine gives each group and pad during a block, and `EngineWindDown` holds the render lock
 * and brings the engine back to rest on every way out. Rendered frames count at the engine's rate,
 * file frames at the output rate.
 */
#include "project/document/OfflineRender.h"

#include "engine/AudioEngine.h"
#include "engine/IStemSink.h"
#include "engine/convert/HoldConverterClock.h"
#include "engine/convert/SampleRateConverter.h"
#include "engine/output/FullScale.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/MidiInputDrain.h"
#include "processor/PluginProcessor.h"
#include "project/document/ExportWavWriter.h"
#include "project/document/ExportWriterThread.h"
#include "project/format/WriteBehind.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tulo::project
{
namespace
{
    constexpr int maxDrainBlocks = 16;
    // Each file goes to the disk in the background every 4 MB, so that the fsync of its
    // commit has little left to wait for.
    constexpr std::int64_t writeBehindBytes = 4 << 20;
    constexpr float silenceThreshold = 2.5118864e-4f; // 10^-3.6, about −72 dBFS

    /** Zeroes through the write pointers: the engine writes these blocks through views, so
        the buffers' own clear flags say nothing about what they hold. */
    void zero (juce::AudioBuffer<float>& buffer, int frames) noexcept
    {
        const auto n = juce::jmin (frames, buffer.getNumSamples());
        if (n <= 0)
            return;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
    }

    /** Frames [first, first + count) of a two-channel block as a buffer of its own; no copy,
        no allocation. */
    juce::AudioBuffer<float> view (juce::AudioBuffer<float>& buffer, int first, int count) noexcept
    {
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, first, count);
    }

    float peakOf (const juce::AudioBuffer<float>& block, int first, int count) noexcept
    {
        auto peak = 0.0f;
        for (int c = 0; c < 2; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (c, first), count);
            peak = juce::jmax (peak, -range.getStart(), range.getEnd());
        }
        return peak;
    }

    /** Each pad's and group's output of the current block, as the engine hands it over. */
    class StemCapture final : public IStemSink
    {
    public:
        // Sizes the stems before the render, so that the capture calls need no allocation. Without
        // pad stems the pad buffers get 0 frames, and `copyInto` then drops pad captures because
        // no room is left.
        void prepare (int frames, bool withPads)
        {
            for (size_t g = 1; g < groups.size(); ++g)
            {
                groups[g].setSize (2, juce::jmax (frames, 1));
                zero (groups[g], groups[g].getNumSamples());
            }
            for (auto& pad : pads)
            {
                pad.setSize (2, withPads ? frames : 0);
                zero (pad, pad.getNumSamples());
            }
        }

        // Must run before each rendered block: captures add to the stems, so without the clearing
        // the previous block would sound again.
        void beginBlock (int numFrames) override
        {
            for (auto& group : groups)
                zero (group, numFrames);
            for (auto& pad : pads)
                zero (pad, numFrames);
            blockOffset = 0;
        }

        void captureGroup (int group, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) override
        {
            if (group >= 1 && group <= numGroups)
                copyInto (groups[(size_t) group], block, firstFrame, numFrames);
        }

        void capturePad (int pad, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) override
        {
            if (pad >= 0 && pad < numPads)
                copyInto (pads[(size_t) padRoute[(size_t) pad]], block, firstFrame, numFrames);
        }

        /** The pads of a bank in multi mode all play its source pad's sound on their own
            strips: their stem is the source pad's, so each adds into that one. */
        void routeMultiModePads (const IPadManager& padManager) noexcept
        {
            for (int pad = 0; pad < numPads; ++pad)
            {
                const auto bank = pad / padsPerBank;
                const auto* multi = padManager.getBankMultiMode (bank);
                // With 8 pads a bank, bank 1 in multi mode with source pad 3 sends pads 8 to 15
                // into stem 11, and the other seven stems of that bank stay silent. A source
                // outside the pad range leaves the pad on its own stem.
                const auto source = multi != nullptr && multi->getActiveMode() != 0 ? bank * padsPerBank + multi->getSourcePad() : pad;
                padRoute[(size_t) pad] = source >= 0 && source < numPads ? source : pad;
            }
        }

        void setBlockOffset (int offset) noexcept { blockOffset = offset; }
        juce::AudioBuffer<float>& group (int g) noexcept { return groups[(size_t) juce::jlimit (1, numGroups, g)]; }
        juce::AudioBuffer<float>& pad (int p) noexcept { return pads[(size_t) juce::jlimit (0, numPads - 1, p)]; }

    private:
        void copyInto (juce::AudioBuffer<float>& stem, const juce::AudioBuffer<float>& block, int firstFrame, int numFrames) noexcept
        {
            // The source is read from its first frame, while `firstFrame` and `blockOffset` say
            // where it lands in the stem. The count is cut to what the stem has left and to what
            // the block holds, so a late capture cannot write past the end.
            const auto at = blockOffset + juce::jmax (0, firstFrame);
            const auto frames = juce::jmin (numFrames, stem.getNumSamples() - at, block.getNumSamples());
            const auto sources = block.getNumChannels();
            if (frames <= 0 || sources <= 0)
                return;
            // A mono source goes to both sides, since the second channel falls back to the last
            // one present.
            for (int c = 0; c < 2; ++c)
            {
                auto* out = stem.getWritePointer (c, at);
                // `beginBlock` zeroed the range, and several pads may share one stem.
                if (! block.hasBeenCleared())
                    juce::FloatVectorOperations::add (out, block.getReadPointer (juce::jmin (c, sources - 1)), frames);
            }
        }

        std::array<juce::AudioBuffer<float>, numGroups + 1> groups; // index 0 stays empty
        std::array<juce::AudioBuffer<float>, numPads> pads;
        std::array<int, numPads> padRoute = makeIdentityRoute();

        static std::array<int, numPads> makeIdentityRoute() noexcept
        {
            std::array<int, numPads> route {};
            for (int pad = 0; pad < numPads; ++pad)
                route[(size_t) pad] = pad;
            return route;
        }
        int blockOffset = 0;
    };

    /** One output file of the render. */
    struct StemWriter
    {
        // A pad of 0 or more takes precedence over the group; with neither pad nor group the file
        // takes the main output.
        int group = 0;
        int pad = -1;
        ExportWavWriter writer;
        std::unique_ptr<SampleRateConverter> converter;
        juce::AudioBuffer<float> converted;
        // Both counts are at the output rate. Produced frames include the converter's latency;
        // written frames leave it out and stop at the end of the render.
        std::int64_t producedFrames = 0;
        std::int64_t writtenFrames = 0;
        std::int64_t limitedSamples = 0; // at full scale as the engine gave them
        int writeBehindSlot = -1;

        bool takesMainOutput() const noexcept { return pad < 0 && group < 1; }
    };

    /** Renders until no pad voice sounds, at most 16 blocks. */
    void drainVoices (AudioEngine& engine, juce::AudioBuffer<float>& scratch) noexcept
    {
        zero (scratch, scratch.getNumSamples());
        for (int block = 0; block < maxDrainBlocks; ++block)
        {
            engine.renderScratchBlock (scratch);
            if (engine.activeVoiceCount() == 0)
                return;
        }
    }

    /** The render lock and the engine's transport, handed back whatever happens. */
    class EngineWindDown
    {
    public:
        EngineWindDown (PluginProcessor& p, juce::AudioBuffer<float>& drain) : processor (p), drainBlock (drain)
        {
            processor.acquireRenderLock();
        }

        ~EngineWindDown()
        {
            auto& engine = processor.getAudioEngine();
            auto& transport = engine.getInternalTransport();
            // The transport stops first, so that the drain runs without it. The sink is detached
            // because it points to an object local to the render function, and position and
            // processing state are reset once the voices are stopped.
            transport.playing.store (false);
            // A render refused because the engine is not prepared passes here too, with a maximum
            // block size below 1, and must not drain.
            if (drainBlock.getNumSamples() > 0 && engine.getMaximumBlockSize() > 0)
                drainVoices (engine, drainBlock);
            engine.stopAllVoices();
            engine.setStemSink (nullptr);
            transport.positionQuarterNotes.store (0.0);
            engine.resetDspState (false);
            if (auto* midi = processor.getMidiInputDrain())
                midi->discardPendingInput();
            processor.finishOfflineRender();
        }

    private:
        PluginProcessor& processor;
        juce::AudioBuffer<float>& drainBlock;

        JUCE_DECLARE_NON_COPYABLE (EngineWindDown)
    };

    // `main` renders the requested length, and `tail` lets song mode ring out until silence or the
    // time limit. In `done` nothing more is rendered, while zeroed blocks push the last frames out
    // of the converters.
    enum class Phase
    {
        main,
        tail,
        done
    };
} // namespace

std::int64_t projectLengthSamples (PluginProcessor& processor)
{
    auto& engine = processor.getAudioEngine();
    // Counted at the engine's rate, the unit in which the render loop measures `lengthSamples`.
    return engine.getScheduler().lengthInSamples (engine.getSampleRate(), processor.getProjectBpm());
}

RenderOutcome renderProjectOffline (PluginProcessor& processor,
                                    const RenderRequest& request,
                                    std::atomic<float>* progress,
                                    const std::function<bool()>& cancel)
{
    const juce::ScopedNoDenormals noDenormals;
    auto& engine = processor.getAudioEngine();

    // `B` is the number of frames each block yields for the files, `M` the most the engine renders
    // at once, `R` its rate, `F` the files' rate and `L` the length at `R`.
    const auto B = request.blockSize;
    const auto M = engine.getMaximumBlockSize();
    const auto R = engine.getSampleRate();
    const auto F = request.outputRate;
    const auto L = request.lengthSamples;

    // An error does not return at once: the steps ahead are skipped while it is set, but the
    // wind-down still runs, and files already opened are discarded in one place below.
    juce::String error;
    // The rate test is a negated comparison, so that a NaN rate is refused as well.
    if (B < 1 || M < 1 || ! (R > 0.0))
        error = "Audio not ready";
    else if (L < 1)
        error = "Nothing to export";
    else if (! (F > 0.0) || (request.bitDepth != 16 && request.bitDepth != 24))
        error = "Bad export format";

    std::vector<std::unique_ptr<StemWriter>> writers;
    auto writeBehind = std::make_unique<WriteBehind>();
    auto addStemWriter = [&] (int group, int pad, const juce::File& file)
    {
        auto stem = std::make_unique<StemWriter>();
        stem->group = group;
        stem->pad = pad;
        if (auto opened = stem->writer.open (file, F, request.bitDepth); ! opened.ok)
        {
            error = opened.message;
            return;
        }
        stem->writeBehindSlot = writeBehind->add (stem->writer.getTemporaryFile());
        auto converter = std::make_unique<SampleRateConverter>();
        converter->setMode (processor.getOutputConverterMode());
        converter->prepare (R, F, 2, B);
        // The converter has to be prepared before its ratio is known. At a ratio of 1 it is
        // dropped, and the engine's samples go to the file unconverted.
        if (std::abs (converter->getRatio() - 1.0) > 1.0e-12)
        {
            stem->converter = std::move (converter);
            stem->converted.setSize (2, B);
            zero (stem->converted, B);
        }
        writers.push_back (std::move (stem));
    };

    if (error.isEmpty())
    {
        if (request.mode == 0)
        {
            addStemWriter (0, -1, request.file);
        }
        else
        {
            if (request.masterFile != juce::File())
                addStemWriter (0, -1, request.masterFile);
            for (const auto& target : request.stems)
            {
                if (error.isNotEmpty())
                    break;
                addStemWriter (target.pad < 0 ? target.group : 0, target.pad, target.file);
            }
            if (writers.empty() && error.isEmpty())
                error = "Nothing to export";
        }
    }

    // All converters are prepared with the same mode, rates and block size, so the first writer
    // speaks for all about conversion and latency.
    const auto converting = ! writers.empty() && writers.front()->converter != nullptr;
    const auto latency = converting ? writers.front()->converter->getLatencySamples() : 0;

    StemCapture stems;
    const auto stemMode = request.mode == 1;
    if (error.isEmpty() && stemMode)
    {
        auto withPads = false;
        for (const auto& target : request.stems)
            withPads = withPads || target.pad >= 0;
        stems.prepare (M, withPads);
        stems.routeMultiModePads (processor.getPadManager());
    }
    juce::AudioBuffer<float> mainBlock (2, juce::jmax (M, 1));
    juce::AudioBuffer<float> drainBlock (2, juce::jmax (M, 1));
    zero (mainBlock, mainBlock.getNumSamples());

    // The files are converted and written beside the render, in the order it hands the
    // blocks over. How much input each block renders follows the converters' pending input,
    // so they convert there only when a clock here can follow them sample for sample (every
    // converter shares one timing); otherwise they convert here, as the blocks come.
    HoldConverterClock clock;
    const auto convertBeside = converting && clock.follow (*writers.front()->converter);
    std::unique_ptr<ExportWriterThread> fileWriting;
    if (error.isEmpty())
    {
        std::vector<ExportWavWriter*> files;
        std::vector<SampleRateConverter*> converters;
        std::vector<int> behindSlots;
        // The three lists keep the order of `writers`, because the loop below names a file by its
        // index there. A null converter means that the thread gets samples ready to be written.
        for (auto& stem : writers)
        {
            files.push_back (&stem->writer);
            converters.push_back (convertBeside ? stem->converter.get() : nullptr);
            behindSlots.push_back (stem->writeBehindSlot);
        }
        // The write-behind amount is turned from bytes into stereo frames: 4194304 * 4 / 16 =
        // 1048576 frames of 4 bytes, or 699050 frames of 6 bytes at 24 bits. `bitDepth` was
        // checked above, so it is no zero divisor.
        fileWriting = std::make_unique<ExportWriterThread> (std::move (files), std::move (converters), std::move (behindSlots),
                                                            *writeBehind, writeBehindBytes * 4 / request.bitDepth,
                                                            juce::jmax (M, B), B);
    }

    // Silence must last 50 ms and the tail may last 10 s: 2400 and 480000 frames at 48000 Hz.
    const auto silenceRun = static_cast<std::int64_t> (std::llround (R * 0.05));
    const auto maxTail = static_cast<std::int64_t> (std::llround (R * 10.0));

    auto cancelled = false;
    auto writeFailed = false;
    // The files' length at the output rate, -1 until it is known.
    std::int64_t end = -1;
    std::uint64_t heldSamples = 0;

    {
        // Declared in a block of its own, so that the engine and the lock are handed back before
        // the files are finished and committed.
        const EngineWindDown windDown (processor, drainBlock);

        if (error.isEmpty())
        {
            auto& transport = engine.getInternalTransport();
            transport.playing.store (false);
            engine.useInternalTransport();
            drainVoices (engine, drainBlock);
            engine.stopAllVoices();
            // The render starts from rest, whatever played before it and however long the
            // drain took: its filters, compressors and strips count their samples from here,
            // so an export has the same bits at every block size.
            engine.resetDspState (false);
            if (stemMode)
                engine.setStemSink (&stems);
            transport.positionQuarterNotes.store (0.0);
            transport.playing.store (true);

            std::int64_t rendered = 0, tail = 0, silent = 0;
            auto phase = Phase::main;
            // What the output stage holds at its limit before the master fader does not
            // reach the files as such: the engine counts it.
            const auto heldBefore = engine.getMainOutputHeldSamples();

            // Expects `tail` to include the tested frames already. One loud sample sets the run
            // back to 0, and the quiet run itself stays in the file. With 96000 rendered and 4800
            // tail frames at 48000 Hz, a 44100 Hz file ends at 100800 * 44100 / 48000 = 92610
            // frames.
            auto testSilence = [&] (int first, int count)
            {
                if (peakOf (mainBlock, first, count) < silenceThreshold)
                    silent += count;
                else
                    silent = 0;
                if (silent >= silenceRun || tail >= maxTail)
                {
                    end = static_cast<std::int64_t> (std::floor (static_cast<double> (rendered + tail) * F / R));
                    phase = Phase::done;
                }
            };

            for (;;)
            {
                if ((cancel && cancel()) || processor.isExportCancelRequested())
                {
                    cancelled = true;
                    break;
                }

                auto n = B;
                // Asks for the input that `B` output frames need, less what the converter still
                // holds, plus 8 spare frames. For 512 frames from 48000 to 44100 Hz with 10
                // pending that is 558 - 10 + 8 = 556.
                if (converting)
                    n = static_cast<int> (std::ceil (B * R / F)) - (convertBeside ? clock.getPendingCount() : writers.front()->converter->getPendingCount()) + 8;
                // When the converter already holds what this block needs (short blocks), nothing
                // renders: a sample a block more would pile up in it until it had to drop some.
                n = juce::jlimit (converting ? 0 : 1, M, n);

                if (stemMode)
                    stems.beginBlock (n);
                zero (mainBlock, n);

                if (phase == Phase::main)
                {
                    const auto k = static_cast<int> (juce::jmin<std::int64_t> (L - rendered, n));
                    if (k >= 1)
                    {
                        auto head = view (mainBlock, 0, k);
                        engine.renderScratchBlock (head);
                        rendered += k;
                    }
                    // The length can end inside a block. With 100 frames left and `n` at 512, the
                    // head takes 100 frames, the transport stops, and in song mode the other 412
                    // are rendered as the start of the tail.
                    if (rendered >= L)
                    {
                        transport.playing.store (false);
                        if (request.songMode)
                        {
                            phase = Phase::tail;
                            if (k < n)
                            {
                                // Stem captures of this second part must land behind the first `k`
                                // frames, where the view starts; the offset is taken back right
                                // after.
                                stems.setBlockOffset (k);
                                auto rest = view (mainBlock, k, n - k);
                                engine.renderScratchBlock (rest);
                                stems.setBlockOffset (0);
                                tail += n - k;
                                testSilence (k, n - k);
                            }
                        }
                        else
                        {
                            end = converting ? static_cast<std::int64_t> (std::floor (static_cast<double> (rendered) * F / R)) : rendered;
                            phase = Phase::done;
                        }
                    }
                }
                else if (phase == Phase::tail && n > 0)
                {
                    auto block = view (mainBlock, 0, n);
                    engine.renderScratchBlock (block);
                    tail += n;
                    testSilence (0, n);
                }

                auto allDone = end >= 0;
                for (size_t file = 0; file < writers.size(); ++file)
                {
                    auto& stem = writers[file];
                    juce::AudioBuffer<float>* source = &mainBlock;
                    if (stem->pad >= 0)
                        source = &stems.pad (stem->pad);
                    else if (stem->group >= 1)
                        source = &stems.group (stem->group);

                    auto frames = converting ? n : B;
                    // Before the converter, which can round a flattened top under full scale.
                    stem->limitedSamples += countAtFullScale (*source, 0, frames);
                    if (stem->converter != nullptr && ! convertBeside)
                    {
                        stem->converter->process (*source, n, stem->converted, B, 3u);
                        source = &stem->converted;
                        frames = B;
                    }

                    // Drops the converter's latency from the start of the file. With a latency of
                    // 600 and blocks of 512 the skips are 512, 88 and then 0.
                    const auto skip = static_cast<int> (juce::jlimit<std::int64_t> (0, B, latency - stem->producedFrames));
                    stem->producedFrames += B;
                    auto count = static_cast<std::int64_t> (B - skip);
                    // With the end at 1000 and 900 frames written, 100 of the block's frames are
                    // taken. Until the end is known nothing is trimmed, and blocks go on after it
                    // because the latency leaves the files behind the render.
                    if (end >= 0)
                        count = juce::jmin (count, end - stem->writtenFrames);
                    count = juce::jmax<std::int64_t> (count, 0);
                    fileWriting->add (static_cast<int> (file), *source, frames, skip, static_cast<int> (count));
                    stem->writtenFrames += count;
                    allDone = allDone && stem->writtenFrames >= end;
                }
                // Advanced once a block, not once a file, since each converter takes the same `n`
                // frames in and gives `B` out.
                if (convertBeside)
                    clock.advance (n, B);
                fileWriting->send();
                writeFailed = fileWriting->hasFailed();

                if (progress != nullptr)
                {
                    auto value = 1.0f;
                    // The main part fills the first 95 % and the tail the rest: half the length
                    // gives 0.475, and 1 s of the 10 s tail gives 0.955.
                    if (phase == Phase::main)
                        value = static_cast<float> (0.95 * static_cast<double> (rendered) / static_cast<double> (L));
                    else if (phase == Phase::tail)
                        value = static_cast<float> (0.95 + 0.05 * static_cast<double> (juce::jmin (tail, maxTail)) / static_cast<double> (juce::jmax<std::int64_t> (maxTail, 1)));
                    progress->store (juce::jlimit (0.0f, 1.0f, value), std::memory_order_relaxed);
                }

                if (writeFailed || allDone)
                    break;
            }
            // Counted from after the first drain to before the closing one, so neither adds to it.
            heldSamples = engine.getMainOutputHeldSamples() - heldBefore;
        }
    }

    // The last blocks reach their files, and a flush still under way finishes, before the
    // files are committed or discarded.
    if (fileWriting != nullptr && ! fileWriting->finish())
        writeFailed = true;
    // The writing thread was given `*writeBehind`, so it goes first; both are gone before the
    // temporary files are committed or discarded.
    fileWriting.reset();
    writeBehind.reset();

    RenderOutcome outcome;
    auto discardAll = [&writers]
    {
        for (auto& stem : writers)
            stem->writer.discard();
    };

    // An error comes first, then a cancel, then a write failure, so a render that was cancelled
    // and also failed to write reports the cancel.
    if (error.isNotEmpty())
    {
        discardAll();
        outcome.message = error;
        return outcome;
    }
    if (cancelled)
    {
        discardAll();
        outcome.message = "Export cancelled";
        outcome.cancelled = true;
        outcome.notes = request.notes;
        return outcome;
    }
    if (writeFailed)
    {
        discardAll();
        outcome.message = "Could not write the export";
        return outcome;
    }

    for (size_t i = 0; i < writers.size(); ++i)
    {
        auto& stem = *writers[i];
        outcome.clippedSamples += stem.writer.getClippedSamples();
        // Samples held by the output stage belong to the main output and are not added to group or
        // pad files.
        outcome.limitedSamples += stem.limitedSamples + (stem.takesMainOutput() ? static_cast<std::int64_t> (heldSamples) : 0);
        // The export is kept whole or not at all: files committed before the failure are deleted,
        // those after it are discarded, and a fresh outcome drops the counts collected so far.
        if (auto committed = stem.writer.commit(); ! committed.ok)
        {
            for (const auto& file : outcome.files)
                file.deleteFile();
            for (size_t j = i + 1; j < writers.size(); ++j)
                writers[j]->writer.discard();
            RenderOutcome failed;
            failed.message = committed.message;
            return failed;
        }
        outcome.files.add (stem.writer.getTarget());
    }

    outcome.ok = true;
    outcome.notes = request.notes;
    outcome.lengthFrames = end;
    return outcome;
}
} // namespace tulo::project
