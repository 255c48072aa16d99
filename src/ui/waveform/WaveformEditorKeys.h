#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tulo
{
/** The waveform editor's keys: which command a press asks for, and which of Space and the
    chop digits (the number row's 1..8 or the keypad's) are held, so a held key acts once.
    The editor performs the command; dialogs and questions take their keys before it asks.
    Message thread. */
class WaveformEditorKeys
{
public:
    enum class Command
    {
        none,
        close,
        stepLeft,
        stepRight,
        togglePlay,
        deleteRegion,
        auditionChop,
        undo,
        redo,
        copy,
        cut,
        toggleMove,
        paste,
        toggleSetLoop
    };

    struct Press
    {
        Command command = Command::none;
        /** The chop to audition (0..7) for `auditionChop`. */
        int chop = -1;
        /** True when a press that asks for nothing is still the editor's (a held Space). */
        bool consumed = false;
    };

    /** The command of the press; a held Space or chop digit asks for nothing again. */
    Press press (const juce::KeyPress& key);
    /** Forgets the keys that are no longer down. */
    void keysChanged();
    /** Forgets every held key, as when the editor loses the focus. */
    void releaseAll() noexcept;

private:
    Press chopPress (const juce::KeyPress& key);

    bool spaceHeld = false;
    std::array<bool, 8> chopKeyHeld {};
};
} // namespace tulo
