#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo::test
{
/** A mouse event at the point as the framework would deliver it to the component. */
inline juce::MouseEvent faceMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                        juce::Point<float> downPosition = { -1.0f, -1.0f }, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = downPosition.x < 0.0f ? position : downPosition;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                             down, now, clicks, position.getDistanceFrom (down) > 0.0f);
}

inline juce::Image faceSnapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** The bounds of the pixels inside the area whose alpha is above the threshold; empty when none is. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, int alphaThreshold = 64)
{
    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x + 1);
                bottom = juce::jmax (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

/** How many pixels inside the area have exactly the colour. */
inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
    return count;
}

/** Stands in for a component's image cache: the framework hands it every area repainted inside
    the component, which is how a test sees repaints without a window. */
struct RepaintRecorder final : juce::CachedComponentImage
{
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

/** Installs a recorder on the component for the scope; the installation's own repaint is dropped. */
struct ScopedRepaintRecorder
{
    explicit ScopedRepaintRecorder (juce::Component& c) : component (c), recorder (new RepaintRecorder())
    {
        component.setCachedComponentImage (recorder);
        recorder->areas.clear();
    }
    ~ScopedRepaintRecorder() { component.setCachedComponentImage (nullptr); }
    ScopedRepaintRecorder (const ScopedRepaintRecorder&) = delete;
    ScopedRepaintRecorder& operator= (const ScopedRepaintRecorder&) = delete;

    std::vector<juce::Rectangle<int>>& areas() { return recorder->areas; }

    juce::Component& component;
    RepaintRecorder* recorder;
};
} // namespace tulo::test
