#include "ui/dialogs/FileChoice.h"

#include "ui/dialogs/ChooserKeyboard.h"
#include "ui/dialogs/ChooserStartFolder.h"

namespace tulo
{
namespace
{
    /** Every window of the program drawn again. The framework's dialog is gone by the time its
        choice is known, but without a window manager nothing draws again the parts of the
        program's windows it covered until something there changes: the dialog stays on the
        screen over the face. */
    void redrawWindowsUnder()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
                window->repaint();
    }
} // namespace

FileChoice::FileChoice() = default;
FileChoice::~FileChoice() = default;

void FileChoice::launch (const Request& request, std::function<void (const juce::File&)> onChosen)
{
    retiredKeyboard = std::move (keyboard);
    retired = std::move (chooser);
    chooser = std::make_unique<juce::FileChooser> (request.title, ChooserStartFolder::startFor (request.title, request.initial), request.patterns);
    open = true;
    auto* modalBefore = juce::Component::getCurrentlyModalComponent();
    auto* focusedBefore = juce::Component::getCurrentlyFocusedComponent();
    chooser->launchAsync (request.flags, [self = juce::WeakReference<FileChoice> (this), title = request.title, onChosen = std::move (onChosen)] (const juce::FileChooser& done)
                          {
                              const auto chosen = done.getResult();
                              redrawWindowsUnder();
                              ChooserStartFolder::remember (title, chosen);
                              if (auto* choice = self.get())
                              {
                                  choice->open = false;
                                  if (choice->keyboard != nullptr)
                                      choice->keyboard->giveKeyboardBack();
                              }
                              if (onChosen)
                                  onChosen (chosen); });
    keyboard = ChooserKeyboard::forLaunchedDialog (modalBefore, focusedBefore);
}
} // namespace tulo
