#include "ClickFocusKeeper.h"

ClickFocusKeeper::ClickFocusKeeper (juce::Component& watched) : area (watched)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

ClickFocusKeeper::~ClickFocusKeeper() { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

bool ClickFocusKeeper::isEditableField (const juce::Component* component) const
{
    const auto* text = dynamic_cast<const juce::TextEditor*> (component);
    return text != nullptr && ! text->isReadOnly() && text->isEnabled() && text->isShowing() && area.isParentOf (text);
}

void ClickFocusKeeper::mouseDown (const juce::MouseEvent& event)
{
    // The global listeners hear a click after its component took the focus it wanted.
    if (event.eventComponent != &area && ! area.isParentOf (event.eventComponent))
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    chosen = isEditableField (focused) ? focused : nullptr;
    chosenAt = juce::Time::getMillisecondCounter();
}

void ClickFocusKeeper::focusMoved (juce::Component::FocusChangeType cause)
{
    auto* field = chosen.getComponent();
    if (field == nullptr || reclaiming)
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == field)
        return;

    // A key (Tab) or a click moved it on purpose; a field gone or disabled lets it go.
    const bool handBack = cause == juce::Component::focusChangedDirectly && juce::Time::getMillisecondCounter() - chosenAt <= handBackWindowMs;
    if (! handBack || ! isEditableField (field) || juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        chosen = nullptr;
        return;
    }

    const juce::ScopedValueSetter<bool> guard (reclaiming, true);
    chosen = nullptr;
    field->grabKeyboardFocus();
}
