#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tulo
{
/** The appearance tab's colour selectors, each in a call-out on the desktop that owns it.
    They float outside the settings view and may outlive a rebuild of its tab, so the view
    keeps them here and dismisses them when it goes. Message thread. */
class ColourCallOuts
{
public:
    /** `listener` hears every selector's changes. */
    explicit ColourCallOuts (juce::ChangeListener& listener);
    ~ColourCallOuts();

    /** Opens a selector named `name` (colour at the top, sliders and colour space, no alpha)
        at `colour`, in a call-out pointing at the anchor; returns at once. */
    void open (const juce::String& name, juce::Colour colour, juce::Component& anchor);
    /** The open selector of that name (the last one opened), or null. */
    juce::ColourSelector* find (const juce::String& name) const;
    /** Deletes every call-out still open. */
    void dismissAll();

private:
    juce::ChangeListener& listener;
    juce::Array<juce::Component::SafePointer<juce::CallOutBox>> callOuts;
    juce::Array<juce::Component::SafePointer<juce::ColourSelector>> selectors;

    JUCE_DECLARE_NON_COPYABLE (ColourCallOuts)
};
} // namespace tulo
