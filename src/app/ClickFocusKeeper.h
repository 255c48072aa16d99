#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the keyboard with the text field a click gave it to. When another program's window had
    the keyboard, the click's own focus request reaches our window before the server's FocusIn
    does, and on that FocusIn the framework's window hands the keyboard back to the component that
    had it when the window last lost it, over the field the click chose: the keys typed next would
    play the face. This undoes that hand-back. The components whose focus callbacks cover the
    field (the editor, the window around it) report each change through focusMoved. Message
    thread. */
class ClickFocusKeeper final : private juce::MouseListener, private juce::KeyListener
{
public:
    /** How long after the click the window's hand-back is undone: the FocusIn follows the click
        within a few milliseconds, a busy message thread may take longer. */
    static constexpr juce::uint32 handBackWindowMs = 1000;

    /** Watches the clicks on the area and its children. */
    explicit ClickFocusKeeper (juce::Component& area);
    ~ClickFocusKeeper() override;

    /** A component's focus changed: when it took the keyboard from the clicked field without
        being chosen by the user (a direct change, soon after the click), the field gets it back. */
    void focusMoved (juce::Component::FocusChangeType cause);

    /** The field a click chose and that keeps the keyboard for now; null when none. */
    juce::Component* getChosenField() const { return chosen.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent& event) override;
    /** Enter, Tab and Escape typed into the field may move the keyboard on purpose: from then
        on the field is left to itself. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool isEditableField (const juce::Component* component) const;
    void choose (juce::Component* field);

    juce::Component& area;
    juce::Component::SafePointer<juce::Component> chosen;
    juce::uint32 chosenAt = 0;
    bool reclaiming = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickFocusKeeper)
};
