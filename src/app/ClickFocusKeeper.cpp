#include "ClickFocusKeeper.h"

ClickFocusKeeper::ClickFocusKeeper (juce::Component& watched) : area (watched)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

ClickFocusKeeper::~ClickFocusKeeper()
{
    choose (nullptr);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void ClickFocusKeeper::choose (juce::Component* field)
{
    if (auto* previous = chosen.getComponent())
        previous->removeKeyListener (this);
    chosen = field;
    chosenAt = juce::Time::getMillisecondCounter();
    if (field != nullptr)
        field->addKeyListener (this);
}

bool ClickFocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::tabKey || code == juce::KeyPress::escapeKey)
        choose (nullptr);
    return false;
}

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
    choose (isEditableField (focused) ? focused : nullptr);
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
        choose (nullptr);
        return;
    }

    const juce::ScopedValueSetter<bool> guard (reclaiming, true);
    choose (nullptr);
    field->grabKeyboardFocus();
}
