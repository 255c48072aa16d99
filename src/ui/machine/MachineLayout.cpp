/*
 * Computes the machine view's margins and panel widths from the sizes passed in, without any
 * state.
 */
#include "ui/machine/MachineLayout.h"

#include <algorithm>

namespace tulo
{
MachineLayout::EdgeMargins MachineLayout::edgeMarginsFor (float width, float height, EdgeProportions p)
{
    // Each margin depends on the total size, which includes the margins, so two equations are
    // solved together. A face of 80 by 56 with vertical 0.2 and horizontal 0.5 gives k = 0.9,
    // total height 72 / 0.9 = 80 and total width 120.
    const auto vertical = p.top + p.bottom;
    const auto horizontal = p.left + p.right;
    const auto k = 1.0f - vertical * horizontal;
    const auto totalHeight = k > 0.0f ? (height + width * vertical) / k : height;
    const auto totalWidth = width + totalHeight * horizontal;
    return { totalWidth * p.top, totalHeight * p.left, totalHeight * p.right, totalWidth * p.bottom };
}

MachineLayout::EdgeMargins MachineLayout::edgeMargins (float width, float height)
{
    // No edge-shading strips are embedded: a missing strip adds no margin.
    return edgeMarginsFor (width, height, {});
}

juce::Rectangle<float> MachineLayout::faceAreaWithMargins (juce::Rectangle<float> face)
{
    if (face.isEmpty())
        return {};
    const auto m = edgeMargins (face.getWidth(), face.getHeight());
    return { face.getX() - m.left, face.getY() - m.top, face.getWidth() + m.left + m.right, face.getHeight() + m.top + m.bottom };
}

int MachineLayout::sidePanelWidth (int preferred, int viewWidth)
{
    // A view 700 wide allows 280; one 500 wide would allow 80, so the minimum of 200 wins over the
    // face's share.
    const auto limit = std::max (minimumSidePanelWidth, viewWidth - widthKeptForFace);
    return preferred < minimumSidePanelWidth ? minimumSidePanelWidth : std::min (preferred, limit);
}
} // namespace tulo
