#pragma once

#include "ui/dialogs/FileChoice.h"
#include "ui/machine/MachinePrompts.h"

#include <memory>

/** The product's prompts: the framework's asynchronous alert windows and the program's file
    choices, for the machine view and the standalone shell alike. Message thread. */
class FrameworkMachinePrompts final : public MachinePrompts
{
public:
    FrameworkMachinePrompts();
    ~FrameworkMachinePrompts() override;

    void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) override;
    void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override;

    /** The framework's alert result for a box of `buttons` buttons as a button index: it
        answers 1, 2, ... for the first buttons and 0 for the last one, which is also what a
        dismissed box answers. Anything else counts as the last button, so an unknown answer
        never reads as a first button's "Yes". */
    static int buttonIndexFor (int frameworkResult, int buttons);

private:
    tulo::FileChoice choice;

    JUCE_DECLARE_NON_COPYABLE (FrameworkMachinePrompts)
};
