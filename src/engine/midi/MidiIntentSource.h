#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tulo
{
/** One pad or instrument intent of a block, in sample order. A negative pad is a marker the
    engine ignores. */
struct MidiIntent
{
    std::int32_t sampleOffset = 0;
    std::int32_t pad = -1;
    float velocity = 0.0f; // 0..1
    bool noteOn = false;
    std::int32_t note = -1; // negative: a plain pad hit; 0..127: a note for the pad's instrument
};

/** The intents of one block; valid until the next `process`. */
struct MidiIntentList
{
    const MidiIntent* intents = nullptr;
    int count = 0;
    int dropped = 0; // intents of this block the source had no room for
};

/** The musical clock the engine hands the router before every block. */
struct MidiClockState
{
    double ppqPosition = 0.0; // at the block's first sample
    double bpm = 120.0;
    double sampleRate = 44100.0;
    std::int32_t ticksPerQuarter = 960;
};

/** Where the engine's MIDI comes from: the router, which merges the host's MIDI with the
    device inputs and routes it into pad intents. Both calls run on the audio thread, once
    per block, `setClock` first. */
class MidiIntentSource
{
public:
    virtual ~MidiIntentSource() = default;

    virtual MidiIntentList process (const juce::MidiBuffer& hostMidi, int numSamples) = 0;
    virtual void setClock (const MidiClockState& clock) = 0;
};
} // namespace tulo
