#include "ui/machine/MachinePrompts.h"

namespace
{
class FrameworkMachinePrompts final : public MachinePrompts
{
public:
    void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) override
    {
        const auto icon = box.icon == Icon::question  ? juce::MessageBoxIconType::QuestionIcon
                          : box.icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                      : juce::MessageBoxIconType::InfoIcon;
        auto options = juce::MessageBoxOptions().withIconType (icon).withTitle (box.title).withMessage (box.message).withAssociatedComponent (associatedWith);
        for (const auto& button : box.buttons.isEmpty() ? juce::StringArray ("OK") : box.buttons)
            options = options.withButton (button);
        // The framework numbers buttons 1, 2, ... with the last as 0.
        const auto count = juce::jmax (1, box.buttons.size());
        juce::AlertWindow::showAsync (options, [count, onAnswer = std::move (onAnswer)] (int result)
                                      {
                                          if (onAnswer)
                                              onAnswer (result == 0 ? count - 1 : result - 1); });
    }

    void chooseFile (const Chooser& request, std::function<void (const juce::File&)> onChosen) override
    {
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.initialFile, request.patterns);
        chooser->launchAsync (request.flags, [chooser, onChosen = std::move (onChosen)] (const juce::FileChooser& done)
                              {
                                  if (onChosen)
                                      onChosen (done.getResult()); });
    }
};
} // namespace

std::unique_ptr<MachinePrompts> MachinePrompts::createFramework()
{
    return std::make_unique<FrameworkMachinePrompts>();
}
