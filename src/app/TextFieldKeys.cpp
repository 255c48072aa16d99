#include "TextFieldKeys.h"

TextFieldKeys::TextFieldKeys (juce::Component& owner, Face faceCalls) : area (owner), face (std::move (faceCalls))
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

TextFieldKeys::~TextFieldKeys()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    watch (nullptr);
}

// A click's component has taken the keyboard by the time the desktop's listeners hear the
// press; some fields open when the click ends (an editable label's text, a cell's editor).
void TextFieldKeys::mouseDown (const juce::MouseEvent&) { focusMoved(); }
void TextFieldKeys::mouseUp (const juce::MouseEvent&) { focusMoved(); }
void TextFieldKeys::globalFocusChanged (juce::Component*) { focusMoved(); }

void TextFieldKeys::focusMoved()
{
    auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    watch (focused != nullptr && area.isParentOf (focused) ? focused : nullptr);
}

void TextFieldKeys::watch (juce::TextEditor* field)
{
    if (field == watched.getComponent())
        return;
    if (auto* previous = watched.getComponent())
        previous->removeKeyListener (this);
    watched = field;
    if (field != nullptr)
        field->addKeyListener (this);
}

bool TextFieldKeys::isRoutedField (const juce::Component* component) const
{
    const auto* field = dynamic_cast<const juce::TextEditor*> (component);
    return field != nullptr && field->hasKeyboardFocus (false) && ! field->isReadOnly() && field->isEnabled() && field->isShowing()
           && area.isParentOf (field) && juce::Component::getCurrentlyModalComponent() == nullptr;
}

bool TextFieldKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (origin != watched.getComponent() || ! isRoutedField (origin))
        return false;
    juce::Component::SafePointer<juce::TextEditor> field (watched);
    const auto mods = key.getModifiers();

    // Ctrl and a letter: the field types no such key (its own are Ctrl+A, C, V, X, Z and Y).
    if (mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (! face.viewShortcut || ! face.viewShortcut (key))
            return false;
        // A panel the key closed hands the field's keyboard to whatever holds the field, or to
        // nothing: it goes to the face. A view the key opened may have taken it for itself.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        const auto handedUp = focused == nullptr || field == nullptr || (! field->isShowing() && focused->isParentOf (field));
        if (handedUp && area.isShowing() && face.takeKeyboard)
            face.takeKeyboard();
        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isAnyModifierKeyDown())
        return false;
    // The field's own Escape first: a cell editor cancels, a picker closes.
    field->keyPressed (key);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto keptByField = field != nullptr && focused == field;
    if ((keptByField || focused == nullptr) && area.isShowing() && face.takeKeyboard)
    {
        face.takeKeyboard();
        if (face.leftWithEscape)
            face.leftWithEscape();
    }
    return true;
}
