#pragma once

#include "edit/IPadInstrumentApplier.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tulo
{
class AudioEngine;
class EditHistory;
class IPadManager;

/** The one place that changes a pad's `padInstrument` child: sets and clears instruments as
    undoable steps, rebuilds the engine's instruments from the tree after a load, and writes
    the live instruments' states into the tree before a save. A pad holds either a sample or
    an instrument. Message thread only. */
class InstrumentController : public IPadInstrumentApplier
{
public:
    static constexpr int defaultRootNote = 60;

    /** Rebuilds every pad's instrument in the engine from the tree. */
    InstrumentController (IPadManager& padManager, AudioEngine& engine, EditHistory& history);

    void applyInstrumentState (int pad, const juce::ValueTree& instrument) override;

    /** The undoable "Set Instrument " + name: false for a pad outside 0..31, a description
        that is no instrument, or a pad that holds or is loading a sample. An empty pad
        switches to gate. */
    bool setInstrument (int pad, const juce::PluginDescription& description);

    /** The undoable "Clear Instrument"; false when the pad has none. */
    bool clearInstrument (int pad);

    /** Sets the plug-in the list knows by the identifier; false for an empty or unknown
        identifier and for a pad that already hosts an instrument. */
    bool assignInstrumentById (const juce::KnownPluginList& list, int pad, const juce::String& identifier);

    bool hasInstrumentState (int pad) const;

    /** Every pad's instrument rebuilt from its `padInstrument` child (after a load). */
    void applyAllToEngine();

    /** Writes each live instrument's state (or the bytes kept from its last restore) into
        its pad's `opaqueState`, base64; pads without state are left as they are. */
    void captureInstrumentStates();

    static juce::String labelFor (const juce::PluginDescription& description);

    /** True for a plug-in that makes sound of its own (an instrument or a generator), which
        goes on a pad and never into an effect slot. */
    static bool isInstrument (const juce::PluginDescription& description);

private:
    juce::ValueTree padNode (int pad) const;

    IPadManager& padManager;
    AudioEngine& engine;
    EditHistory& history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentController)
};
} // namespace tulo
