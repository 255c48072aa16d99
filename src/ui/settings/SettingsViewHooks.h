#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tulo
{
/** A picture of the machine's face without its own background, for the appearance previews;
    every field empty when none could be taken. The image covers machineBounds; faceBounds is
    the textured face in the same coordinates, possibly empty. */
struct MachineChromeSnapshot
{
    juce::Image image;
    juce::Rectangle<int> machineBounds;
    juce::Rectangle<int> faceBounds;
};

/** What the settings view's owner lends it; each is set through the view, and an empty one
    is not called. */
struct SettingsViewHooks
{
    std::function<void()> onOpenManual;
    /** Set only while the program has news to show; the help tab offers the row then. */
    std::function<void()> onShowNews;
    /** The SP-1200 mode row hands the chosen mode here instead of storing it. */
    std::function<void (int mode)> onSp1200ModeRequested;
    std::function<MachineChromeSnapshot (int width)> machineSnapshotProvider;
};
} // namespace tulo
