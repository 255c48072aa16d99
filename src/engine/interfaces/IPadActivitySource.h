#pragma once

namespace tulo
{
/** The per-pad counters the face reads to light its pads; 0 for a pad outside 0..31.
    Any thread, without locks. */
class IPadActivitySource
{
public:
    virtual ~IPadActivitySource() = default;

    /** Hits from the face, MIDI and the sequencer. */
    virtual int padStartCount (int pad) const = 0;

    /** Hits played on the face or by MIDI. */
    virtual int padHitCount (int pad) const = 0;

    /** Not 0 while a player or the sequencer holds the pad. */
    virtual int padHoldLevel (int pad) const = 0;

    /** The mute switch the engine plays by; false for a pad outside 0..31. */
    virtual bool isPadMuted (int) const noexcept { return false; }
};
} // namespace tulo
