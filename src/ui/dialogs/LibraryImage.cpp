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
            const auto crop = source.getClippedImage ({ (sw - cw) / 2, (sh - ch) / 2, cw, ch });
            g.drawImageAt (crop.rescaled (rw, rh, juce::Graphics::highResamplingQuality), 0, 0);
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
        image = image.rescaled (w, h, juce::Graphics::highResamplingQuality);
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
