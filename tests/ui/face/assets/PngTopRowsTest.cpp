/*
 * Compares a decoder that produces the top rows of a PNG with the framework's decode of the whole
 * file, pixel by pixel. The same helper runs over embedded pictures and over PNGs written in
 * memory, which add an opaque format and partial alpha. Bytes that are not a PNG and a truncated
 * file must give an invalid image.
 */
#include "ui/face/assets/PngTopRows.h"

#include "EmbeddedResources.h"

#include <gtest/gtest.h>

namespace
{
/** Every pixel of the top rows as the framework's own decoder gives them. */
void expectSameTopRows (const void* data, size_t size, int rows, const char* name)
{
    const auto whole = juce::ImageFileFormat::loadFrom (data, size);
    ASSERT_TRUE (whole.isValid()) << name;
    const auto top = tulo::ui::decodePngTopRows (data, size, rows);
    ASSERT_TRUE (top.isValid()) << name;
    EXPECT_EQ (top.getWidth(), whole.getWidth()) << name;
    // Asking for more rows than the picture has gives its full height.
    EXPECT_EQ (top.getHeight(), juce::jmin (rows, whole.getHeight())) << name;
    EXPECT_EQ (top.getFormat(), whole.getFormat()) << name;
    // Counts mismatches so that one failure reports how many pixels differ.
    auto differing = 0;
    for (int y = 0; y < top.getHeight(); ++y)
        for (int x = 0; x < top.getWidth(); ++x)
            differing += top.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << name;
}
} // namespace

TEST (PngTopRows, TheTopRowsArePixelForPixelThoseOfTheWholeDecode)
{
    struct Row
    {
        const char* resource;
        int rows;
    };
    // The row counts include 7, a thin slice, and 100000, more rows than the picture can fill.
    for (const auto& row : { Row { "sidebarbase_png", 1026 }, Row { "sidebar_png", 7 }, Row { "leftarrow_png", 100000 } })
    {
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (row.resource, size);
        ASSERT_NE (data, nullptr) << row.resource;
        expectSameTopRows (data, static_cast<size_t> (size), row.rows, row.resource);
    }

    // An opaque picture and a grey one with partial alpha, written by the framework.
    juce::Image opaque (juce::Image::RGB, 37, 21, true), grey (juce::Image::ARGB, 16, 9, true);
    // A fixed seed gives the same noise in each run.
    juce::Random random (3);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            opaque.setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt()) | 0xff000000u));
    // Alpha climbs by 28 per row, from 0 to 224.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            grey.setPixelAt (x, y, juce::Colour::greyLevel (static_cast<float> (x) / 15.0f).withAlpha (static_cast<juce::uint8> (y * 28)));
    for (const auto* image : { &opaque, &grey })
    {
        juce::MemoryOutputStream out;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (*image, out));
        expectSameTopRows (out.getData(), out.getDataSize(), 5, image == &opaque ? "opaque" : "grey");
    }

    const char notAPicture[] = "certainly not a PNG file";
    EXPECT_FALSE (tulo::ui::decodePngTopRows (notAPicture, sizeof (notAPicture), 4).isValid());
    juce::MemoryOutputStream out;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (opaque, out));
    // Sixty bytes reach past the signature and header, 8 + 25 = 33 bytes, so the file starts out
    // as a valid PNG.
    EXPECT_FALSE (tulo::ui::decodePngTopRows (out.getData(), 60, 4).isValid()) << "a cut-off file decodes to nothing";
}
