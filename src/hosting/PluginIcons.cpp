/*
 * Finds a VST3 bundle's picture on disk and brings it to 64 x 64. `loadIcon` looks in the bundle's
 * Contents/Resources folder, tries the icon files through `decodeIcoPng`, then the PNG files, and
 * passes the winner to `scaleTo64`. Failure travels as a null image, which the next step tests, so
 * unreadable or oversized files are passed over without an error.
 */
#include "hosting/PluginIcons.h"

#include <cstring>

namespace pluginIcons
{
namespace
{
    constexpr int iconSize = 64;
    constexpr juce::int64 maxIconFileBytes = 4 * 1024 * 1024;
    constexpr juce::int64 maxPngFileBytes = 2 * 1024 * 1024;
    constexpr float minAspect = 0.8f, maxAspect = 1.25f;
    const juce::uint8 pngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    juce::uint32 readLittleEndian32 (const juce::uint8* bytes)
    {
        return juce::ByteOrder::littleEndianInt (bytes);
    }

    juce::uint16 readLittleEndian16 (const juce::uint8* bytes)
    {
        return juce::ByteOrder::littleEndianShort (bytes);
    }

    bool hasPlausibleShape (const juce::Image& image)
    {
        // Width over height: 100 x 80 gives 1.25 and passes, 128 x 64 gives 2 and fails. The floor
        // of 1 prevents a division by zero.
        const auto aspect = static_cast<float> (image.getWidth()) / static_cast<float> (juce::jmax (1, image.getHeight()));
        return aspect >= minAspect && aspect <= maxAspect;
    }

    juce::Image iconFromIconFiles (const juce::File& resources)
    {
        juce::Array<juce::File> iconFiles;
        const auto preferred = resources.getChildFile ("Plugin.ico");
        if (preferred.existsAsFile())
            iconFiles.add (preferred);
        for (const auto& file : resources.findChildFiles (juce::File::findFiles, false, "*.ico"))
            if (! iconFiles.contains (file))
                iconFiles.add (file);

        // The first file that yields a picture wins, so `Plugin.ico` has to be at the front. A
        // file of 4 MiB or more is not read.
        for (const auto& file : iconFiles)
        {
            if (file.getSize() >= maxIconFileBytes)
                continue;
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
                continue;
            if (auto image = decodeIcoPng (bytes); image.isValid())
                return image;
        }
        return {};
    }

    juce::Image widestSquarishPng (const juce::File& resources)
    {
        juce::Image kept;
        for (const auto& file : resources.findChildFiles (juce::File::findFiles, false, "*.png"))
        {
            if (file.getSize() > maxPngFileBytes)
                continue;
            const auto image = juce::ImageFileFormat::loadFrom (file);
            if (! image.isValid() || ! hasPlausibleShape (image))
                continue;
            // Strictly wider, so the first of equally wide images stays.
            if (! kept.isValid() || image.getWidth() > kept.getWidth())
                kept = image;
        }
        return kept;
    }
} // namespace

juce::Image loadIcon (const juce::String& formatName, const juce::String& fileOrIdentifier)
{
    // The name must match exactly. The path is tested before a `juce::File` is made from it, as
    // that class expects absolute paths.
    if (formatName != "VST3" || ! juce::File::isAbsolutePath (fileOrIdentifier))
        return {};

    const juce::File bundle (fileOrIdentifier);
    const auto resources = bundle.getChildFile ("Contents").getChildFile ("Resources");
    if (! bundle.isDirectory() || ! resources.isDirectory())
        return {};

    if (auto image = iconFromIconFiles (resources); image.isValid())
        return scaleTo64 (image);
    return scaleTo64 (widestSquarishPng (resources));
}

juce::Image decodeIcoPng (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();
    // The size test comes first, so empty data is never read.
    if (size < 6 || readLittleEndian16 (bytes) != 0 || readLittleEndian16 (bytes + 2) != 1)
        return {};
    const size_t count = readLittleEndian16 (bytes + 4);
    // Six header bytes plus 16 per entry: 2 entries need 38 bytes.
    if (count < 1 || size < 6 + 16 * count)
        return {};

    juce::Image kept;
    for (size_t i = 0; i < count; ++i)
    {
        const auto* entry = bytes + 6 + 16 * i;
        const size_t length = readLittleEndian32 (entry + 8);
        const size_t offset = readLittleEndian32 (entry + 12);
        // Subtracting avoids an overflow in offset + length: with size 100, offset 90 and length
        // 20, the 10 bytes left are too few and the entry is skipped. The minimum of 8 keeps the
        // signature comparison within bounds.
        if (length < 8 || offset >= size || size - offset < length
            || std::memcmp (bytes + offset, pngSignature, sizeof (pngSignature)) != 0)
            continue;
        const auto image = juce::ImageFileFormat::loadFrom (bytes + offset, length);
        if (image.isValid() && (! kept.isValid() || image.getWidth() > kept.getWidth()))
            kept = image;
    }
    return kept;
}

juce::Image scaleTo64 (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    if (image.getWidth() == iconSize && image.getHeight() == iconSize)
        return image;

    // Starts transparent: a 128 x 96 image becomes 64 x 48 with 8 clear rows above and below.
    juce::Image scaled (juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g (scaled);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) iconSize, (float) iconSize), juce::RectanglePlacement::centred);
    return scaled;
}
} // namespace pluginIcons
