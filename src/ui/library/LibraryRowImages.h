#pragma once

#include "ui/library/LibraryRowPainter.h"
#include "ui/library/LruCache.h"

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
class LibraryRowThumbnails;

/** Each visible sample row drawn once into a picture at the physical scale and copied while
    what it shows stays the same: its texts, star and dot, its state, its waveform and its size.
    A scroll or a waveform arriving for a few rows then sets the glyphs of those rows only.
    Message thread. */
class LibraryRowImages
{
public:
    /** Paints a sample row as `libraryRowPainter::paintRow` does, from its picture. */
    void paintSampleRow (juce::Graphics&, const library::LibraryBrowserViewModel::Row& row, int width, int height,
                         libraryRowPainter::SampleState state, LibraryRowThumbnails* thumbnails);

    size_t size() const noexcept { return pictures.size(); }

private:
    /** Everything a sample row's pixels depend on. */
    struct Look
    {
        library::LibraryBrowserViewModel::SampleDisplay display;
        bool present = false, favourite = false;
        libraryRowPainter::SampleState state;
        bool withThumbnail = false;
        // Held, so the pixels it names stay alive while it is compared by identity.
        juce::Image thumbnail;
        int width = 0, height = 0;
        float scale = 0.0f;

        bool operator== (const Look&) const;
    };

    struct Picture
    {
        Look look;
        juce::Image image;
    };

    // Room for the rows of a tall panel and as many scrolled past: each picture is a row's
    // pixels at the display's scale.
    LruCache<Picture> pictures { 48 };
};
} // namespace tulo
