#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
/** Gives the framework's own file dialog the keyboard where a user types at once: a save
    dialog's name field, with the name's stem selected so that typing replaces it and keeps the
    extension; an open dialog's file list. Left to itself the dialog gives the keyboard to
    whichever of its parts comes first, and until its window holds the X focus (a window manager
    maps it a moment later) the keys typed reach the dialog itself, which drops them: those go
    to the part chosen here. Escape cancels it, wherever in it the keyboard is. When the dialog closes, the keyboard goes back to where it was, or
    to that component's window; the dialog's own window would leave it nowhere. A name typed
    before the folder is listed stays: the listing would select the file the dialog opened with
    and write its name over the field. Message thread. */
class ChooserKeyboard final : private juce::KeyListener
{
public:
    /** For the framework's dialog that a chooser's launch has just made modal; none when the
        launch opened the desktop's own dialog (or nothing). */
    static std::unique_ptr<ChooserKeyboard> forLaunchedDialog (juce::Component* modalBeforeLaunch, juce::Component* focusedBeforeLaunch);

    ChooserKeyboard (juce::FileChooserDialogBox& dialog, juce::Component* focusedBefore);
    ~ChooserKeyboard() override;

    /** The part that holds the keyboard: the name field or the file list. */
    juce::Component* getKeyboardPart() const noexcept { return part.getComponent(); }

    /** The dialog has closed: the keyboard goes back, unless it has gone to another window. */
    void giveKeyboardBack();

    /** The characters of a file name that typing replaces: all but its extension. */
    static juce::Range<int> stemOf (const juce::String& fileName);

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;
    /** Escape while the dialog is open closes it as its Cancel does. */
    bool cancelOnEscape (const juce::KeyPress& key);
    /** The dialog still open, and the keyboard not yet inside it. */
    bool keysMissTheDialog() const;

    juce::Component::SafePointer<juce::FileChooserDialogBox> dialog;
    juce::Component::SafePointer<juce::Component> part;
    // Where the keyboard was when the dialog opened, and that component's window.
    juce::Component::SafePointer<juce::Component> formerHolder, formerWindow;

    JUCE_DECLARE_NON_COPYABLE (ChooserKeyboard)
};
} // namespace tulo
