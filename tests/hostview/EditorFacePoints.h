#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

/* Where the face's controls lie in the plug-in's editor at its opening size, for the host tests
   that click and drop on them. */
namespace tulo::test::editorFace
{
inline constexpr int editorWidth = 894;
inline constexpr int editorHeight = 671;

/** Where a point of the face's design (1117 x 839 units) lies in an editor of the opening size,
    the face scaled into what the launcher column leaves. */
inline juce::Point<int> facePoint (float designX, float designY)
{
    const auto column = 188.01805f * editorHeight / 839.0f;
    const auto scale = std::min (editorHeight / 839.0f, (editorWidth - column - 12.0f) / 1117.4f);
    const auto faceX = (editorWidth - column - 12.0f - scale * 1117.4f) / 2.0f + column + 12.0f;
    const auto faceY = (editorHeight - scale * 839.0f) / 2.0f;
    return { juce::roundToInt (faceX + designX * scale), juce::roundToInt (faceY + designY * scale) };
}
} // namespace tulo::test::editorFace
