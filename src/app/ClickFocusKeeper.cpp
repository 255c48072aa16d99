#include "ClickFocusKeeper.h"

#include <array>

ClickFocusKeeper::ClickFocusKeeper (juce::Component& clickArea) : area (clickArea)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ClickFocusKeeper::~ClickFocusKeeper()
{
    choose (nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

juce::Component* ClickFocusKeeper::handBackTargetOf (juce::Component& field)
{
    auto* peer = field.getPeer();
    if (peer == nullptr)
        return nullptr;
    auto* last = peer->getLastFocusedSubcomponent();
    auto& window = peer->getComponent();
    return last != &window && last->getWantsKeyboardFocus() ? last : &window;
}

void ClickFocusKeeper::choose (juce::Component* field)
{
    if (auto* previous = chosen.getComponent())
        previous->removeKeyListener (this);
    for (auto& slot : watched)
    {
        if (auto* previous = slot.getComponent())
            previous->removeKeyListener (this);
        slot = nullptr;
    }
    chosen = field;
    if (field == nullptr)
        return;
    field->addKeyListener (this);

    // The keys that find the keyboard handed back start at the component it was handed to, or at
    // the modal component that holds the field (an editable label while it edits), which takes
    // the keys of every component it blocks: they pass these listeners first.
    auto* modal = juce::Component::getCurrentlyModalComponent();
    const std::array<juce::Component*, 2> starts { handBackTargetOf (*field), modal != nullptr && modal->isParentOf (field) ? modal : nullptr };
    for (size_t i = 0; i < starts.size(); ++i)
        if (auto* start = starts[i]; start != nullptr && start != field && (i == 0 || start != starts[0]))
        {
            watched[i] = start;
            start->addKeyListener (this);
        }
}

bool ClickFocusKeeper::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    juce::Component::SafePointer<juce::Component> field (chosen.getComponent());
    if (field == nullptr)
        return false;
    if (origin == field)
    {
        const auto code = key.getKeyCode();
        if (code == juce::KeyPress::returnKey || code == juce::KeyPress::tabKey || code == juce::KeyPress::escapeKey)
            choose (nullptr);
        return false;
    }
    if (! reclaimIfHandedBack() || field == nullptr)
        return false;
    // The key was typed for the field: it goes there now, before the keys queued behind it.
    if (auto* peer = field->getPeer())
        peer->handleKeyPress (key);
    return true;
}

bool ClickFocusKeeper::isEditableField (const juce::Component* component) const
{
    const auto* text = dynamic_cast<const juce::TextEditor*> (component);
    return text != nullptr && ! text->isReadOnly() && text->isEnabled() && text->isShowing() && area.isParentOf (text);
}

bool ClickFocusKeeper::isInArea (const juce::MouseEvent& event) const
{
    return event.eventComponent == &area || area.isParentOf (event.eventComponent);
}

void ClickFocusKeeper::mouseDown (const juce::MouseEvent& event)
{
    // The global listeners hear a click after its component took the focus it wanted.
    if (! isInArea (event))
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    choose (isEditableField (focused) ? focused : nullptr);
}

void ClickFocusKeeper::mouseUp (const juce::MouseEvent& event)
{
    if (! isInArea (event))
        return;
    // The window may have handed the keyboard away since the press; and some fields open when
    // the click ends (an editable box's text, a cell's editor).
    reclaimIfHandedBack();
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != chosen.getComponent() && isEditableField (focused))
        choose (focused);
}

void ClickFocusKeeper::mouseDoubleClick (const juce::MouseEvent& event)
{
    mouseUp (event);
}

bool ClickFocusKeeper::reclaimIfHandedBack()
{
    juce::Component::SafePointer<juce::Component> field (chosen.getComponent());
    if (field == nullptr || reclaiming)
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == field || field->isParentOf (focused))
        return false;

    // Without the keyboard, or with it moved anywhere but where the window hands it back, the
    // field is left to itself: the move was the user's or the program's.
    if (focused == nullptr || focused != handBackTargetOf (*field) || ! isEditableField (field)
        || field->isCurrentlyBlockedByAnotherModalComponent())
    {
        choose (nullptr);
        return false;
    }

    const juce::ScopedValueSetter<bool> guard (reclaiming, true);
    field->grabKeyboardFocus();
    return field != nullptr && field->hasKeyboardFocus (false);
}

void ClickFocusKeeper::focusMoved (juce::Component::FocusChangeType cause)
{
    if (chosen == nullptr || reclaiming || juce::Component::getCurrentlyFocusedComponent() == chosen.getComponent())
        return;
    // The window's hand-back is a direct change; a click or Tab moved the keyboard on purpose,
    // and the window's loss of the keyboard counts as a click.
    if (cause != juce::Component::focusChangedDirectly)
    {
        choose (nullptr);
        return;
    }
    reclaimIfHandedBack();
}

void ClickFocusKeeper::globalFocusChanged (juce::Component*)
{
    // Told after the change, once the events handled with it are done: a hand-back that no key
    // has met yet is undone here, so the field shows the keyboard again.
    reclaimIfHandedBack();
}
