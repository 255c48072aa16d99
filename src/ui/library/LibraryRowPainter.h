#pragma once

#include "ui/library/LibraryBrowserViewModel.h"

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
class LibraryRowThumbnails;

/** How a library list row looks: a sample row with its waveform, state dot, star, length,
    key, tempo and name; a tree row with its disclosure triangle, count and label; a message
    row in grey. */
namespace libraryRowPainter
{
    /** What a sample row shows beyond its record. */
    struct SampleState
    {
        bool selected = false;
        /** Auditioned on a pad: a diamond in place of the dot. */
        bool auditioning = false;
        /** Its preview plays: the dot glows. */
        bool previewPlaying = false;
    };

    /** `thumbnails` null draws no waveform. */
    void paintRow (juce::Graphics&, const library::LibraryBrowserViewModel::Row& row, int width, int height, SampleState state,
                   LibraryRowThumbnails* thumbnails);
    void drawStar (juce::Graphics&, float cx, float cy, float radius, bool filled, juce::Colour colour);
} // namespace libraryRowPainter
} // namespace tulo
