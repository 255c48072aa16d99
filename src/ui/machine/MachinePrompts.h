#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The machine view's questions and file choices, all asynchronous: the framework's alert
    windows and choosers in the product, a script in tests. The shell's own prompts can stand
    in for it. Message thread. */
class MachinePrompts
{
public:
    enum class Icon
    {
        question,
        info,
        warning
    };

    struct Box
    {
        Icon icon = Icon::info;
        juce::String title;
        juce::String message;
        juce::StringArray buttons; // in order; a box with none shows "OK"
    };

    struct Chooser
    {
        juce::String title;
        juce::File initialFile; // a folder or a proposed file
        juce::String patterns;
        int flags = 0; // juce::FileBrowserComponent flags
    };

    virtual ~MachinePrompts() = default;

    /** Calls `onAnswer` with the index of the chosen button. */
    virtual void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) = 0;
    /** Calls `onChosen` with the chosen file, or an empty file when cancelled. */
    virtual void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) = 0;

    /** The framework's alert windows and file choosers. */
    static std::unique_ptr<MachinePrompts> createFramework();
};
