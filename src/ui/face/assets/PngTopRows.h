#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::ui
{
/** The top rows of a PNG, decoded as the framework decodes the whole picture (the same pixels,
    premultiplied), for art of which only an upper part is read: the rows below are never
    inflated. At most `rows` rows, all of them for an interlaced picture; an empty image for
    data that is not a PNG. Any thread. */
juce::Image decodePngTopRows (const void* data, size_t size, int rows);
} // namespace tulo::ui
