#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The standalone window's menu bar. The framework closes an open menu on every ConfigureNotify
    its window gets (it takes one for a drag of the native title bar), and a window manager that
    raises a window on a click (openbox) sends one for the very click that opened the menu, which
    may be handled after the menu has opened: the menu shows for no time at all. A menu closed
    without a choice so soon after its press, the user having pressed nothing since and no other
    menu open, is opened again, once for each press. Message thread. */
class StandaloneMenuBar final : public juce::MenuBarComponent
{
public:
    explicit StandaloneMenuBar (juce::MenuBarModel* modelToUse);

    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void handleCommandMessage (int commandId) override;

    /** How soon after its press a menu closed without a choice counts as closed by the
        window manager's reply to the press rather than by the user. */
    static constexpr juce::uint32 reopenWithinMs = 250;

private:
    int itemAt (juce::Point<int> position) const;

    int pressedItem = -1;
    juce::uint32 pressedAt = 0;
    juce::Time pressedTime;
    bool pressedSince = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneMenuBar)
};
