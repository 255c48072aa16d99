/*
 * Runs a processor's blocks in a loop on a second thread, taking the callback lock around each
 * processBlock, until the object is destroyed. A test builds it around a live processor, works on
 * that processor from its own thread, and uses the block counter to wait for audio progress. The
 * thread holds the processor by reference, so the processor must outlive this object.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tulo::test
{
/** The audio callback on a thread of its own, as a device drives it. */
struct AudioCallbackThread
{
    using BlockHook = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool)>;

    /** `hook` runs on the audio thread before (true) and after (false) every block. */
    explicit AudioCallbackThread (PluginProcessor& processor, BlockHook hook = {})
        : onBlock (std::move (hook)),
          thread ([this, &processor]
                  {
                      juce::AudioBuffer<float> buffer (2, 512);
                      juce::MidiBuffer midi;
                      while (! quit.load())
                      {
                          midi.clear();
                          if (onBlock)
                              onBlock (buffer, midi, true);
                          {
                              const juce::ScopedLock callback (processor.getCallbackLock());
                              processor.processBlock (buffer, midi);
                          }
                          if (onBlock)
                              onBlock (buffer, midi, false);
                          // Counted after the second hook, so a counted block has also finished
                          // its hook.
                          blocks.fetch_add (1);
                          std::this_thread::sleep_for (std::chrono::microseconds (500));
                      } })
    {
    }

    ~AudioCallbackThread()
    {
        quit.store (true);
        thread.join();
    }

    // A block already running when the counter is read counts too: with a count of 1 the wait can
    // end on a block that began before the call.
    void waitBlocks (int count)
    {
        const auto target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::yield();
    }

    const BlockHook onBlock;
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };
    // Must stay the last member: the thread starts as soon as it is constructed and reads onBlock,
    // quit and blocks, which are initialised in declaration order.
    std::thread thread;
};
} // namespace tulo::test
