#include "LibraryImage.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace tulo
{
namespace
{
    constexpr int largeBlurRadius = 5;
    constexpr int downscaledBlurRadius = 4;

    bool sameStyle (const LibraryImageStyle& a, const LibraryImageStyle& b)
    {
        // Exact comparison on purpose: the key is what was rendered, not a tolerance.
        return a.fit == b.fit && a.textured == b.textured && a.brightness == b.brightness && a.blur == b.blur;
    }

    int halfWidthFor (int radius) { return radius > 3 ? radius / 2 : 1; }

    juce::Image blankArgb (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()); }

    void darken (juce::Image& image, float brightness)
    {
        const auto m = juce::roundToInt (juce::jlimit (0.0f, 1.0f, brightness) * 256.0f);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        const auto scaled = [m] (juce::uint8 v)
        { return static_cast<juce::uint8> ((m * v) / 256); };
        for (int y = 0; y < data.height; ++y)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
            for (int x = 0; x < data.width; ++x, ++pixel)
                pixel->setARGB (pixel->getAlpha(), scaled (pixel->getRed()), scaled (pixel->getGreen()), scaled (pixel->getBlue()));
        }
    }

    /** The framework's resampler's steps along a line of `steps` pixels, in 1/256 pixel. */
    struct LineSteps
    {
        LineSteps (int from, int to, int steps, int offset)
            : numSteps (steps), step ((to - from) / steps), modulo ((to - from) % steps), remainder (modulo), n (from + offset)
        {
            if (modulo <= 0)
            {
                modulo += numSteps;
                remainder += numSteps;
                --step;
            }
            modulo -= numSteps;
        }

        int next()
        {
            const auto at = n;
            modulo += remainder;
            n += step;
            if (modulo > 0)
            {
                modulo -= numSteps;
                ++n;
            }
            return at;
        }

        int numSteps, step, modulo, remainder, n;
    };

    /** The two source pixels either side of a resampled position and the weight of the second
        (0..256); past either end the end pixel alone. */
    struct Tap
    {
        int first;
        int second;
        juce::uint32 weight;
    };

    Tap tapAt (int position, int last)
    {
        const auto low = position >> 8;
        if (low >= 0 && low < last)
            return { low, low + 1, static_cast<juce::uint32> (position & 255) };
        const auto end = juce::jlimit (0, last, low);
        return { end, end, 0u };
    }

    /** The small blurred picture scaled up to w x h as the framework's high-quality resampler
        does (its pixel centres, steps, weights and rounding), but in two passes: each source
        row once across, then each output row as a mix of two of those. A blur's output has no
        detail for a finer filter to keep, and the two passes cost a fraction of a transformed
        fill per pixel. The result is made as the native type, so it needs no conversion. */
    juce::Image upscaleBlurred (const juce::Image& small, int w, int h)
    {
        const auto sw = small.getWidth();
        const auto sh = small.getHeight();
        juce::Image out (small.getFormat(), w, h, false, juce::NativeImageType());
        const juce::Image::BitmapData src (small, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
        const auto bytes = src.pixelStride;
        if (dst.pixelStride != bytes)
            return juce::NativeImageType().convert (small.rescaled (w, h, juce::Graphics::highResamplingQuality));

        // The positions come from the inverse transform at pixel centres, half a pixel back.
        // The framework fills a row's first and last pixels on their own and steps the rest as
        // one run; its edge table ends the row a 256th short, so the last pixel is laid at a
        // coverage of 254 / 256.
        const auto inverse = juce::AffineTransform::scale (static_cast<float> (w) / static_cast<float> (sw), static_cast<float> (h) / static_cast<float> (sh)).inverted();
        std::vector<Tap> columns;
        columns.reserve (static_cast<size_t> (w));
        const auto stepRun = [&] (int start, int count)
        {
            auto x1 = static_cast<float> (start) + 0.5f, y1 = 0.5f, x2 = x1 + static_cast<float> (count), y2 = 0.5f;
            inverse.transformPoints (x1, y1, x2, y2);
            LineSteps along (static_cast<int> (x1 * 256.0f), static_cast<int> (x2 * 256.0f), count, -128);
            for (int i = 0; i < count; ++i)
                columns.push_back (tapAt (along.next(), sw - 1));
        };
        stepRun (0, 1);
        if (w > 2)
            stepRun (1, w - 2);
        if (w > 1)
            stepRun (w - 1, 1);

        // Each source row across, kept at 256 times its levels.
        const auto rowValues = static_cast<size_t> (w) * static_cast<size_t> (bytes);
        const auto lastValues = rowValues - static_cast<size_t> (bytes);
        std::vector<juce::uint16> across (rowValues * static_cast<size_t> (sh));
        for (int y = 0; y < sh; ++y)
        {
            const auto* line = src.getLinePointer (y);
            auto* row = across.data() + rowValues * static_cast<size_t> (y);
            for (int x = 0; x < w; ++x)
            {
                const auto& tap = columns[static_cast<size_t> (x)];
                const auto* a = line + tap.first * bytes;
                const auto* b = line + tap.second * bytes;
                for (int c = 0; c < bytes; ++c)
                    *row++ = static_cast<juce::uint16> ((256u - tap.weight) * a[c] + tap.weight * b[c]);
            }
        }

        for (int y = 0; y < h; ++y)
        {
            auto x1 = 0.5f, y1 = static_cast<float> (y) + 0.5f, x2 = 0.5f + static_cast<float> (w), y2 = y1;
            inverse.transformPoints (x1, y1, x2, y2);
            const auto tap = tapAt (static_cast<int> (y1 * 256.0f) - 128, sh - 1);
            const auto* upper = across.data() + rowValues * static_cast<size_t> (tap.first);
            const auto* lower = across.data() + rowValues * static_cast<size_t> (tap.second);
            const auto wu = 256u - tap.weight;
            const auto wl = tap.weight;
            auto* line = dst.getLinePointer (y);
            for (size_t i = 0; i < rowValues; ++i)
                line[i] = static_cast<juce::uint8> ((wu * upper[i] + wl * lower[i] + 0x8000u) >> 16);
            for (auto i = lastValues; i < rowValues; ++i)
                line[i] = static_cast<juce::uint8> ((line[i] * 254u) >> 8);
        }
        return out;
    }
} // namespace

//==============================================================================
juce::Image LibraryImageCache::get (const juce::String& newId, const juce::Image& newSource, int newPixelWidth, int newPixelHeight, float newScale, const LibraryImageStyle& newStyle,
                                    const juce::Image& newOverlay)
{
    if (rendered.isValid() && id == newId && source == newSource && pixelWidth == newPixelWidth && pixelHeight == newPixelHeight && scale == newScale
        && sameStyle (style, newStyle) && overlay == newOverlay)
        return rendered;
    id = newId;
    source = newSource;
    pixelWidth = newPixelWidth;
    pixelHeight = newPixelHeight;
    scale = newScale;
    style = newStyle;
    overlay = newOverlay;
    rendered = renderLibraryImage (source, pixelWidth, pixelHeight, scale, style);
    if (rendered.isValid() && overlay.isValid())
    {
        // The texture tiles from the layer's corner a logical pixel per texel, as it did when
        // it was filled over the layer on every frame.
        juce::Graphics g (rendered);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setTiledImageFill (overlay, 0, 0, 0.25f);
        g.fillAll();
    }
    ++renders;
    return rendered;
}

void LibraryImageCache::reset()
{
    id.clear();
    source = {};
    overlay = {};
    rendered = {};
}

//==============================================================================
LibraryBlurPlan planLibraryBlur (int w, int h, float blur)
{
    const auto amount = std::isfinite (blur) ? juce::jlimit (0.0f, 1.0f, blur) : 0.0f;
    LibraryBlurPlan plan;
    plan.radius = juce::roundToInt (static_cast<float> (std::max (w, h)) * amount * 0.025f);
    if (plan.radius < largeBlurRadius)
    {
        plan.width = w;
        plan.height = h;
        plan.halfWidth = plan.radius > 0 ? halfWidthFor (plan.radius) : 0;
        return plan;
    }
    // Large blurs run on an image downscaled by r / 4 with a fixed kernel, so their cost does
    // not grow with the radius.
    const auto f = static_cast<float> (plan.radius) * 0.25f;
    plan.width = std::max (juce::roundToInt (static_cast<float> (w) / f), 1);
    plan.height = std::max (juce::roundToInt (static_cast<float> (h) / f), 1);
    plan.halfWidth = halfWidthFor (downscaledBlurRadius);
    return plan;
}

juce::Image renderLibraryImage (const juce::Image& source, int w, int h, float scale, const LibraryImageStyle& style)
{
    if (! source.isValid() || w <= 0 || h <= 0)
        return {};
    const auto sw = source.getWidth();
    const auto sh = source.getHeight();
    const auto plan = planLibraryBlur (w, h, style.blur);
    const auto downscaled = plan.radius >= largeBlurRadius;
    // A large blur starts from the picture drawn straight at the size it blurs at: the sharp
    // rendering at full size would only be scaled down again.
    const auto rw = downscaled ? plan.width : w;
    const auto rh = downscaled ? plan.height : h;
    auto image = blankArgb (rw, rh);
    {
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        if (style.fit == 1)
        {
            const auto d = scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
            const auto tw = std::max (juce::roundToInt (static_cast<float> (sw) * d), 1);
            const auto th = std::max (juce::roundToInt (static_cast<float> (sh) * d), 1);
            const auto tile = tw == sw && th == sh ? source : source.rescaled (tw, th, juce::Graphics::highResamplingQuality);
            if (downscaled)
                g.addTransform (juce::AffineTransform::scale (static_cast<float> (rw) / static_cast<float> (w), static_cast<float> (rh) / static_cast<float> (h)));
            g.setTiledImageFill (tile, 0, 0, 1.0f);
            g.fillAll();
        }
        else
        {
            const auto k = std::max (static_cast<double> (h) / sh, static_cast<double> (w) / sw);
            const auto cw = juce::jlimit (1, sw, static_cast<int> (std::lround (w / k)));
            const auto ch = juce::jlimit (1, sh, static_cast<int> (std::lround (h / k)));
            // Scaled straight into the cleared picture, as the framework's own scaled copy would
            // be, but without the pixels that copy leaves uncleared under an opaque picture's
            // last column, which would vary from one rendering to the next.
            const auto crop = source.getClippedImage ({ (sw - cw) / 2, (sh - ch) / 2, cw, ch });
            g.drawImageTransformed (crop, juce::AffineTransform::scale (static_cast<float> (rw) / static_cast<float> (cw), static_cast<float> (rh) / static_cast<float> (ch)));
        }
    }

    if (plan.radius > 0 && ! downscaled)
        boxBlurImage (image, plan.radius);
    else if (downscaled)
        boxBlurImage (image, downscaledBlurRadius);

    // The darkening and the loss of alpha run at the size the blur ran at, before the one scale
    // back up; scaling is linear, so the picture is the same to within a level.
    if (style.brightness < 1.0f)
        darken (image, style.brightness);
    // An opaque picture stays opaque: without an alpha channel the repaint is a plain copy
    // into the opaque window, not a blend of every pixel.
    if (! source.hasAlphaChannel())
        image = image.convertedToFormat (juce::Image::RGB);
    if (downscaled)
        return upscaleBlurred (image, w, h);
    return juce::NativeImageType().convert (image);
}

void boxBlurLine (juce::uint8* pixels, int count, int stride, int n)
{
    if (pixels == nullptr || count <= 0 || n <= 0)
        return;
    thread_local std::vector<juce::uint8> scratch;
    scratch.resize (static_cast<size_t> (count) * 4);
    for (int i = 0; i < count; ++i)
        std::memcpy (scratch.data() + 4 * i, pixels + static_cast<std::ptrdiff_t> (i) * stride, 4);

    const auto window = 2 * n + 1;
    const auto at = [count] (int i)
    { return static_cast<size_t> (juce::jlimit (0, count - 1, i)) * 4; };
    for (int byte = 0; byte < 4; ++byte)
    {
        int sum = 0;
        for (int i = -n; i <= n; ++i)
            sum += scratch[at (i) + static_cast<size_t> (byte)];
        for (int k = 0; k < count; ++k)
        {
            pixels[static_cast<std::ptrdiff_t> (k) * stride + byte] = static_cast<juce::uint8> ((sum + window / 2) / window);
            sum += scratch[at (k + n + 1) + static_cast<size_t> (byte)];
            sum -= scratch[at (k - n) + static_cast<size_t> (byte)];
        }
    }
}

void boxBlurImage (juce::Image& image, int radius)
{
    if (radius <= 0 || ! image.isValid())
        return;
    jassert (image.getFormat() == juce::Image::ARGB);
    const auto n = halfWidthFor (radius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < data.height; ++y)
            boxBlurLine (data.getLinePointer (y), data.width, data.pixelStride, n);
        for (int x = 0; x < data.width; ++x)
            boxBlurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, n);
    }
}

//==============================================================================
bool drawLibraryImage (juce::Graphics& g, juce::Rectangle<int> bounds, CustomImageLibrary& library, LibraryImageCache& cache, const juce::String& selectedId)
{
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return false;
    const auto id = library.resolveId (selectedId);
    if (id == library.defaultId())
    {
        cache.reset();
        return false;
    }
    const auto source = library.imageFor (id);
    if (! source.isValid())
    {
        cache.reset();
        return false;
    }
    const auto s = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const auto pw = std::max (juce::roundToInt (static_cast<float> (bounds.getWidth()) * s), 1);
    const auto ph = std::max (juce::roundToInt (static_cast<float> (bounds.getHeight()) * s), 1);
    const auto style = library.textureSettingsFor (id);
    const auto texture = style.textured && MachineAssets::loaded() ? MachineAssets::bgTexture() : juce::Image();
    const auto image = cache.get (id, source, pw, ph, static_cast<float> (pw) / static_cast<float> (bounds.getWidth()), style, texture);
    if (! image.isValid())
        return false;
    if (g.getClipBounds().isEmpty())
        return true;
    // Prepared at the pixels it covers: drawn at those pixels it is a plain copy.
    if (pw == bounds.getWidth() && ph == bounds.getHeight())
        g.drawImageAt (image, bounds.getX(), bounds.getY());
    else
        ui::drawPreparedImage (g, image, bounds.toFloat());
    return true;
}
} // namespace tulo
