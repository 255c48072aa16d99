#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tulo
{
class ChooserKeyboard;

/** Every file and folder choice of the program: the desktop's own dialog where one is installed
    (zenity, kdialog), else the framework's dialog, which then opens holding the keyboard
    (ChooserKeyboard). It opens where ChooserStartFolder says and notes the folder chosen. An
    owner keeps one for its choices; a choice still open when its owner goes is closed and
    answers nothing. Message thread. */
class FileChoice
{
public:
    struct Request
    {
        juce::String title;
        juce::File initial; // a folder, or a proposed file
        juce::String patterns;
        int flags = 0; // juce::FileBrowserComponent flags
    };

    FileChoice();
    ~FileChoice();

    /** Opens the chooser; `onChosen` gets the chosen file, or an empty file when cancelled. It may
        be called from the previous choice's own completion. */
    void launch (const Request& request, std::function<void (const juce::File&)> onChosen);

    /** True from a launch until its completion has been called. */
    bool isOpen() const noexcept { return open; }

private:
    // A choice launched from the previous one's completion keeps that one until the next launch:
    // the framework is still inside it. The keyboard's watches go before the dialogs they watch.
    std::unique_ptr<juce::FileChooser> chooser, retired;
    std::unique_ptr<ChooserKeyboard> keyboard, retiredKeyboard;
    bool open = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FileChoice)
    JUCE_DECLARE_NON_COPYABLE (FileChoice)
};
} // namespace tulo
