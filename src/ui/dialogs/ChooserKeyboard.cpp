#include "ui/dialogs/ChooserKeyboard.h"

namespace tulo
{
namespace
{
    juce::FileBrowserComponent* browserIn (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                return browser;
            if (auto* inner = browserIn (*child))
                return inner;
        }
        return nullptr;
    }

    /** The dialog's Cancel: the button that Escape is its shortcut of. */
    juce::Button* cancelButtonIn (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)))
                return button;
            if (auto* inner = cancelButtonIn (*child))
                return inner;
        }
        return nullptr;
    }

    juce::Component* keyboardPartOf (juce::FileBrowserComponent& browser)
    {
        for (auto* child : browser.getChildren())
        {
            if (browser.isSaveMode())
            {
                if (auto* name = dynamic_cast<juce::TextEditor*> (child); name != nullptr && ! name->isReadOnly())
                    return name;
            }
            else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
            {
                return child;
            }
        }
        return nullptr;
    }
} // namespace

std::unique_ptr<ChooserKeyboard> ChooserKeyboard::forLaunchedDialog (juce::Component* modalBeforeLaunch, juce::Component* focusedBeforeLaunch)
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    auto* dialog = modal != modalBeforeLaunch ? dynamic_cast<juce::FileChooserDialogBox*> (modal) : nullptr;
    return dialog != nullptr ? std::make_unique<ChooserKeyboard> (*dialog, focusedBeforeLaunch) : nullptr;
}

ChooserKeyboard::ChooserKeyboard (juce::FileChooserDialogBox& box, juce::Component* focusedBefore)
    : dialog (&box),
      formerHolder (focusedBefore),
      formerWindow (focusedBefore != nullptr ? focusedBefore->getTopLevelComponent() : juce::TopLevelWindow::getActiveTopLevelWindow())
{
    auto* browser = browserIn (box);
    part = browser != nullptr ? keyboardPartOf (*browser) : nullptr;
    if (part == nullptr)
        return;
    if (auto* name = dynamic_cast<juce::TextEditor*> (part.getComponent()))
    {
        // The field would select its whole text, extension and all, whenever it gets the
        // keyboard, also when its window gets the focus back later.
        name->setSelectAllWhenFocused (false);
        name->setHighlightedRegion (stemOf (name->getText()));
        // The list would select the file named when the folder's listing comes in, and write
        // its name over whatever was typed meanwhile; the field holds that name already.
        if (auto* list = browser->getDisplayComponent())
            list->setSelectedFile ({});
    }
    // The dialog's window gives the keyboard to its first part when it gets the X focus.
    part->setExplicitFocusOrder (1);
    // The name field would take Escape for itself and the list would let it go by: the dialog
    // hears it first from the part, as its Cancel.
    part->addKeyListener (this);
    box.addKeyListener (this);
    part->grabKeyboardFocus();
}

ChooserKeyboard::~ChooserKeyboard()
{
    if (auto* box = dialog.getComponent())
        box->removeKeyListener (this);
    if (auto* holder = part.getComponent())
        holder->removeKeyListener (this);
}

juce::Range<int> ChooserKeyboard::stemOf (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return { 0, dot > 0 ? dot : fileName.length() };
}

void ChooserKeyboard::giveKeyboardBack()
{
    auto* target = formerHolder != nullptr && formerHolder->isShowing() ? formerHolder.getComponent() : formerWindow.getComponent();
    if (target == nullptr || ! target->isShowing())
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* window = target->getTopLevelComponent();
    const auto leftHere = focused == nullptr || (dialog != nullptr && dialog->isParentOf (focused)) || focused == window || window->isParentOf (focused);
    if (! leftHere)
        return;
    if (focused != target)
        target->grabKeyboardFocus();
    // The window's own X focus too, which the framework leaves alone when it counts the
    // component as focused already.
    if (auto* peer = target->getPeer())
        peer->grabFocus();
}

bool ChooserKeyboard::keysMissTheDialog() const
{
    auto* box = dialog.getComponent();
    if (box == nullptr || part == nullptr || ! box->isCurrentlyModal (true) || ! part->isShowing())
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr || ! box->isParentOf (focused);
}

bool ChooserKeyboard::cancelOnEscape (const juce::KeyPress& key)
{
    auto* box = dialog.getComponent();
    if (key != juce::KeyPress (juce::KeyPress::escapeKey) || box == nullptr || ! box->isCurrentlyModal (true))
        return false;
    if (auto* cancel = cancelButtonIn (*box))
        cancel->triggerClick();
    return true;
}

bool ChooserKeyboard::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (cancelOnEscape (key))
        return true;
    if (! keysMissTheDialog())
        return false;
    // Where the dialog's window holds the X focus by now, the part takes the keyboard as well.
    juce::Component::SafePointer<juce::Component> target (part);
    target->grabKeyboardFocus();
    return target != nullptr && target->keyPressed (key);
}

bool ChooserKeyboard::keyStateChanged (bool isKeyDown, juce::Component*)
{
    // The dialog's own Return and Escape wait for the part, as they do while it has the keyboard.
    return keysMissTheDialog() && part->keyStateChanged (isKeyDown);
}
} // namespace tulo
