/*
 * Runs 1,200 random sample operations on the test thread while a second thread renders blocks
 * without pause. The test keeps its own record of the sample id each pad should end with and
 * compares it once the jobs have settled. Message pumping, collection and rate changes are mixed
 * in at fixed intervals. The render thread reports through atomics whether its output stayed
 * finite and whether the file-sampling feed moved.
 */
#include "BlockRenderSupport.h"
#include "engine/HighResolutionClock.h"
#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The render thread: whole blocks of machine output, the file-sampling feed among them;
    counts the blocks in which the feed moved through a source. */
class RenderThread
{
public:
    explicit RenderThread (AudioEngine& e) : engine (e) { start(); }
    ~RenderThread() { stop(); }

    void start()
    {
        // Set before the thread exists, since run() would otherwise see false and end at once.
        running = true;
        thread = std::thread ([this]
                              { run(); });
    }

    // May be called twice, as the test and then the destructor do: the second call finds nothing
    // to join.
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    // Goes false at the first block with a non-finite sample and is not set back, so one bad block
    // in the whole run is enough to fail the test.
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> feedReads { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
        juce::MidiBuffer midi;
        auto& position = engine.fileSamplingReadPosition();
        while (running.load())
        {
            // The position is read on both sides of one block; a difference counts only while a
            // source is playing, so a reset of the position without a source is not taken for
            // reading.
            const auto before = position.load (std::memory_order_relaxed);
            engine.renderBlock (block, midi);
            if (! allFinite (block))
                finite = false;
            if (engine.getFileSamplingPlaying() != nullptr && position.load (std::memory_order_relaxed) != before)
                ++feedReads;
            ++blocks;
        }
    }

    AudioEngine& engine;
    std::atomic<bool> running { false };
    std::thread thread;
};
} // namespace

TEST (AudioEngineSampleJobsConcurrency, LoadsClearsResamplesCommitsAndFileSamplingWhileThePadsPlay)
{
    BlockRenderFixture f;
    MediaFolder media;
    std::vector<juce::File> good;
    for (int i = 0; i < 3; ++i)
    {
        good.push_back (media.file ("tone" + juce::String (i) + ".wav"));
        // The files differ in length and pitch: 4,410, 6,410 and 8,410 frames at 200, 350 and 500
        // Hz.
        ASSERT_TRUE (writeAudioFile (good.back(), makeSineBuffer (2, 4410 + i * 2000, 44100.0, 200.0 + i * 150.0, 0.4f), 44100.0));
    }
    const auto corrupt = media.file ("corrupt.wav");
    corrupt.replaceWithText ("RIFF, then nothing");
    constexpr int pads = 8;
    for (int pad = 0; pad < pads; ++pad)
        f.load (pad, toneBuffer (300.0 + pad * 40.0, 0.2));
    f.engine.beginFileSamplingRun (0);
    f.engine.armSampling();

    // The id each pad must hold at the end, updated beside the operations that change it.
    std::array<juce::String, pads> expected {};
    for (int pad = 0; pad < pads; ++pad)
        expected[(size_t) pad] = f.pad (pad).getSampleId();

    RenderThread render (f.engine);
    // A fixed seed repeats the order of operations from run to run; how they fall against the
    // render thread still varies.
    juce::Random random (1234);
    // Starts and answers are counted apart, because a start that is overtaken or cancelled must
    // still be answered.
    int fileStarts = 0;
    int fileAnswers = 0;
    bool fast = false;

    for (int op = 0; op < 1200; ++op)
    {
        const auto pad = random.nextInt (pads);
        const auto file = good[(size_t) random.nextInt ((int) good.size())];
        // Ten equal chances: two for a good load, one each for cases 2 to 6, and the remaining
        // three for a trigger, so the pads keep sounding.
        switch (random.nextInt (10))
        {
            case 0:
            case 1:
                f.engine.assignSampleToPadAsync (pad, file, [] (LoadResult) {});
                expected[(size_t) pad] = file.getFullPathName();
                break;
            case 2:
                expected[(size_t) pad] = f.pad (pad).getSampleId(); // a failure puts this back
                f.engine.assignSampleToPadAsync (pad, juce::URL (corrupt), [] (LoadResult) {});
                break;
            case 3:
                f.engine.clearPadSample (pad);
                expected[(size_t) pad] = {};
                break;
            case 4:
                // The rendered result is dropped in the callback, so the pad's expected id stays
                // as it is.
                f.engine.resamplePadWithDefaults (pad, [] (int, AudioEngine::ResampleRender) {});
                break;
            case 5:
            {
                f.engine.cutPadForCommit (pad);
                const auto level = 0.1f + 0.4f * random.nextFloat();
                // The commit takes a key and no pad number. The key is one of the three shared
                // file paths, so it meets loads of the same file, and the expected ids do not
                // change.
                f.engine.commitSampleToPad (file.getFullPathName(), std::make_unique<juce::AudioBuffer<float>> (toneBuffer (250.0, 0.1, level)), engineTestRate);
                break;
            }
            case 6:
                ++fileStarts;
                f.engine.startFileSamplingFromFileAsync (
                    file, [&] (bool, juce::String)
                    { ++fileAnswers; },
                    0.25 + random.nextDouble() * 3.75);
                // About one start in eight also flips the run, ending an active one or beginning a
                // new one, so starts meet both states.
                if (random.nextInt (8) == 0)
                {
                    if (f.engine.isFileSamplingActive())
                        f.engine.endFileSampling();
                    else
                        f.engine.beginFileSamplingRun (pad);
                    f.engine.armSampling();
                }
                break;
            default:
                f.engine.triggerPad (pad, 1.0f);
                break;
        }

        if (op % 300 == 299)
        {
            // A rate change: the device stops, the engine is prepared again, the cache follows.
            render.stop();
            // Happens after operations 299, 599, 899 and 1,199. Four flips leave fast at false, so
            // the machine ends at engineTestRate again.
            fast = ! fast;
            f.engine.prepare (fast ? 32000.0 : engineTestRate, EngineFixture::blockSize);
            render.start();
        }
        if (op % 4 == 0)
            pumpFor (1);
        // Uses the real time, so the grace period holds here and objects are freed only as they
        // truly come due under the running render.
        if (op % 50 == 0)
            f.engine.collectRetired (util::highResolutionTicks());
    }

    // The last start, armed, is nobody's to cancel: its source must reach the feed.
    bool installed = false;
    f.engine.beginFileSamplingRun (0);
    f.engine.armSampling();
    ++fileStarts;
    f.engine.startFileSamplingFromFileAsync (good[0], [&] (bool ok, juce::String)
                                             {
                                                 ++fileAnswers;
                                                 installed = ok; });

    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // Both conditions are needed: no pad may still be marked as
                                // loading, and the answers must have caught up with the starts.
                                for (int pad = 0; pad < pads; ++pad)
                                    if (static_cast<bool> (f.pad (pad).getTree().getProperty (ids::loading, false)))
                                        return false;
                                return fileAnswers == fileStarts; },
                            60000));
    ASSERT_TRUE (installed);
    // Taken after the source was installed, so a rise can only come from blocks rendered since
    // then. The callback alone does not show that the render thread reads the source.
    const auto readsBefore = render.feedReads.load();
    EXPECT_TRUE (pumpUntil ([&]
                            { return render.feedReads.load() > readsBefore; },
                            10000));
    pumpFor (300);
    render.stop();

    for (int pad = 0; pad < pads; ++pad)
        EXPECT_EQ (f.pad (pad).getSampleId(), expected[(size_t) pad]) << "pad " << pad;
    EXPECT_TRUE (render.finite.load());
    EXPECT_GT (render.blocks.load(), 10);
    EXPECT_EQ (fileAnswers, fileStarts);
}
