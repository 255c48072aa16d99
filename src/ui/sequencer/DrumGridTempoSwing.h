#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class DrumGridHitEdits;
struct DrumGridEditorServices;
struct DrumGridViewState;

/** The grid's tempo and swing: the rules for the value shown and the value set, the swing
    menu's items, and the two entry fields that open over the tempo and swing boxes (children
    of the view, hidden until a value is typed). Message thread only. */
class DrumGridTempoSwing
{
public:
    DrumGridTempoSwing (juce::Component& view, const DrumGridEditorServices& services, const DrumGridViewState& state, DrumGridHitEdits& edits);

    /** Clamped to 30..400 BPM; nothing while an external clock sets the tempo. Not undoable. */
    void setTempoFromUi (double bpm);
    double currentTempo() const;
    void openTempoEditor();
    void commitTempoEditor();

    /** The active segment's swing as one undo step; snapped to the machine's settings in
        SP-1200 mode. */
    void setSwingFromUi (double percent);
    double currentSwing() const;
    void openSwingEditor();
    void commitSwingEditor();
    juce::PopupMenu buildSwingMenu() const;
    void handleSwingMenuResult (int result);
    /** Hides both fields without applying what they hold. */
    void hideEditors();

    juce::TextEditor& getTempoEditor() noexcept { return tempoEditor; }
    juce::TextEditor& getSwingEditor() noexcept { return swingEditor; }

private:
    juce::Component& view;
    const DrumGridEditorServices& services;
    const DrumGridViewState& state;
    DrumGridHitEdits& edits;
    juce::TextEditor tempoEditor, swingEditor;

    void openEditor (juce::TextEditor& field, juce::Rectangle<int> box, const juce::String& text);
};
} // namespace tulo
