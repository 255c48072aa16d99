#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
/** The machine view's design sizes, fills and the margins of the shading around its face:
    what the layout computes with and what a test measures against. */
struct MachineLayout
{
    static constexpr float faceDesignWidth = 1117.4f;
    static constexpr int faceWidth = 1117;
    static constexpr int faceHeight = 839;
    static constexpr int headerHeight = 43;
    static constexpr int footerHeight = 42;
    static constexpr float launcherDesignWidth = 188.01805f;
    static constexpr int launcherGap = 12;
    static constexpr int preferredSidePanelWidth = 300;
    static constexpr int minimumSidePanelWidth = 200;
    static constexpr int widthKeptForFace = 420;
    /** Pixels between the face and the view's edges. */
    static constexpr int faceMargin = 8;
    /** The narrow face's least design size: the faceplate's narrow width, and the header,
        the footer and the height the faceplate's narrow layout needs (940). */
    static constexpr float narrowDesignWidth = 540.0f;
    static constexpr float narrowDesignHeight = 1025.0f;
    static constexpr int editorMinimumWidth = 894;
    static constexpr int editorMinimumHeight = 671;
    static constexpr juce::uint32 backgroundFill = 0xff1a1a1a;
    static constexpr juce::uint32 faceFill = 0xff121212;

    /** The shading around the face, in pixels. */
    struct EdgeMargins
    {
        float top = 0.0f, left = 0.0f, right = 0.0f, bottom = 0.0f;
        bool operator== (const EdgeMargins&) const = default;
    };
    /** The strips' proportions: top and bottom height over width, left and right width over
        height; 0 for a strip that has no image. */
    struct EdgeProportions
    {
        float top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f;
    };
    static EdgeMargins edgeMarginsFor (float width, float height, EdgeProportions proportions);
    /** The margins of the process's edge images: none are embedded, so all 0. */
    static EdgeMargins edgeMargins (float width, float height);
    static juce::Rectangle<float> faceAreaWithMargins (juce::Rectangle<float> face);
    /** A side panel's width: at least 200, and at most what leaves the face 420 pixels. */
    static int sidePanelWidth (int preferred, int viewWidth);
    /** A view narrower than it is tall shows the face in its narrow forms, stood up to the
        view's shape, without the launcher's column. */
    static bool isNarrowView (int width, int height) noexcept { return width > 0 && width < height; }
};
} // namespace tulo
