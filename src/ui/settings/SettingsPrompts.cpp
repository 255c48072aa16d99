/*
 * Puts the settings view's questions on screen through JUCE: file and folder requests go to a
 * shared chooser object with the caller's callback, and warnings to an asynchronous message box.
 */
#include "ui/settings/SettingsPrompts.h"

#include "ui/dialogs/FileChoice.h"

namespace tulo
{
namespace
{
    class FrameworkSettingsPrompts final : public SettingsPrompts
    {
    public:
        void chooseFileToOpen (const Chooser& request, std::function<void (const juce::File&)> onChosen) override
        {
            choice.launch ({ request.title, request.initialFolder, request.patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                           std::move (onChosen));
        }

        void chooseFolder (const Chooser& request, std::function<void (const juce::File&)> onChosen) override
        {
            // Same request as for a file; only the directory flag in place of the file flag makes
            // it pick folders.
            choice.launch ({ request.title, request.initialFolder, request.patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories },
                           std::move (onChosen));
        }

        void showWarning (const juce::String& title, const juce::String& message) override
        {
            // Returns before the box is answered and passes no callback, so the caller does not
            // learn when it closes.
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
        }

    private:
        FileChoice choice;
    };
} // namespace

std::unique_ptr<SettingsPrompts> SettingsPrompts::makeFrameworkPrompts()
{
    return std::make_unique<FrameworkSettingsPrompts>();
}
} // namespace tulo
