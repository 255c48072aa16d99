#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo::test
{
/** Stands in for a parent's image cache: the framework hands it every area repainted inside
    the parent, which is how a test sees repaints without a window. Install it with
    installIn, which forgets the one invalidation that installing causes. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    static RepaintRecorder& installIn (juce::Component& parent)
    {
        auto* recorder = new RepaintRecorder();
        parent.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({});
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

/** A pointer event on the component as the framework delivers it: at the position, pressed at
    downPosition, with the given buttons held. */
inline juce::MouseEvent pointerEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                      juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                             downPosition, now, clicks, position != downPosition);
}

/** A pointer event at the component's centre. */
inline juce::MouseEvent pointerEvent (juce::Component& component, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
{
    const auto centre = component.getLocalBounds().toFloat().getCentre();
    return pointerEvent (component, centre, centre, buttons);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** What the component paints, headless. */
inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}
} // namespace tulo::test
