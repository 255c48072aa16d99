#include "ui/settings/SettingsPrompts.h"

#include "ui/dialogs/ChooserStartFolder.h"

namespace tulo
{
namespace
{
    class FrameworkSettingsPrompts final : public SettingsPrompts
    {
    public:
        void chooseFileToOpen (const Chooser& request, std::function<void (const juce::File&)> onChosen) override
        {
            // The chooser lives until its completion has run: the completion holds it.
            auto chooser = std::make_shared<juce::FileChooser> (request.title, ChooserStartFolder::startFor (request.title, request.initialFolder), request.patterns);
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [chooser, title = request.title, onChosen = std::move (onChosen)] (const juce::FileChooser& done)
                                  {
                                      ChooserStartFolder::remember (title, done.getResult());
                                      if (onChosen)
                                          onChosen (done.getResult());
                                  });
        }

        void chooseFolder (const Chooser& request, std::function<void (const juce::File&)> onChosen) override
        {
            auto chooser = std::make_shared<juce::FileChooser> (request.title, ChooserStartFolder::startFor (request.title, request.initialFolder), request.patterns);
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                  [chooser, title = request.title, onChosen = std::move (onChosen)] (const juce::FileChooser& done)
                                  {
                                      ChooserStartFolder::remember (title, done.getResult());
                                      if (onChosen)
                                          onChosen (done.getResult());
                                  });
        }

        void showWarning (const juce::String& title, const juce::String& message) override
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
        }
    };
} // namespace

std::unique_ptr<SettingsPrompts> SettingsPrompts::makeFrameworkPrompts()
{
    return std::make_unique<FrameworkSettingsPrompts>();
}
} // namespace tulo
