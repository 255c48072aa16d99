#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tulo
{
/* libsndfile keeps the reason an open failed in one slot for the whole process, read back by
   sf_strerror (nullptr): every open clears it before its first call to the stream, and a
   failed one writes it after its last. Opens run side by side; to read a refused file's
   reason, every other open has to be away from libsndfile's own code from the refused open's
   last call to its stream until the reason is read. The gate gives that: opens pass it as
   they start and end and at each call to their stream, and a holder keeps every other open
   at its next call (or before its start) for those few microseconds, never for a parse. Any
   loading thread; the audio thread never opens files. */
class SndfileOpenGate
{
public:
    static SndfileOpenGate& instance();

    /** Before an open: waits while a reason is being read. */
    void enter();

    /** After an open has returned. */
    void leave();

    /** At an open's call to its stream: waits there while another open holds the gate. */
    void pass();

    /** What an open sees of the others at one of its calls, for `wasAloneSince`. */
    struct Sighting
    {
        std::uint64_t entries = 0;
        bool alone = false;
    };
    Sighting sight() const noexcept;

    /** True when, since the open's call that gave `sighting`, no other open has been inside
        libsndfile: it was alone then and none has started. */
    bool wasAloneSince (const Sighting& sighting) const noexcept;

    /** From inside an open (between its enter and leave): keeps every other open out of
        libsndfile, waiting for those in flight to reach a call to their stream. Gives up
        after `patience` (so that an open deep in a long parse holds up no other for long),
        then lets them all go on and returns false. */
    bool tryHold (std::chrono::microseconds patience);

    /** Ends a hold that `tryHold` took. */
    void release();

private:
    SndfileOpenGate() = default;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::atomic<int> inFlight { 0 }; // opens between enter and leave
    int waiting = 0; // of them, those kept at a call to their stream
    bool held = false;
    std::atomic<bool> heldSoon { false }; // `held`, read without the lock at every call
    mutable std::atomic<std::uint64_t> entries { 0 }; // mutable: `wasAloneSince` reads it by a read-modify-write
};
} // namespace tulo
