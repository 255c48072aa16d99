#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The questions and file choices of the standalone program's shell, all asynchronous: the
    product shows the framework's alert windows and native choosers, tests answer from a
    script. Message thread. */
class ShellPrompts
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

    virtual ~ShellPrompts() = default;

    /** Calls `onAnswer` with the index of the chosen button; a dismissed box answers the
        last button. */
    virtual void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) = 0;
    /** Calls `onChosen` with the chosen file, or an empty file when the chooser was cancelled. */
    virtual void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) = 0;
};
