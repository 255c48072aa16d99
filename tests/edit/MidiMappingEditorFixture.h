#pragma once

#include "edit/EditHistory.h"
#include "edit/MidiMappingEditor.h"
#include "midi/MidiLearnController.h"
#include "midi/MidiMappingTestSupport.h"

namespace tulo::test
{
/** The mapping parts as the processor joins them: the editor saves the device on a changed
    port (never the host's port 0) through its change hook. */
struct EditorSession : MappingSession
{
    explicit EditorSession (const juce::File& folder) : MappingSession (folder)
    {
        editor.onMappingChanged = [this] (int port)
        {
            ++changes;
            if (port == 0)
                return;
            for (const auto& entry : entries)
                if (entry.slot == port && entry.name.isNotEmpty())
                {
                    store.saveForDevice (entry.name, port);
                    return;
                }
        };
    }

    /** One controller message into MIDI learn, as the binding engine hands it over. */
    void learnMessage (int port, MessageClass cls, int number, int channel = 1)
    {
        LearnMessage m;
        m.port = port;
        m.messageClass = static_cast<std::uint8_t> (cls);
        m.channel = channel;
        m.number = number;
        m.isNoteOn = cls == MessageClass::note;
        m.value = cls == MessageClass::controlChange ? 64 : -1;
        learn.handleLearnMessage (m);
    }

    juce::StringArray undoNames() const { return history.getUndoManager().getUndoDescriptions(); }
    bool canUndo() const { return history.getUndoManager().canUndo(); }

    EditHistory history;
    MidiLearnController learn { router, registry };
    MidiMappingEditor editor { history, router, store, registry, learn };
    int changes = 0;
};
} // namespace tulo::test
