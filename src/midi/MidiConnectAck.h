#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The MIDI devices for which the user asked not to be offered a mapping again, kept in
    "midi-connect-ack.json" (a JSON array of names). Names compare exactly. Message thread
    only. */
class MidiConnectAck
{
public:
    static constexpr const char* fileName = "midi-connect-ack.json";
    static constexpr int saveAttempts = 5;
    static constexpr int saveRetryMs = 100;

    /** The folder is the one that holds the machine settings file; loads at once. */
    explicit MidiConnectAck (juce::File folder);

    void load();
    bool save();
    /** Appends and saves; a name the file cannot take is dropped again. */
    void acknowledge (const juce::String& name);
    bool isAcknowledged (const juce::String& name) const;

    const juce::StringArray& getNames() const noexcept { return names; }
    juce::File getFile() const { return folder.getChildFile (fileName); }

private:
    juce::File folder;
    juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE (MidiConnectAck)
};
} // namespace tulo
