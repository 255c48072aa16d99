/*
 * Turns picture bytes into images and prepares pieces of the mixer strip from them. Data that
 * yields no picture becomes a visible placeholder, so decoding hands on a valid image either way.
 * The later steps measure in fractions of the image size; cropping and composing leave their
 * sources untouched, while blending writes into the image it is given.
 */
#include "MachineAssets.h"

#include <atomic>
#include <cmath>

// The image steps of loading: decoding with a placeholder for bad data, and cutting and
// blending the mixer strip parts.

namespace
{
std::atomic<int> decodes { 0 };

// Exact halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4.
int roundHalfEven (float value)
{
    return static_cast<int> (std::nearbyint (value));
}
} // namespace

juce::Image MachineAssets::decodeImageOrPlaceholder (const void* data, int size)
{
    // Counted before the data is checked, so attempts that end in a placeholder count too.
    ++decodes;
    juce::Image image;
    if (data != nullptr && size > 4)
        image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));

    return image.isValid() ? image : makePlaceholderImage (juce::Colour (0xffff00ff));
}

juce::Image MachineAssets::makePlaceholderImage (juce::Colour fill)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.fillAll (fill);
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, 64, 64, 2);
    g.drawLine (0.0f, 0.0f, 64.0f, 64.0f, 2.0f);
    g.drawLine (64.0f, 0.0f, 0.0f, 64.0f, 2.0f);
    return image;
}

juce::Image MachineAssets::cropRelative (const juce::Image& source, juce::Rectangle<float> fractions)
{
    if (source.isNull())
        return {};

    const auto w = static_cast<float> (source.getWidth()), h = static_cast<float> (source.getHeight());
    const juce::Rectangle<float> area (w * fractions.getX(), h * fractions.getY(), w * fractions.getWidth(), h * fractions.getHeight());
    // Widened to whole pixels, then cut to the source, so fractions reaching past the edge ask for
    // no missing pixels.
    const auto enclosing = area.getSmallestIntegerContainer().getIntersection (source.getBounds());
    if (enclosing.isEmpty())
        return {};

    // A clipped image shares the source's pixels; the copy makes the crop independent of them.
    return source.getClippedImage (enclosing).createCopy();
}

juce::Image MachineAssets::composeStripButton (const juce::Image& dark, const juce::Image& light)
{
    if (dark.isNull())
        return light;
    if (light.isNull())
        return dark;

    auto result = dark.createCopy();
    const auto w = static_cast<float> (juce::jmin (dark.getWidth(), light.getWidth()));
    const auto h = static_cast<float> (juce::jmin (dark.getHeight(), light.getHeight()));
    // For two 200 by 200 images the light one fills x 13 to 169 and y 14 to 171, and the dark one
    // keeps its rim.
    const auto x0 = roundHalfEven (w * 0.065f), y0 = roundHalfEven (h * 0.072f);
    const auto x1 = roundHalfEven (w * 0.845f), y1 = roundHalfEven (h * 0.855f);

    juce::Graphics g (result);
    g.drawImage (light, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
    return result;
}

void MachineAssets::blendMiddleBand (juce::Image& image)
{
    if (image.isNull())
        return;

    const auto w = static_cast<float> (image.getWidth()), h = static_cast<float> (image.getHeight());
    // At height 100 rows 27 to 66 are replaced by a blend from row 26 to row 67; row 27 takes 1/41
    // of the lower colour. The check below keeps both of those rows inside the image.
    const auto top = roundHalfEven (h * 0.27f), bottom = roundHalfEven (h * 0.67f);
    const auto left = roundHalfEven (w * 0.27f), right = roundHalfEven (w * 0.67f);
    if (! (top >= 1 && bottom < image.getHeight() && left < right))
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int x = left; x < right; ++x)
    {
        const auto c0 = pixels.getPixelColour (x, top - 1);
        const auto c1 = pixels.getPixelColour (x, bottom);
        for (int y = top; y < bottom; ++y)
            pixels.setPixelColour (x, y, c0.interpolatedWith (c1, static_cast<float> (y - top + 1) / static_cast<float> (bottom - top + 1)));
    }
}

int MachineAssets::decodeCount()
{
    return decodes.load();
}
