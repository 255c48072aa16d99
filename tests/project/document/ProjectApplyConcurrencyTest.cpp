/*
 * Swaps the live project over and over while a second thread keeps calling processBlock, to see
 * that the two can overlap. Renderer owns that thread and counts the blocks it finishes; the test
 * body prepares the processor, starts the renderer and then replaces the project four times in
 * each of six rounds. The count must still be climbing at the end.
 */
#include "project/document/DocumentTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tulo::project
{
namespace
{
    using test::DocumentFixture;

    /** Renders the processor as a device does, on a thread of its own, with a note for the
        first pads every few blocks. */
    struct Renderer
    {
        explicit Renderer (PluginProcessor& p) : processor (p)
        {
            thread = std::thread ([this]
                                  {
                                      juce::AudioBuffer<float> buffer (2, 256);
                                      juce::MidiBuffer midi;
                                      midi.ensureSize (256);
                                      for (int block = 0; ! stopping.load(); ++block)
                                      {
                                          midi.clear();
                                          // A note every eighth block, cycling through four
                                          // pitches: block 0 plays 36, block 8 plays 37, block 24
                                          // plays 39 and block 32 is back at 36.
                                          if (block % 8 == 0)
                                              midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block / 8) % 4, 1.0f), 0);
                                          processor.processBlock (buffer, midi);
                                          rendered.fetch_add (1);
                                          std::this_thread::sleep_for (std::chrono::microseconds (500));
                                      } });
        }

        ~Renderer()
        {
            // The flag has to be set before the join, or the loop would not end. The join
            // completes the last processBlock call while the fixture's processor still exists,
            // since the fixture outlives this object.
            stopping.store (true);
            thread.join();
        }

        PluginProcessor& processor;
        std::atomic<bool> stopping { false };
        std::atomic<int> rendered { 0 };
        std::thread thread;
    };
} // namespace

// Every way a project replaces the live one runs while the audio thread renders: opening a
// file, restoring a checkpoint, starting a new project and opening a recovery copy.
TEST (ProjectApplyConcurrency, OpensRestoresAndNewProjectsWhileTheAudioThreadRenders)
{
    DocumentFixture f;
    // Jobs run inside the call, so both files are on disk before the first load.
    f.doc().setRunJobsInline (true);
    f.giveSample (0, "test:a", 0.5f, 4000);
    f.giveSample (1, "test:b", 0.3f, 3000, 2);
    const auto file = f.root.getChildFile ("race.tulo");
    ASSERT_TRUE (f.doc().saveTo (file).ok);
    const auto copy = f.root.getChildFile ("race copy.tulo");
    ASSERT_TRUE (f.doc().saveCopyAs (copy).ok);

    f.p().prepareToPlay (48000.0, 256);
    Renderer audio (f.p());

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);
        EXPECT_TRUE (f.doc().load (file).ok);
        test::pumpFor (5);

        // Runs from 0.2 to 0.7 over the rounds, so it differs each time from the 0.9 set after the
        // checkpoint and the restore has something to undo.
        f.pad (0).setVolume (0.2f + 0.1f * (float) round);
        const auto id = f.p().captureCheckpoint ("Before");
        ASSERT_TRUE (id.has_value());
        f.pad (0).setVolume (0.9f);
        EXPECT_TRUE (f.doc().restoreCheckpoint (*id).ok);
        test::pumpFor (5);

        EXPECT_TRUE (f.doc().newProject (false).ok);
        test::pumpFor (5);

        EXPECT_TRUE (f.doc().loadRecoveredFile (copy, file).ok);
        test::pumpFor (5);
    }

    const auto before = audio.rendered.load();
    test::pumpFor (50);
    EXPECT_GT (audio.rendered.load(), before) << "the audio thread rendered throughout";
}
} // namespace tulo::project
