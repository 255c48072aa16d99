#pragma once

#include "ui/face/OneShotTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class LibraryContextMenus;
class LibraryPrompts;

/** Pointer input on the library list: a right press or a 500 ms hold opens the row's menu, a
    click opens or closes a group row (press and release on the same row), a click in the
    Collections header's add zone asks for a new collection, and a move of more than 8 px
    makes the press a drag. Watches the list and everything inside it. Message thread. */
class LibraryListPointer : private juce::MouseListener
{
public:
    static constexpr int longPressMilliseconds = 500;
    static constexpr int dragThreshold = 8;
    static constexpr int addZoneWidth = 44;

    LibraryListPointer (juce::ListBox& list, library::LibraryBrowserViewModel& viewModel, LibraryContextMenus& menus, LibraryPrompts& prompts);
    ~LibraryListPointer() override;

    /** The row under a point in the list box's coordinates; -1 when none. */
    int rowAtListPoint (juce::Point<int> position) const;
    void handleListMouseUp (const juce::MouseEvent&);

    /** The current press opened a menu by its hold, or became a drag: it is no click. */
    bool pressWasTaken() const noexcept { return longPressFired || dragHappened; }
    const juce::Timer& getLongPressTimer() const noexcept { return longPressTimer; }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void onLongPress();

    juce::ListBox& list;
    library::LibraryBrowserViewModel& viewModel;
    LibraryContextMenus& menus;
    LibraryPrompts& prompts;
    ui::OneShotTimer longPressTimer { [this]
                                      { onLongPress(); } };
    int pressedRow = -1;
    juce::Point<int> pressPosition;
    bool longPressFired = false;
    bool dragHappened = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryListPointer)
};
} // namespace tulo
