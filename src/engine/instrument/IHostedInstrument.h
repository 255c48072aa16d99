#pragma once

#include "effects/HostingContext.h"
#include "engine/TransportState.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace juce
{
class AudioPluginInstance;
}

namespace tulo
{
/** Which plug-in an instrument hosts, as a pad's `hostedPlugin` node describes it. */
struct InstrumentIdentity
{
    int pluginUid = 0;
    juce::String pluginName;
    juce::String pluginManufacturer;
    juce::String pluginFormat;
    juce::String pluginFileOrId;

    bool operator== (const InstrumentIdentity&) const = default;
};

/** The face of a hosted instrument plug-in that the pad instrument host sees; the hosting
    layer implements it. An instrument loads asynchronously and is "ready" once its plug-in
    instance is published; only a ready instrument renders.

    The message thread creates, loads, prepares and destroys it; `render`, the note calls and
    `releaseAllNotes` run on the audio thread (the host may also render on the message thread
    once the audio thread has provably let go of it); `requestPanic` on either. */
class IHostedInstrument
{
public:
    using StatusCallback = std::function<void (bool loading, bool failed, const juce::String& status)>;

    virtual ~IHostedInstrument() = default;

    /** Reads the pad's `padInstrument` node, restores its stored state and, when nothing is
        loaded or loading, starts loading the described plug-in. */
    virtual void loadFromState (const juce::ValueTree& padInstrumentNode) = 0;

    virtual void prepare (double sampleRate, int blockSize) = 0;

    /** Where the instrument finds and creates its plug-in; set before it loads. */
    virtual void setHostingContext (const HostingContext&) {}

    /** A plug-in instance is published. Any thread. */
    virtual bool isReady() const = 0;

    virtual int latencySamples() const = 0;

    /** Replaces the first n samples of `out` with the instrument's output, after its queued
        MIDI (a pending all-notes-off first). */
    virtual void render (juce::AudioBuffer<float>& out, int numSamples) = 0;

    /** Queue a note for the next render (note clamped 0..127, velocity 1..127). */
    virtual void sendNoteOn (int note, int velocity) = 0;
    virtual void sendNoteOff (int note) = 0;

    /** Flags an all-notes-off for the next render; false when no instance is published. */
    virtual bool requestPanic() = 0;

    /** Ends every note at once (a pending panic resets the plug-in) and asks the next render
        for a soft release. */
    virtual void releaseAllNotes() = 0;

    /** Resets the plug-in and sets the level to −120 dB. */
    virtual void reset() = 0;

    /** The output level of the last rendered block, in dB. Any thread. */
    virtual float outputLevelDb() const = 0;

    /** The plug-in it was loaded for, as read from the node. */
    virtual InstrumentIdentity identity() const = 0;

    virtual void setStatusCallback (StatusCallback callback) = 0;

    /** The transport the plug-in's play head reports. Any thread. */
    virtual void setTransportInfo (const ChainTransport& transport) = 0;

    /** The live plug-in instance, null while none is loaded; its state is what a save
        keeps. */
    virtual juce::AudioPluginInstance* pluginInstance() const { return nullptr; }

    /** The state bytes of the last restore, kept so that a save without a live instance
        (the plug-in failed to load, or is still loading) does not lose them. */
    virtual juce::MemoryBlock keptState() const { return {}; }
};
} // namespace tulo
