#pragma once

#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::test
{
/** A press on the component at the point, as the framework delivers it. */
inline void pressAt (juce::Component& component, juce::Point<int> at)
{
    component.mouseDown (pointerEvent (component, at.toFloat(), at.toFloat()));
}

/** The field's change and Return callbacks come through the message loop. */
inline void deliverFieldMessages() { pumpFor (20); }

/** Types the text into the field one key press at a time, as the keyboard does. */
inline void typeInto (juce::TextEditor& field, const juce::String& text)
{
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        field.keyPressed (juce::KeyPress (static_cast<int> (*t), juce::ModifierKeys(), *t));
    deliverFieldMessages();
}

/** A key pressed in the field, its callbacks delivered. */
inline void pressIn (juce::TextEditor& field, const juce::KeyPress& key)
{
    field.keyPressed (key);
    deliverFieldMessages();
}

inline const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
inline const juce::KeyPress returnKey { juce::KeyPress::returnKey };
} // namespace tulo::test
