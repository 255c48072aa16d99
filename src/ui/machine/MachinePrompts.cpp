/*
 * Implements the prompt interface with JUCE's asynchronous alert windows and file chooser. Both
 * calls return at once and the answer arrives later through the callback, with JUCE's button
 * result first turned into an index into the box's button list.
 */
#include "ui/machine/MachinePrompts.h"

#include "ui/machine/FrameworkMachinePrompts.h"

FrameworkMachinePrompts::FrameworkMachinePrompts() = default;
FrameworkMachinePrompts::~FrameworkMachinePrompts() = default;

// JUCE numbers the buttons from 1 but reports the last of several as 0. With three buttons the
// results 1, 2 and 0 become 0, 1 and 2; a value out of range also counts as the last button.
int FrameworkMachinePrompts::buttonIndexFor (int frameworkResult, int buttons)
{
    if (buttons <= 1)
        return 0;
    if (frameworkResult <= 0 || frameworkResult >= buttons)
        return buttons - 1;
    return frameworkResult - 1;
}

void FrameworkMachinePrompts::showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer)
{
    const auto icon = box.icon == Icon::question  ? juce::MessageBoxIconType::QuestionIcon
                      : box.icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                  : juce::MessageBoxIconType::InfoIcon;
    auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (box.title).withMessage (box.message).withAssociatedComponent (associatedWith);
    const auto buttons = box.buttons.isEmpty() ? juce::StringArray { "OK" } : box.buttons;
    for (const auto& text : buttons)
        options = options.withButton (text);

    // The count is copied into the callback because the box is only a reference and may be gone
    // when the answer comes.
    juce::AlertWindow::showAsync (options, [onAnswer = std::move (onAnswer), count = buttons.size()] (int result)
                                  {
                                      if (onAnswer)
                                          onAnswer (buttonIndexFor (result, count)); });
}

void FrameworkMachinePrompts::chooseFile (const Chooser& request, std::function<void (const juce::File&)> onChosen)
{
    choice.launch ({ request.title, request.initialFile, request.patterns, request.flags }, std::move (onChosen));
}

std::unique_ptr<MachinePrompts> MachinePrompts::createFramework()
{
    return std::make_unique<FrameworkMachinePrompts>();
}
