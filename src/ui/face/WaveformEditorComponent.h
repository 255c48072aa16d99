#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class EditHistory;
class ToastComponent;

/** The waveform editor view, which covers the face while it is open. Its undo and redo run the
    project's edit history and say which step they took. Message thread. */
class WaveformEditorComponent : public juce::Component
{
public:
    WaveformEditorComponent (EditHistory& history, ToastComponent& notice);
    ~WaveformEditorComponent() override;

    /** Undoes the last step and shows "Undo " with its name; nothing when there is none. */
    void performUndo();
    /** Redoes the next step and shows "Redo " with its name; nothing when there is none. */
    void performRedo();

private:
    EditHistory& history;
    ToastComponent& notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformEditorComponent)
};
} // namespace tulo
