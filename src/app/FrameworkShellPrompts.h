#pragma once

#include "ShellPrompts.h"

#include <memory>

/** The product's prompts: the framework's asynchronous alert windows and native file
    choosers. */
class FrameworkShellPrompts final : public ShellPrompts
{
public:
    FrameworkShellPrompts();
    ~FrameworkShellPrompts() override;

    void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) override;
    void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override;

    /** The framework's alert result for a box of `buttons` buttons as a button index: it
        answers 1, 2, ... for the first buttons and 0 for the last one. */
    static int buttonIndexFor (int frameworkResult, int buttons);

private:
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::FileChooser> retired;

    JUCE_DECLARE_NON_COPYABLE (FrameworkShellPrompts)
};
