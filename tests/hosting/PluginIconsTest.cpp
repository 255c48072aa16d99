/*
 * Writes small icon and PNG files into a temporary VST3 bundle and checks which image is loaded
 * from it and how that is scaled to 64 x 64. The images are single-coloured, so one pixel tells
 * which source was chosen. Further tests cover the shared icon cache: it keeps loaded icons as
 * long as somebody holds it, and it draws a square with a letter when no variant has an icon.
 */
#include "hosting/PluginIcons.h"
#include "hosting/PluginIconCache.h"

#include <gtest/gtest.h>
#include <memory>

namespace tulo
{
namespace
{
    // The pixels are left uninitialised at first, because `clear` sets every one of them right
    // after.
    juce::Image solidImage (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::MemoryBlock pngBytes (const juce::Image& image)
    {
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }

    /** The start of a 32 x 32 BMP entry as icon files hold them: a bitmap header, no PNG. */
    juce::MemoryBlock bmpEntryBytes()
    {
        // Integers are written low byte first, as the bitmap header needs. The height is 64 for a
        // 32 pixel image because a bitmap in an icon file counts the colour rows and the mask rows
        // together.
        juce::MemoryOutputStream stream;
        stream.writeInt (40);
        stream.writeInt (32);
        stream.writeInt (64);
        stream.writeShort (1);
        stream.writeShort (32);
        // 16 bytes are written so far. Six of the integers fill the header up to its 40 bytes, and
        // the other 1024 are the pixels.
        for (int i = 0; i < 32 * 32 + 6; ++i)
            stream.writeInt (0x7f00ff00);
        return stream.getMemoryBlock();
    }

    /** An icon file of the given entries, in the public layout. */
    juce::MemoryBlock icoFile (const std::vector<juce::MemoryBlock>& entries)
    {
        juce::MemoryOutputStream stream;
        stream.writeShort (0);
        stream.writeShort (1);
        stream.writeShort ((short) entries.size());
        // The image data starts after the 6 byte header and one 16 byte directory record per
        // entry: with three entries, at 6 + 48 = 54.
        auto offset = 6 + 16 * (int) entries.size();
        for (const auto& entry : entries)
        {
            // The first eight bytes of a record, width and height among them, stay zero. The
            // directory therefore says nothing about the image sizes, and a reader has to take
            // them from the images.
            for (int i = 0; i < 8; ++i)
                stream.writeByte (0);
            stream.writeInt ((int) entry.getSize());
            stream.writeInt (offset);
            offset += (int) entry.getSize();
        }
        // The data has to follow in the order of the directory, without gaps, or the offsets
        // written above would point into the wrong entry.
        for (const auto& entry : entries)
            stream.write (entry.getData(), entry.getSize());
        return stream.getMemoryBlock();
    }

    /** A throw-away VST3 bundle folder with a resources folder to fill. */
    struct Bundle
    {
        // Creating the resources folder creates its parents too, the bundle folder included.
        Bundle()
        {
            resources().createDirectory();
        }
        // The folder on disk belongs to this object and goes with it, also when a failed assertion
        // ends a test early.
        ~Bundle() { root.deleteRecursively(); }

        juce::File resources() const { return folder().getChildFile ("Contents").getChildFile ("Resources"); }
        juce::File folder() const { return root.getChildFile ("Test.vst3"); }
        juce::String path() const { return folder().getFullPathName(); }

        void write (const char* name, const juce::MemoryBlock& bytes) const { resources().getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()); }

        // An unused name is picked for each bundle, so folders left from elsewhere are not written
        // into.
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-icons", {});
    };

    juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

TEST (PluginIcons, AnIconFileGivesItsWidestPngScaledTo64)
{
    Bundle bundle;
    // The bitmap comes first and has to be skipped, not taken as the end of the search. Of the two
    // PNGs the red one wins by its width of 256 against 48.
    bundle.write ("Plugin.ico", icoFile ({ bmpEntryBytes(), pngBytes (solidImage (256, 256, juce::Colours::red)), pngBytes (solidImage (48, 48, juce::Colours::blue)) }));

    const auto icon = pluginIcons::loadIcon ("VST3", bundle.path());
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 64);
    EXPECT_EQ (icon.getHeight(), 64);
    EXPECT_EQ (pixel (icon, 32, 32), juce::Colours::red);
    // The corner is red too: a square image fills the whole 64 x 64 without a border.
    EXPECT_EQ (pixel (icon, 0, 0), juce::Colours::red);
}

TEST (PluginIcons, AnIconFileOfBitmapsOnlyGoesOnToTheNextFileThenToPngs)
{
    Bundle bundle;
    // The name of this file matches the plug-in icon best, but it holds no PNG, so the search has
    // to go on to the other icon file.
    bundle.write ("Plugin.ico", icoFile ({ bmpEntryBytes() }));
    bundle.write ("other.ico", icoFile ({ pngBytes (solidImage (32, 32, juce::Colours::green)) }));
    EXPECT_EQ (pixel (pluginIcons::loadIcon ("VST3", bundle.path()), 10, 10), juce::Colours::green);

    // The bitmap-only icon file is still there; PNG files get their turn when no icon file gives
    // an image. With the PNG removed as well, nothing is left to load.
    bundle.resources().getChildFile ("other.ico").deleteFile();
    bundle.write ("picture.png", pngBytes (solidImage (128, 128, juce::Colours::blue)));
    EXPECT_EQ (pixel (pluginIcons::loadIcon ("VST3", bundle.path()), 10, 10), juce::Colours::blue);

    bundle.resources().getChildFile ("picture.png").deleteFile();
    EXPECT_FALSE (pluginIcons::loadIcon ("VST3", bundle.path()).isValid());
}

TEST (PluginIcons, PngFilesOutsideTheShapeLimitAreRefusedNearSquaresLetterBoxed)
{
    Bundle bundle;
    // Twice as wide as high is refused, while 110 x 100 below is accepted. The wide file stays in
    // the folder, so the second load has to pass over it.
    bundle.write ("wide.png", pngBytes (solidImage (200, 100, juce::Colours::red)));
    EXPECT_FALSE (pluginIcons::loadIcon ("VST3", bundle.path()).isValid());

    bundle.write ("near.png", pngBytes (solidImage (110, 100, juce::Colours::blue)));
    const auto icon = pluginIcons::loadIcon ("VST3", bundle.path());
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 64);
    // 110 x 100 fills the width and leaves about 3 px transparent above and below.
    EXPECT_EQ (pixel (icon, 32, 32), juce::Colours::blue);
    EXPECT_EQ (pixel (icon, 0, 32), juce::Colours::blue);
    EXPECT_EQ (pixel (icon, 32, 0).getAlpha(), 0);
    EXPECT_EQ (pixel (icon, 32, 63).getAlpha(), 0);
}

TEST (PluginIcons, A64PixelImageIsReturnedUnscaledAndNullStaysNull)
{
    const auto image = solidImage (64, 64, juce::Colours::red);
    // Comparing two framework images compares the pixel data they share, not the colours. Equality
    // therefore shows that the same image came back and not a scaled copy.
    EXPECT_EQ (pluginIcons::scaleTo64 (image), image);
    EXPECT_FALSE (pluginIcons::scaleTo64 ({}).isValid());
}

TEST (PluginIcons, OtherFormatsSingleFilesAndMalformedIconsGiveNothing)
{
    Bundle bundle;
    // The bundle holds a good icon, so the empty results below are due to the format or the path
    // alone. Passing the icon file itself also gives nothing, since a bundle folder is expected.
    bundle.write ("Plugin.ico", icoFile ({ pngBytes (solidImage (32, 32, juce::Colours::green)) }));
    EXPECT_FALSE (pluginIcons::loadIcon ("AudioUnit", bundle.path()).isValid());
    EXPECT_FALSE (pluginIcons::loadIcon ("VST3", bundle.resources().getChildFile ("Plugin.ico").getFullPathName()).isValid());
    EXPECT_FALSE (pluginIcons::loadIcon ("VST3", "not a path").isValid());

    auto truncated = icoFile ({ pngBytes (solidImage (32, 32, juce::Colours::green)) });
    // The directory still gives the full size of the PNG, so the entry now reaches 20 bytes past
    // the end of the data.
    truncated.setSize (truncated.getSize() - 20);
    EXPECT_FALSE (pluginIcons::decodeIcoPng (truncated).isValid());
    // Four bytes are less than the 6 byte header.
    EXPECT_FALSE (pluginIcons::decodeIcoPng (juce::MemoryBlock (4, true)).isValid());
    auto wrongType = icoFile ({ pngBytes (solidImage (32, 32, juce::Colours::green)) });
    // Byte 2 is the low byte of the type field, which is 1 for icons. The rest of the file stays
    // valid, so the type alone has to cause the refusal.
    static_cast<juce::uint8*> (wrongType.getData())[2] = 2;
    EXPECT_FALSE (pluginIcons::decodeIcoPng (wrongType).isValid());
}

//==============================================================================
TEST (PluginIconCache, EachVariantLoadsOnceAndAgainAfterEveryHolderHasGone)
{
    Bundle bundle;
    bundle.write ("Plugin.ico", icoFile ({ pngBytes (solidImage (64, 64, juce::Colours::green)) }));

    // Both calls give the same cache while somebody holds it. The test drops the holders one by
    // one further down.
    auto holder = PluginIconCache::shared();
    auto second = PluginIconCache::shared();
    EXPECT_EQ (holder, second);
    EXPECT_TRUE (holder->iconFor ("VST3", bundle.path()).isValid());
    // The other format is its own key: it looks at the bundle now, after the icon is gone.
    bundle.resources().getChildFile ("Plugin.ico").deleteFile();
    EXPECT_TRUE (holder->iconFor ("VST3", bundle.path()).isValid());
    EXPECT_FALSE (holder->iconFor ("AudioUnit", bundle.path()).isValid());

    bundle.write ("Plugin.ico", icoFile ({ pngBytes (solidImage (64, 64, juce::Colours::green)) }));
    EXPECT_FALSE (holder->iconFor ("AudioUnit", bundle.path()).isValid());

    holder.reset();
    EXPECT_TRUE (PluginIconCache::shared()->iconFor ("VST3", bundle.path()).isValid());
    bundle.resources().getChildFile ("Plugin.ico").deleteFile();
    // The last holder goes after the file was deleted. The next call starts with a new cache,
    // which has to look at the disk and finds no icon; the old one would still have had it. The
    // holder returned inside an expression lasts only until that statement ends.
    second.reset();
    EXPECT_FALSE (PluginIconCache::shared()->iconFor ("VST3", bundle.path()).isValid());
}

TEST (PluginIconCache, DrawsTheChosenIconElseAnotherVariantsElseALetterSquare)
{
    Bundle bundle;
    bundle.write ("Plugin.ico", icoFile ({ pngBytes (solidImage (64, 64, juce::Colours::green)) }));
    const auto cache = PluginIconCache::shared();
    const auto fill = juce::Colours::grey, letter = juce::Colours::white;

    // Draws on a fully transparent 40 x 40 image, so a pixel with alpha 0 is one the cache did not
    // paint.
    auto draw = [&] (const juce::StringArray& formats, const juce::StringArray& files, int chosen, const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        cache->drawBestIcon (g, { 0.0f, 0.0f, 40.0f, 40.0f }, formats, files, chosen, name, fill, letter);
        return image;
    };
    // Counts exact matches only, so the blended pixels at the edge of a letter are left out.
    auto countOf = [] (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    };

    // The chosen variant is the AudioUnit at index 1, which has no icon, so the one of the VST3
    // variant at index 0 is drawn.
    const auto fromOtherVariant = draw ({ "VST3", "AudioUnit" }, { bundle.path(), "AudioUnit:Effects/x" }, 1, "Comp");
    EXPECT_EQ (fromOtherVariant.getPixelAt (20, 20), juce::Colours::green);

    // The name starts with a blank, which must not be taken as the letter. The check below asks
    // for more than 20 letter pixels and so does not depend on the exact shape of the font.
    const auto letterSquare = draw ({ "AudioUnit" }, { "AudioUnit:Effects/x" }, 0, " comp");
    EXPECT_EQ (letterSquare.getPixelAt (2, 20), fill);
    EXPECT_EQ (letterSquare.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
    EXPECT_GT (countOf (letterSquare, letter), 20);

    // An empty name and one that starts with a letter outside ASCII give the plain square without
    // a letter. The format and file lists are empty here, so the chosen index 0 points at nothing
    // and has to be tolerated.
    for (const auto& name : { juce::String(), juce::String (juce::CharPointer_UTF8 ("\xc3\x89tude")) })
    {
        const auto blank = draw ({}, {}, 0, name);
        EXPECT_EQ (blank.getPixelAt (2, 20), fill);
        EXPECT_EQ (countOf (blank, letter), 0);
    }
}
} // namespace tulo
