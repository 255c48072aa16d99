// The embedded artwork is measured, not compared with stored pictures: every image must be
// drawn art (shading, not a few flat fills), and the parts text is drawn over must stay dark
// or within their glass colour so the text reads.

#include "EmbeddedResources.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
// An unknown name gives a null image instead of stopping the run, so a misspelt or dropped
// resource shows up where a test asserts isValid().
juce::Image decoded (const char* name)
{
    int size = 0;
    const auto* data = EmbeddedResources::lookupByName (name, size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
}

// The suffix must be four characters, dot included, and the match is case-sensitive. The length
// check comes first because size() - 4 would wrap round on a shorter name.
bool isImage (const std::string& fileName)
{
    const auto ends = [&] (const char* suffix)
    { return fileName.size() > 4 && fileName.compare (fileName.size() - 4, 4, suffix) == 0; };
    return ends (".png") || ends (".jpg");
}

// Perceived brightness on the 0 to 255 scale. The weights add up to 1, so a grey of 100 gives 100,
// while pure green gives about 150 and pure blue about 29. Alpha plays no part.
float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

/** Luminance figures of the visible pixels of a region, sampled on a grid of about 40,000 points. */
struct Measure
{
    // The extremes start crossed so that the first sample replaces both. If a region has no
    // visible pixel they stay that way, and samples at 0 is what marks that case.
    float mean = 0.0f, minimum = 255.0f, maximum = 0.0f, deviation = 0.0f;
    float topThreeShare = 0.0f; // share of the samples taken by the three commonest colours
    int samples = 0;
};

// Gathers colours and brightness in one pass over the grid, then works out the figures from what
// was gathered. Coordinates outside the image read as transparent and so are left out.
Measure measure (const juce::Image& image, juce::Rectangle<int> area)
{
    Measure m;
    // The same step is used both ways: an 800 x 800 area gives sqrt (640000 / 40000) = 4, so 200 x
    // 200 points. The fraction is cut off, so 300 x 300 (1.5) keeps step 1 and takes all 90,000
    // pixels.
    const auto step = std::max (1, static_cast<int> (std::sqrt (static_cast<double> (area.getWidth()) * area.getHeight() / 40000.0)));
    std::map<juce::uint32, int> counts;
    std::vector<float> values;
    for (int y = area.getY(); y < area.getBottom(); y += step)
        for (int x = area.getX(); x < area.getRight(); x += step)
        {
            const auto c = image.getPixelAt (x, y);
            // Only fully transparent pixels are dropped, so the empty surround of a round part
            // doesn't darken its mean. A half-transparent pixel counts as much as an opaque one.
            if (c.getAlpha() == 0)
                continue;
            // Colours are counted by exact value, so two shades one step apart are separate
            // entries. That is what keeps a gradient's top-three share low.
            ++counts[c.getARGB()];
            values.push_back (luma (c));
        }
    m.samples = static_cast<int> (values.size());
    // Leaves before the divisions by the number of values below.
    if (values.empty())
        return m;
    for (const auto v : values)
    {
        m.mean += v;
        m.minimum = std::min (m.minimum, v);
        m.maximum = std::max (m.maximum, v);
    }
    m.mean /= static_cast<float> (values.size());
    for (const auto v : values)
        m.deviation += (v - m.mean) * (v - m.mean);
    // The spread around the finished mean, hence the second pass: values of 10 and 20 have a mean
    // of 15 and a deviation of 5.
    m.deviation = std::sqrt (m.deviation / static_cast<float> (values.size()));
    std::vector<int> sorted;
    for (const auto& [colour, count] : counts)
        sorted.push_back (count);
    // Sorting through reverse iterators puts the largest count first.
    std::sort (sorted.rbegin(), sorted.rend());
    int top = 0;
    // An image with fewer than three colours adds up what it has, giving a share of 1. Counts of
    // 50, 30, 10 and 10 give 90 / 100 = 0.9.
    for (std::size_t i = 0; i < std::min<std::size_t> (3, sorted.size()); ++i)
        top += sorted[i];
    m.topThreeShare = static_cast<float> (top) / static_cast<float> (values.size());
    return m;
}

// Lets a region be given independently of the picture's size: 0.3, 0.3, 0.4, 0.4 of a 200 x 100
// image is x 60, y 30, 80 wide and 40 high.
juce::Rectangle<int> fractionOf (const juce::Image& image, float x, float y, float w, float h)
{
    const auto fw = static_cast<float> (image.getWidth()), fh = static_cast<float> (image.getHeight());
    return juce::Rectangle<float> (x * fw, y * fh, w * fw, h * fh).toNearestInt();
}
} // namespace

TEST (EmbeddedArtwork, EveryImageIsShadedArtNotAFewFlatFills)
{
    int images = 0;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        if (! isImage (EmbeddedResources::fileNames[i]))
            continue;
        ++images;
        const auto name = EmbeddedResources::resourceNames[i];
        const auto image = decoded (name);
        ASSERT_TRUE (image.isValid()) << name;
        const auto m = measure (image, image.getBounds());
        ASSERT_GT (m.samples, 0) << name << " is fully transparent";
        // The old stand-ins were a frame, a panel and a block: three colours covered everything.
        EXPECT_LT (m.topThreeShare, 0.85f) << name;
        // Catches what the colour share misses: many distinct colours that are all nearly equally
        // bright.
        EXPECT_GT (m.deviation, 2.0f) << name;
    }
    // An exact count, so the loop can't pass by finding nothing to check. Adding or removing an
    // embedded image means changing this figure.
    EXPECT_EQ (images, 214);
}

TEST (EmbeddedArtwork, RoundPartsHaveTransparentCorners)
{
    for (const auto* name : { "knob_png", "ledon_png", "ledoff_png", "solomuteled_png", "record_png", "screw_png", "buttonnew_png",
                              "buttonpressednew_png", "buttonrednew_png", "buttonredpressednew_png", "fpvinylknob_png", "fpqv560knob_png" })
    {
        const auto image = decoded (name);
        ASSERT_TRUE (image.isValid()) << name;
        const auto w = image.getWidth() - 1, h = image.getHeight() - 1;
        for (const auto& corner : { juce::Point<int> (0, 0), { w, 0 }, { 0, h }, { w, h } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << name << " at " << corner.toString();
    }
}

/** The picture as the display shows it: negative sources are drawn with their channels inverted. */
juce::Image asShown (const char* name, bool negative)
{
    auto image = decoded (name).convertedToFormat (juce::Image::ARGB);
    if (negative)
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Inverting turns a brightness of 200 into 55, so the limits below apply to the
                // shown picture and not to the stored one. Alpha is kept.
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()), (juce::uint8) (255 - c.getBlue()), c.getAlpha()));
            }
    return image;
}

TEST (EmbeddedArtwork, LcdGlassStaysInItsColourBandWhereTheTextIsDrawn)
{
    struct Case
    {
        const char* name;
        bool negative;
    };
    const auto plainGlass = asShown ("realisticlcd_png", false);
    for (const auto& c : { Case { "realisticlcd_png", false }, Case { "realisticlcdnoreflection_png", false }, Case { "realisticlcdinverted_png", true },
                           Case { "realisticlcdnoreflectioninverted_png", true } })
    {
        const auto image = asShown (c.name, c.negative);
        ASSERT_TRUE (image.isValid()) << c.name;
        // The display draws its four lines inside the glass: 4.9 % in from the left, 14.1 % down.
        const auto text = fractionOf (image, 0.049f, 0.141f, 0.904f, 0.714f).reduced (6);
        const auto m = measure (image, text);
        // This uses the extremes and not the mean, so one sampled pixel far from the rest is
        // enough to fail.
        EXPECT_LT (m.maximum - m.minimum, 45.0f) << c.name << ": a block of another shade sits under the text";
        const auto centre = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
        if (c.negative)
            EXPECT_LT (m.maximum, 120.0f) << c.name << " does not show dark in negative";
        else
        {
            EXPECT_GT (m.minimum, 110.0f) << c.name;
            EXPECT_LT (m.maximum, 215.0f) << c.name;
            // Checked for the positive pictures only, since inverting the channels also reverses
            // which of green and red is larger.
            EXPECT_GT (centre.getGreen(), centre.getRed()) << c.name << " is not green glass";
        }
        // Either way the bezel shows as the same dark plastic.
        const auto bezel = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 16);
        EXPECT_LT (luma (bezel), 60.0f) << c.name;
        // The position comes from this image but is read in the plain glass too, so the pictures
        // are expected to share one size.
        EXPECT_NEAR (luma (bezel), luma (plainGlass.getPixelAt (image.getWidth() / 2, image.getHeight() / 16)), 3.0f) << c.name;
    }
    // The reflection is the only difference between the glare and the plain glass.
    const auto glare = measure (plainGlass, fractionOf (plainGlass, 0.4f, 0.2f, 0.3f, 0.6f));
    const auto noReflection = asShown ("realisticlcdnoreflection_png", false);
    const auto plain = measure (noReflection, fractionOf (noReflection, 0.4f, 0.2f, 0.3f, 0.6f));
    EXPECT_GT (glare.maximum, plain.maximum + 3.0f);
}

TEST (EmbeddedArtwork, LegendsAndNumbersSitOnDarkShadedCaps)
{
    // Pad numbers and key legends are drawn light, so the middle of each cap is dark and shaded.
    for (const auto* name : { "pad_jpg", "buttonnew_png", "buttonpressednew_png" })
    {
        const auto image = decoded (name);
        ASSERT_TRUE (image.isValid()) << name;
        const auto centre = fractionOf (image, 0.3f, 0.3f, 0.4f, 0.4f);
        const auto m = measure (image, centre);
        EXPECT_LT (m.mean, 120.0f) << name;
        EXPECT_GT (m.deviation, 0.5f) << name << " has a flat block in its middle";
    }
    const auto red = measure (decoded ("buttonrednew_png"), fractionOf (decoded ("buttonrednew_png"), 0.3f, 0.3f, 0.4f, 0.4f));
    // A fixed pixel, unlike the fractions above, so it has to be looked at again if the key is
    // redrawn at another size.
    const auto redCentre = decoded ("buttonrednew_png").getPixelAt (52, 50);
    EXPECT_GT (redCentre.getRed(), 2 * redCentre.getGreen()) << "the red key is not red";
    EXPECT_GT (red.deviation, 0.5f);
}

TEST (EmbeddedArtwork, PressedKeysAndLitLampsDifferAsTheyShould)
{
    const auto mean = [] (const char* name)
    {
        const auto image = decoded (name);
        return measure (image, image.getBounds()).mean;
    };
    // A lit lamp must be brighter by a clear margin, while a pressed key only has to be darker
    // than its released one.
    EXPECT_GT (mean ("ledon_png"), mean ("ledoff_png") + 30.0f);
    EXPECT_LT (mean ("buttonpressednew_png"), mean ("buttonnew_png"));
    EXPECT_LT (mean ("buttonredpressednew_png"), mean ("buttonrednew_png"));
}

TEST (EmbeddedArtwork, FaceplatesComeInEqualSizedActiveAndDimmerBypassedPairs)
{
    int pairs = 0;
    for (int i = 0; i < EmbeddedResources::resourceCount; ++i)
    {
        const std::string active = EmbeddedResources::resourceNames[i];
        const auto at = active.find ("active_");
        if (active.rfind ("fp", 0) != 0 || at == std::string::npos)
            continue;
        // The 7 is the length of "active_": a name made of a prefix, "active_" and "png" becomes
        // the prefix, "bypassed_" and "png". Pairs are found from the active side alone, and a
        // missing partner fails the validity check below.
        const auto bypassed = active.substr (0, at) + "bypassed_" + active.substr (at + 7);
        const auto on = decoded (active.c_str()), off = decoded (bypassed.c_str());
        ASSERT_TRUE (on.isValid() && off.isValid()) << active;
        EXPECT_EQ (on.getBounds(), off.getBounds()) << active;
        const auto onMean = measure (on, on.getBounds()).mean, offMean = measure (off, off.getBounds()).mean;
        // With an active mean of 100, the bypassed plate has to stay below 80.
        EXPECT_LT (offMean, onMean * 0.8f) << bypassed << " is not dimmed";
        ++pairs;
    }
    EXPECT_EQ (pairs, 30);
}

TEST (EmbeddedArtwork, MenuAndDialogIconsStayInsideTheirBoxes)
{
    // A pictogram that runs off its box is cut where the menu or dialog draws it.
    for (const auto* name : { "delete_png", "editwaveform_png", "helpbutton_png", "load_png", "loadsourcefiles_png", "loadsourcelibrary_png",
                              "loadsourcephotos_png", "mute_png", "normalize_png", "rename_png", "resample_png", "reverse_png", "solo_png",
                              "switchdrum_png", "switchpiano_png", "settings_png" })
    {
        SCOPED_TRACE (name);
        const auto image = decoded (name).convertedToFormat (juce::Image::ARGB);
        ASSERT_TRUE (image.isValid());
        const auto w = image.getWidth(), h = image.getHeight();
        int edgeInk = 0;
        juce::Rectangle<int> ink;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Alpha of 32 or less doesn't count as ink, so a faint soft edge may reach the
                // border.
                if (image.getPixelAt (x, y).getAlpha() <= 32)
                    continue;
                // The first inked pixel starts the box and later ones stretch it: (3, 4) and (10,
                // 8) give a box at 3, 4 that is 8 wide and 5 high.
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
                edgeInk += (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? 1 : 0;
            }
        EXPECT_EQ (edgeInk, 0) << "the pictogram touches its box's edge";
        // A blank icon has no ink on its edge either, so it would pass the check above.
        ASSERT_FALSE (ink.isEmpty());
        // Nor is it a speck in a corner: it fills its box in at least one direction.
        EXPECT_GE (std::max (static_cast<float> (ink.getWidth()) / w, static_cast<float> (ink.getHeight()) / h), 0.45f) << ink.toString();
        // In a box 64 wide, the ink's centre may lie from 24 to 40.
        EXPECT_LE (std::abs (ink.getCentreX() - w / 2), w / 8) << ink.toString();
        EXPECT_LE (std::abs (ink.getCentreY() - h / 2), h / 8) << ink.toString();
    }
}
