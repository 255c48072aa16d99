/*
 * Measures the average brightness and colour of an image, and recolours an image or uses it as a
 * mask. Both averages and the tint read pixels through one helper that yields unpremultiplied
 * floats, so their luminances are on the same scale. Measuring an image first and passing that
 * mean to the tint as its reference centres the artwork's shading on the new colour. Nothing is
 * kept between calls.
 */
#include "ImageTint.h"

namespace tulo::ui
{
namespace
{
    struct Straight
    {
        float r, g, b, a;
    };

    /** A pixel unpremultiplied, in 0..1; single-channel pixels count as grey with that alpha. */
    Straight straightPixel (const juce::Image::BitmapData& pixels, juce::Image::PixelFormat format, int x, int y)
    {
        if (format == juce::Image::SingleChannel)
        {
            // The byte is coverage rather than colour: 128 gives about 0.502 in all four fields.
            const auto v = static_cast<float> (*pixels.getPixelPointer (x, y)) / 255.0f;
            return { v, v, v, v };
        }

        const auto c = pixels.getPixelColour (x, y);
        const auto a = format == juce::Image::RGB ? 1.0f : c.getFloatAlpha();
        return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), a };
    }

    float luminance (const Straight& p)
    {
        return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
    }

    template <typename Visit>
    void forEachPixel (const juce::Image& image, Visit&& visit)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                visit (straightPixel (pixels, image.getFormat(), x, y));
    }
} // namespace

float averageLuminance (const juce::Image& image)
{
    if (image.isNull())
        return 0.0f;

    double sum = 0.0, total = 0.0;
    forEachPixel (image, [&] (const Straight& p)
                  {
        // Weighting by alpha keeps transparent pixels from pulling the mean: opaque white beside
        // black at alpha 0.5 gives 1.0 / 1.5, about 0.67.
        sum += static_cast<double> (luminance (p) * p.a);
        total += static_cast<double> (p.a); });
    return total > 0.0 ? static_cast<float> (sum / total) : 0.0f;
}

juce::Colour averageColour (const juce::Image& image)
{
    if (image.isNull())
        return juce::Colour (0xff000000);

    double r = 0.0, g = 0.0, b = 0.0, total = 0.0;
    forEachPixel (image, [&] (const Straight& p)
                  {
        r += static_cast<double> (p.r * p.a);
        g += static_cast<double> (p.g * p.a);
        b += static_cast<double> (p.b * p.a);
        total += static_cast<double> (p.a); });
    if (total <= 0.0)
        return juce::Colour (0xff000000);

    return juce::Colour::fromFloatRGBA (static_cast<float> (r / total), static_cast<float> (g / total), static_cast<float> (b / total), 1.0f);
}

juce::Image tintImage (const juce::Image& source, juce::Colour tint, float reference)
{
    if (source.isNull())
        return {};

    juce::Image result (source.getFormat(), source.getWidth(), source.getHeight(), true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto tr = tint.getFloatRed(), tg = tint.getFloatGreen(), tb = tint.getFloatBlue();
    const auto clamp = [] (float v)
    { return juce::jlimit (0.0f, 1.0f, v); };

    for (int y = 0; y < source.getHeight(); ++y)
    {
        for (int x = 0; x < source.getWidth(); ++x)
        {
            const auto p = straightPixel (in, source.getFormat(), x, y);
            // With a reference of 0.4, a pixel of luminance 0.6 has offset 0.2, so a tint red of
            // 0.5 becomes 0.7. The clamp catches sums such as 0.9 + 0.3. The pixel keeps its own
            // alpha; the tint's alpha is not read.
            const auto offset = luminance (p) - reference;
            out.setPixelColour (x, y, juce::Colour::fromFloatRGBA (clamp (offset + tr), clamp (offset + tg), clamp (offset + tb), p.a));
        }
    }
    return result;
}
void fillImageAlpha (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest, juce::RectanglePlacement placement)
{
    // One pixel beyond dest keeps the resampled edge pixels; outside them the mask is empty.
    const juce::Graphics::ScopedSaveState saved (g);
    // A dest spanning 10.3 to 45.7 becomes 10 to 46, then 9 to 47. The call returns false when
    // none of that lies in the current clip, and the draw is skipped.
    if (g.reduceClipRegion (dest.getSmallestIntegerContainer().expanded (1)))
        g.drawImage (image, dest, placement, true);
}
} // namespace tulo::ui
