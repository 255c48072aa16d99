#pragma once

#include "engine/DeferredReleaseList.h"
#include "engine/TransportState.h"
#include "engine/instrument/IHostedInstrument.h"
#include "engine/transport/TransportPlayFlag.h"
#include "state/MachineCounts.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

namespace tulo
{
/** The hosted instruments of the 32 pads. On the message thread it creates, reuses and
    retires them from each pad's `padInstrument` node; on the audio thread it turns pad hits
    into notes, tracks which notes each pad holds, ends notes after a number of samples, and
    silences pads when their channel is choked.

    A removed instrument is first withdrawn from the audio thread, then retired through a
    render-stamped deferred release list and destroyed on the message thread by the engine's
    housekeeping; the audio thread never destroys one.

    Methods run on the message thread unless they say "audio thread". */
class PadInstrumentHost
{
public:
    using Factory = std::function<std::unique_ptr<IHostedInstrument>()>;
    using StatusListener = std::function<void (int pad, bool loading, bool failed, const juce::String& status)>;

    static constexpr int numPads = tulo::numPads;
    static constexpr int maxScheduledOffs = 64;
    static constexpr int flushBlockSize = 64;
    static constexpr int withdrawWaitMs = 250;
    static constexpr int defaultRootNote = 60;

    PadInstrumentHost();
    ~PadInstrumentHost();

    /** Makes the instruments; without one (no hosting layer) no pad gets an instrument. */
    void setInstrumentFactory (Factory newFactory) { factory = std::move (newFactory); }
    void setStatusListener (StatusListener newListener) { statusListener = std::move (newListener); }

    /** Where instruments find and create their plug-ins; handed to present and later ones. */
    void setHostingContext (const HostingContext& context);
    void setRenderCounters (const RenderCounters* counters);

    //==============================================================================
    /** Creates, reuses or removes the pad's instrument from its `padInstrument` node; an
        invalid or other node removes it. Pads outside 0..31 are ignored. */
    void rebuildPad (int pad, const juce::ValueTree& padInstrumentTree);

    /** Withdraws the pad's instrument from the audio thread and retires it. Its note-offs are
        flushed with one short render here only once the audio thread has provably let go of
        it (at most 250 ms of waiting); otherwise that render is skipped, because the audio
        thread may still be inside one. */
    void removeInstrument (int pad);

    /** Stores the rate and block for new instruments, prepares every present one and clears
        all note state. While the engine is stopped. */
    void prepare (double sampleRate, int blockSize);

    /** Resets every instrument (level −120 dB) and all note state; retired instruments are
        made due at once (`keepRetired`) or destroyed now. While the engine is stopped. */
    void reset (bool keepRetired);

    int countRetired (juce::int64 now) const { return retired.countExpired (now); }
    int collectRetired (juce::int64 now) { return retired.collect (now); }
    int numRetired() const { return retired.size(); }

    bool hasOwnedInstrument (int pad) const noexcept;
    /** The pad's instrument as the message thread holds it (loading or ready), else null. */
    IHostedInstrument* ownedInstrument (int pad) const noexcept;
    int getRootNote (int pad) const noexcept;

    //==============================================================================
    /** Audio thread: the pad's instrument while it may be used, else null. */
    IHostedInstrument* liveInstrument (int pad) const noexcept;

    /** Audio thread: the pad hosts an instrument (loading or ready). */
    bool hasInstrument (int pad) const noexcept { return liveInstrument (pad) != nullptr; }

    /** Audio thread, start of each span: clears the note state of pads whose instrument was
        removed since. */
    void applyChangedPads() noexcept;

    /** Audio thread: strikes a note (0..127, velocity 1..127). A note already held is ended
        first; a loading instrument hears the note but it is not tracked. A positive length
        ends it after that many samples; when all 64 timers are in use it ends at once. */
    void noteOn (int pad, int note, int velocity, int durationSamples, bool remember) noexcept;

    /** Audio thread: ends one strike of a held note; the note stays held until every strike
        has been ended. */
    void noteOff (int pad, int note) noexcept;
    void noteOffLast (int pad) noexcept;

    /** Audio thread: counts the timed note-offs down by a span; each due one fires. */
    void countDownScheduledOffs (int samples) noexcept;

    /** Audio thread: an all-notes-off for the pad's instrument and a cleared note state. */
    void silencePad (int pad) noexcept;

    /** Audio thread: forgets the pad's notes without sending anything. */
    void dropHeldNotes (int pad) noexcept;

    /** Audio thread: silences every active pad other than `sparePad` on the channel. */
    void chokeChannel (int channel, int sparePad) noexcept;
    void silenceActive() noexcept;

    /** Audio thread: every ready instrument ends all its notes at once. */
    void releaseAllNotes() noexcept;

    /** Audio thread: resets every live instrument and all note state. */
    void resetLive() noexcept;

    /** Any thread: holds a note, or sounds above −90 dB. */
    bool isPadActive (int pad) const noexcept;

    /** Audio thread: (channel 0..255) × 256 + (mix group 0..255), written by the engine every
        block for pads with an instrument. */
    void setPadRouting (int pad, int word) noexcept;
    int getPadRouting (int pad) const noexcept;
    int getPadChannel (int pad) const noexcept { return getPadRouting (pad) >> 8; }
    int getPadMixGroup (int pad) const noexcept { return getPadRouting (pad) & 0xff; }

    int getLastNote (int pad) const noexcept;
    int heldNoteCount (int pad) const noexcept;
    bool isNoteHeld (int pad, int note) const noexcept;

    /** Any thread: the transport every instrument's play head reports. */
    void setTransportInfo (const ChainTransport& transport) noexcept;

private:
    struct ScheduledOff
    {
        int pad = -1;
        int note = 0;
        int samplesLeft = 0;
    };

    void clearNoteState (int pad) noexcept;
    void attachStatus (int pad, IHostedInstrument& instrument);
    ChainTransport currentTransport() const noexcept;

    std::array<std::unique_ptr<IHostedInstrument>, numPads> owned;
    std::array<std::atomic<IHostedInstrument*>, numPads> live {};
    DeferredReleaseList<IHostedInstrument> retired;
    const RenderCounters* renderCounters = nullptr;

    std::atomic<double> transportBpm { 120.0 };
    std::atomic<double> transportPosition { 0.0 };
    TransportPlayFlag transportPlaying; // stored last, read first
    StatusListener statusListener;
    Factory factory;
    HostingContext hostingContext;
    double rate = 44100.0;
    int blockSize = 0;

    std::array<std::bitset<128>, numPads> heldNotes {};
    std::array<std::atomic<int>, numPads> heldCount {}; // read from any thread
    std::array<std::array<std::uint8_t, 128>, numPads> holdDepth {};
    std::array<std::atomic<int>, numPads> lastNote {};
    std::array<ScheduledOff, maxScheduledOffs> scheduledOffs {};
    std::array<std::atomic<int>, numPads> padRouting {};
    std::array<std::atomic<int>, numPads> rootNote {};
    std::atomic<std::uint32_t> changedPads { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadInstrumentHost)
};
} // namespace tulo
