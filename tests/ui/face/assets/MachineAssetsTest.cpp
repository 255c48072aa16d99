/*
 * Exercises the process-wide store of embedded typefaces and pictures through its user count, its
 * decode counter and the pixels it hands out. Users raise the count with acquire, a scoped holder
 * or a processor, and the release that brings it to zero empties the store. Because that state
 * outlives a test, decode counts are compared as differences, and each test gives back the users
 * it added. Sharing is judged by comparing getPixelData: equal pointers mean the same block of
 * pixels, so no second decode or tint took place. The remaining tests work on small hand-made
 * images whose expected pixels can be calculated.
 */
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/face/assets/ImageTint.h"

#include <gtest/gtest.h>

namespace
{
// Measures the weight of drawn text by counting pixels over the whole canvas, so the result is an
// amount of ink and not a horizontal extent. Thicker strokes raise it even when the letters take
// up the same room.
float inkWidth (const juce::Font& font, const juce::String& text)
{
    // Cleared to transparent on creation, so any alpha found later was put there by the text.
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    {
        // The Graphics lives in a block of its own and is gone before the pixels are read, so
        // whatever drawing it still holds has reached the image by then.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // The last argument turns the ellipsis off: text too wide for the canvas would not be
        // shortened with dots that add ink of their own.
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    }

    // A pixel counts when its alpha is above 128, roughly half covered or more. Faint antialiasing
    // fringes are left out; an alpha of exactly 128 does not count.
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

    // Returned as a float so that a caller can compare two counts by ratio.
    return static_cast<float> (inked);
}
} // namespace

// Seven of the getters are accepted with any family name that begins with "DejaVu Sans", so a
// longer name such as "DejaVu Sans Mono" passes as well. The eighth must match its name exactly
// and is checked apart.
TEST (MachineAssetsFonts, GiveTheEmbeddedFacesAtTheAskedHeight)
{
    // Keeps the assets loaded while the fonts are asked for. Without a user, getters such as
    // europaBoldFont and lcdFont answer with system fonts, and the name checks would fail.
    const tulo::test::ScopedMachineAssets assets;
    for (const auto& font : { MachineAssets::europaFont (14.0f), MachineAssets::europaBoldFont (14.0f),
                              MachineAssets::kirtBoldFont (14.0f), MachineAssets::timegoingFont (14.0f),
                              MachineAssets::tekoFont (14.0f), MachineAssets::unsciiFont (14.0f),
                              MachineAssets::lcdFont (14.0f) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_TRUE (font.getTypefaceName().startsWith ("DejaVu Sans")) << font.getTypefaceName();
    }
    const auto display = MachineAssets::bebasFont (14.0f);
    EXPECT_FLOAT_EQ (display.getHeight(), 14.0f);
    EXPECT_EQ (display.getTypefaceName(), "Bebas Neue");
}

// Compares two faces at the same height with the same word, so the difference in ink comes from
// the face. With 1000 inked pixels in the regular face, the bold one needs more than 1150.
TEST (MachineAssetsFonts, TheBoldFaceDrawsHeavierStrokesThanTheRegularOne)
{
    const tulo::test::ScopedMachineAssets assets;
    const auto regular = inkWidth (MachineAssets::europaFont (22.0f), "Plugins");
    const auto bold = inkWidth (MachineAssets::europaBoldFont (22.0f), "Plugins");

    // Rules out a regular face that draws nothing: its count of 0 would let any bold ink at all
    // pass the ratio below.
    EXPECT_GT (regular, 0.0f);
    EXPECT_GT (bold, regular * 1.15f);
}

// Walks the user count through 0, 1, 2, 1, 0, a surplus release at 0, then 1 and 0 again, and
// checks at each stage what is loaded and how many decodes were added.
TEST (MachineAssetsLifecycle, DecodesOncePerProcessAndFreesWithTheLastUser)
{
    // The steps below count users from zero. One left behind by an earlier test would keep the
    // assets loaded after the last release here.
    ASSERT_FALSE (MachineAssets::loaded());

    // Earlier tests in the same process may have decoded pictures already, so the counter is read
    // first and differences are compared.
    const auto before = MachineAssets::decodeCount();
    MachineAssets::acquire();
    ASSERT_TRUE (MachineAssets::loaded());
    EXPECT_EQ (MachineAssets::decodeCount() - before, 0) << "nothing is decoded before it is asked for";
    EXPECT_EQ (MachineAssets::knob().getWidth(), 200);
    EXPECT_EQ (MachineAssets::knob().getHeight(), 200);
    EXPECT_EQ (MachineAssets::decodeCount() - before, 1) << "a picture decodes on its first use, once";

    MachineAssets::acquire();
    EXPECT_EQ (MachineAssets::knob().getWidth(), 200);
    EXPECT_EQ (MachineAssets::decodeCount() - before, 1) << "the second user decodes nothing";

    // Leaves a colour override for kind 0 in place on purpose. It must vanish with the last
    // release, which the comparison of button (false) with buttonNew checks after the next
    // acquire.
    MachineAssets::setSkinColour (0, juce::Colour (0xff20a040));
    // Two users become one, so the store has to stay. The pictures asked for next include some not
    // used before, which shows that it still decodes on demand.
    MachineAssets::releaseAll();
    EXPECT_TRUE (MachineAssets::loaded());
    EXPECT_EQ (MachineAssets::knob().getWidth(), 200);
    EXPECT_EQ (MachineAssets::realisticLcd().getWidth(), 574);
    EXPECT_TRUE (MachineAssets::mixerStrip (true).isValid());

    MachineAssets::releaseAll();
    EXPECT_FALSE (MachineAssets::loaded());
    // With no user these getters answer with a null image; asking for a picture does not load the
    // assets again.
    EXPECT_TRUE (MachineAssets::knob().isNull());
    EXPECT_TRUE (MachineAssets::stripLabelPlate().isNull());
    EXPECT_TRUE (MachineAssets::button (false).isNull());

    // A release without a user changes nothing.
    MachineAssets::releaseAll();
    EXPECT_FALSE (MachineAssets::loaded());

    // One acquire is enough to load again, so the surplus release above left no debt in the user
    // count.
    MachineAssets::acquire();
    const auto again = MachineAssets::decodeCount();
    EXPECT_EQ (MachineAssets::knob().getWidth(), 200);
    EXPECT_EQ (MachineAssets::decodeCount() - again, 1) << "a new first user decodes again";
    // Equal pixel blocks mean that button hands out the plain artwork and not a tinted copy,
    // although an override was set during the previous load.
    EXPECT_EQ (MachineAssets::button (false).getPixelData(), MachineAssets::buttonNew().getPixelData()) << "skins start unset";
    MachineAssets::releaseAll();
    EXPECT_FALSE (MachineAssets::loaded());
}

// The first request for one faceplate decodes a whole group of more than 60 pictures. Later
// requests for other plates are then answered from that group without raising the counter.
TEST (MachineAssetsLifecycle, FaceplatesDecodeOnFirstUseOnce)
{
    const tulo::test::ScopedMachineAssets assets;
    const auto before = MachineAssets::decodeCount();

    EXPECT_EQ (MachineAssets::fpReverbActive().getWidth(), 4832);
    EXPECT_EQ (MachineAssets::fpReverbActive().getHeight(), 864);
    // Taken after the first plate request, so it holds the cost of the group. The later comparison
    // must find exactly this number again.
    const auto plates = MachineAssets::decodeCount() - before;
    EXPECT_GT (plates, 60);

    EXPECT_EQ (MachineAssets::delayFaceplate (1, true).getWidth(), 2416);
    EXPECT_EQ (MachineAssets::autowahFaceplate (1, false).getWidth(), 4832);
    EXPECT_EQ (MachineAssets::decodeCount() - before, plates);

    // Numbers outside the known plates give a null image, for either value of the flag. Index 1 is
    // accepted by both getters above, while 3 and -1 for the delay and 2 for the autowah are not.
    for (const auto& empty : { MachineAssets::delayFaceplate (3, false), MachineAssets::delayFaceplate (-1, true),
                               MachineAssets::autowahFaceplate (2, false), MachineAssets::autowahFaceplate (2, true) })
        EXPECT_TRUE (empty.isNull());
}

// A processor counts as a user for as long as it lives. The nesting of the blocks sets the order
// of destruction: second goes first and the assets stay, then first goes and they are freed.
TEST (MachineAssetsLifecycle, ProcessorsAreUsersOfTheAssets)
{
    // Declared before the processors, so it is destroyed after both of them.
    const tulo::test::TemporaryHome home;
    ASSERT_FALSE (MachineAssets::loaded());
    {
        auto first = std::make_unique<PluginProcessor>();
        EXPECT_TRUE (MachineAssets::loaded());
        // Read after the first processor is complete, so whatever its construction decoded is not
        // charged to the second.
        const auto decodes = MachineAssets::decodeCount();
        {
            PluginProcessor second;
            EXPECT_EQ (MachineAssets::decodeCount(), decodes);
        }
        EXPECT_TRUE (MachineAssets::loaded());
    }
    EXPECT_FALSE (MachineAssets::loaded());
}

// Covers sharedImage and sharedTintedIcon in three stages: without a user, with one user, and with
// a new user after the store was emptied.
TEST (MachineAssetsLifecycle, SharedImagesDecodeOncePerUseOfTheAssetsAndGoWithTheLastUser)
{
    ASSERT_FALSE (MachineAssets::loaded());

    // Without a user nothing is kept: every caller decodes its own picture.
    auto before = MachineAssets::decodeCount();
    // Two calls without a user give two separate pixel blocks and two decodes. Both images are
    // held at once, so their addresses cannot coincide through reuse of memory.
    const auto alone = MachineAssets::sharedImage ("sidebarbuttonlit_png");
    const auto aloneAgain = MachineAssets::sharedImage ("sidebarbuttonlit_png");
    ASSERT_TRUE (alone.isValid());
    EXPECT_EQ (alone.getWidth(), 331);
    EXPECT_NE (alone.getPixelData(), aloneAgain.getPixelData());
    EXPECT_EQ (MachineAssets::decodeCount() - before, 2);

    {
        // Becomes the one user for this block. Its destructor at the closing brace is the last
        // release, which the final part of the test relies on.
        tulo::test::ScopedMachineAssets assets;
        before = MachineAssets::decodeCount();
        const auto first = MachineAssets::sharedImage ("sidebarbuttonlit_png");
        const auto second = MachineAssets::sharedImage ("sidebarbuttonlit_png");
        EXPECT_EQ (first.getPixelData(), second.getPixelData());
        EXPECT_EQ (MachineAssets::decodeCount() - before, 1);
        // An unknown name yields a null image, unlike undecodable bytes, which yield a placeholder
        // picture.
        EXPECT_TRUE (MachineAssets::sharedImage ("nosuchpicture_png").isNull());
        EXPECT_TRUE (MachineAssets::sharedImage ("").isNull());
        EXPECT_EQ (MachineAssets::decodeCount() - before, 1) << "a missing picture decodes nothing";

        // The store holds its own reference: a caller dropping its copy keeps the picture shared.
        const auto* pixels = first.getPixelData();
        {
            auto dropped = MachineAssets::sharedImage ("sidebarbase_png");
        }
        EXPECT_EQ (MachineAssets::sharedImage ("sidebarbuttonlit_png").getPixelData(), pixels);
        // One decode for sidebarbuttonlit_png and one for sidebarbase_png make 2. Asking for the
        // first again after the other was dropped adds nothing.
        EXPECT_EQ (MachineAssets::decodeCount() - before, 2);

        // Tinted copies are made once per colour from the one decoded picture.
        const auto dark = MachineAssets::sharedTintedIcon ("mixericon_png", juce::Colour (0xff333333));
        const auto light = MachineAssets::sharedTintedIcon ("mixericon_png", juce::Colour (0xffefefef));
        EXPECT_EQ (MachineAssets::sharedTintedIcon ("mixericon_png", juce::Colour (0xff333333)).getPixelData(), dark.getPixelData());
        EXPECT_NE (light.getPixelData(), dark.getPixelData());
        // Three requests in two colours added a single decode, from 2 to 3: the copies differ in
        // pixels but come from the same decoded icon.
        EXPECT_EQ (MachineAssets::decodeCount() - before, 3);
        EXPECT_TRUE (MachineAssets::sharedTintedIcon ("nosuchpicture_png", juce::Colour (0xff333333)).isNull());
    }

    ASSERT_FALSE (MachineAssets::loaded());
    tulo::test::ScopedMachineAssets again;
    before = MachineAssets::decodeCount();
    EXPECT_TRUE (MachineAssets::sharedImage ("sidebarbuttonlit_png").isValid());
    EXPECT_EQ (MachineAssets::decodeCount() - before, 1) << "the last user's release emptied the store";
}

// The tint replaces the colour of a pixel and keeps its alpha. The three kinds of pixel here are
// opaque, half transparent and clear.
TEST (MachineAssetsImages, ATintedIconTakesTheColourAndKeepsTheShape)
{
    juce::Image icon (juce::Image::ARGB, 4, 2, true);
    icon.setPixelAt (0, 0, juce::Colour (0xff102030));
    icon.setPixelAt (1, 0, juce::Colour (0x80ffffff));
    const auto tinted = MachineAssets::tintIcon (icon, juce::Colour (0xff333333));
    ASSERT_EQ (tinted.getBounds(), icon.getBounds());
    EXPECT_EQ (tinted.getPixelAt (0, 0), juce::Colour (0xff333333));
    // Alpha alone is compared at partial coverage: an ARGB image stores colours multiplied by
    // alpha, so the channels may come back slightly rounded.
    EXPECT_EQ (tinted.getPixelAt (1, 0).getAlpha(), 0x80);
    EXPECT_EQ (tinted.getPixelAt (3, 1).getAlpha(), 0);
    EXPECT_EQ (icon.getPixelAt (0, 0), juce::Colour (0xff102030)) << "the source is left alone";
    EXPECT_TRUE (MachineAssets::tintIcon ({}, juce::Colours::red).isNull());
}

// Undecodable input still yields a valid 64 by 64 picture: magenta with a white frame and both
// diagonals in white.
TEST (MachineAssetsImages, BadBytesGiveTheMagentaPlaceholder)
{
    const char junk[] = "not an image at all";
    // The three sizes stand for no data at all, with a null pointer, the first four bytes of the
    // text, and the whole array including its terminating zero.
    for (const auto size : { 0, 4, static_cast<int> (sizeof (junk)) })
    {
        const auto image = MachineAssets::decodeImageOrPlaceholder (size == 0 ? nullptr : junk, size);
        ASSERT_EQ (image.getWidth(), 64);
        ASSERT_EQ (image.getHeight(), 64);
        EXPECT_EQ (image.getPixelAt (32, 10).getARGB(), 0xffff00ffu) << "fill";
        EXPECT_EQ (image.getPixelAt (0, 32).getARGB(), 0xffffffffu) << "frame";
        EXPECT_EQ (image.getPixelAt (63, 32).getARGB(), 0xffffffffu) << "frame";
        // The first diagonal holds points with x equal to y, as (20, 20). The second holds those
        // with x + y = 63, and 43 + 20 = 63. The fill was sampled at (32, 10), which lies on
        // neither.
        EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xffffffffu) << "diagonal";
        EXPECT_EQ (image.getPixelAt (43, 20).getARGB(), 0xffffffffu) << "diagonal";
    }
}

TEST (MachineAssetsImages, StripPartsAreCutFromTheMixerStrips)
{
    const tulo::test::ScopedMachineAssets assets;
    const auto& dark = MachineAssets::mixerStrip (true);
    ASSERT_EQ (dark.getWidth(), 302);

    // (0.201342 .. 0.45302) × 302 widened to whole pixels: 60 .. 137.
    EXPECT_EQ (MachineAssets::stripLeftButton().getWidth(), 77);
    // An image's bounds start at (0, 0), so equal bounds mean equal size: both button parts are 77
    // pixels wide and equally high.
    EXPECT_EQ (MachineAssets::stripLeftButtonBlank().getBounds(), MachineAssets::stripLeftButton().getBounds());
    EXPECT_TRUE (MachineAssets::stripRightButton().isValid());
    EXPECT_TRUE (MachineAssets::stripLedSocket().isValid());
    EXPECT_TRUE (MachineAssets::stripLabelPlate().isValid());
    EXPECT_NE (MachineAssets::stripLeftButton().getPixelData(), dark.getPixelData()) << "parts own their pixels";

    // The area is given in fractions of the source. A left edge at 1.5 × 302 = 453 lies beyond the
    // picture, so nothing overlaps and the result is null.
    EXPECT_TRUE (MachineAssets::cropRelative (dark, { 1.5f, 0.0f, 0.2f, 0.2f }).isNull());
    EXPECT_TRUE (MachineAssets::cropRelative ({}, { 0.0f, 0.0f, 1.0f, 1.0f }).isNull());
}

TEST (MachineAssetsImages, BlendMiddleBandChangesOnlyTheCentreOfASmallImage)
{
    // Red grows by 100 per row and blue by 50 per column, so neighbouring pixels differ and a
    // changed or moved one shows up. The centre starts with red 100 and blue 50.
    juce::Image image (juce::Image::ARGB, 3, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixelAt (x, y, juce::Colour::fromRGBA (static_cast<juce::uint8> (y * 100), 0, static_cast<juce::uint8> (x * 50), 255));
    // A real copy is needed: a plain juce::Image assignment shares its pixels, and the comparison
    // would then look at the changed image twice.
    const auto original = image.createCopy();

    MachineAssets::blendMiddleBand (image);

    for (int y = 0; y < 3; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            if (x != 1 || y != 1)
            {
                EXPECT_EQ (image.getPixelAt (x, y), original.getPixelAt (x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ (image.getPixelAt (1, 1).getRed(), 100);
    EXPECT_EQ (image.getPixelAt (1, 1).getBlue(), 50);
}

// The face is measured from the smaller width and height of the two crops, while the result keeps
// the size of the dark one.
TEST (MachineAssetsImages, ComposedStripButtonTakesTheLightFaceWithinTheSmallerCrop)
{
    // Each crop is the smaller one in a single direction, so the width must come from the light
    // crop, min (100, 80) = 80, and the height from the dark one, min (40, 50) = 40.
    juce::Image dark (juce::Image::ARGB, 100, 40, true), light (juce::Image::ARGB, 80, 50, true);
    dark.clear (dark.getBounds(), juce::Colours::black);
    light.clear (light.getBounds(), juce::Colours::white);

    const auto composed = MachineAssets::composeStripButton (dark, light);
    ASSERT_EQ (composed.getWidth(), 100);
    // W = 80, H = 40: the face spans x 5..68 and y 3..34.
    EXPECT_EQ (composed.getPixelAt (5, 3), juce::Colours::white);
    EXPECT_EQ (composed.getPixelAt (67, 33), juce::Colours::white);
    // The upper limits are exclusive: column 67 is still white and column 68 is dark again, as are
    // rows 33 and 34.
    EXPECT_EQ (composed.getPixelAt (68, 20), juce::Colours::black);
    EXPECT_EQ (composed.getPixelAt (4, 20), juce::Colours::black);
    EXPECT_EQ (composed.getPixelAt (20, 34), juce::Colours::black);
    EXPECT_EQ (dark.getPixelAt (20, 20), juce::Colours::black) << "the dark crop itself is untouched";
}

TEST (MachineAssetsSkins, NaturalAndOverrideColours)
{
    const tulo::test::ScopedMachineAssets assets;
    // With no override set, the colour of a skin is the average of its untinted artwork.
    EXPECT_EQ (MachineAssets::skinColour (0), tulo::ui::averageColour (MachineAssets::buttonNew()));
    EXPECT_EQ (MachineAssets::skinColour (0).getAlpha(), 255);

    MachineAssets::setSkinColour (0, juce::Colour (0x80123456));
    // The override's alpha is dropped: 0x80123456 is reported as opaque 0xff123456.
    EXPECT_EQ (MachineAssets::skinColour (0).getARGB(), 0xff123456u);
}

TEST (MachineAssetsSkins, SettingTheSameColourTwiceTintsOnceAndClearingRestoresTheArtwork)
{
    const tulo::test::ScopedMachineAssets assets;
    const auto colour = juce::Colour (0xff3080c0);

    MachineAssets::setSkinColour (1, colour);
    // Held as an image, not as a bare pointer, so its pixel block stays allocated and a second
    // tint could not turn up at the same address unnoticed.
    const auto tinted = MachineAssets::redButton (false);
    ASSERT_NE (tinted.getPixelData(), MachineAssets::buttonRedNew().getPixelData());
    EXPECT_NE (MachineAssets::redButton (true).getPixelData(), MachineAssets::buttonRedPressedNew().getPixelData());

    MachineAssets::setSkinColour (1, colour);
    EXPECT_EQ (MachineAssets::redButton (false).getPixelData(), tinted.getPixelData()) << "no second tint";

    // An empty optional removes the override, and the getter goes back to handing out the
    // artwork's own pixel block.
    MachineAssets::setSkinColour (1, std::nullopt);
    EXPECT_EQ (MachineAssets::redButton (false).getPixelData(), MachineAssets::buttonRedNew().getPixelData());
    EXPECT_EQ (MachineAssets::button (false).getPixelData(), MachineAssets::buttonNew().getPixelData()) << "other kinds untouched";

    // Kind 2 belongs to the pad, as 0 does to the button and 1 to the red button with its pressed
    // picture.
    MachineAssets::setSkinColour (2, colour);
    EXPECT_NE (MachineAssets::pad().getPixelData(), MachineAssets::padBase().getPixelData());
}

TEST (MachineAssetsLed, GlowsToOnePointSixTimesItsRadiusWhenLit)
{
    const tulo::test::ScopedMachineAssets assets;
    // Paints on a fresh transparent canvas, so any alpha found in the result was drawn by drawLed.
    const auto paint = [] (juce::Rectangle<float> bounds, bool lit)
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        MachineAssets::drawLed (g, bounds, lit);
        return image;
    };

    // 20 × 10 centred at (30, 30): the image covers y 25..35, the glow reaches radius 8.
    const auto lit = paint ({ 20.0f, 25.0f, 20.0f, 10.0f }, true);
    EXPECT_GT (lit.getPixelAt (30, 36).getAlpha(), 0) << "glow just outside the image";
    EXPECT_GT (lit.getPixelAt (30, 23).getAlpha(), 0);
    EXPECT_EQ (lit.getPixelAt (30, 39).getAlpha(), 0) << "nothing past radius 8";
    EXPECT_EQ (lit.getPixelAt (30, 21).getAlpha(), 0);

    const auto unlit = paint ({ 20.0f, 25.0f, 20.0f, 10.0f }, false);
    EXPECT_EQ (unlit.getPixelAt (30, 36).getAlpha(), 0) << "no glow when off";
    EXPECT_EQ (unlit.getPixelAt (30, 30).getAlpha(), 255);

    // Bounds without width draw nothing, not even the glow of a lit lamp.
    const auto empty = paint ({ 20.0f, 25.0f, 0.0f, 10.0f }, true);
    EXPECT_EQ (empty.getPixelAt (20, 30).getAlpha(), 0);
}

// Needs no installed fonts: getTypefaceName reports the name the font was created with, whichever
// typeface the system would use to draw it.
TEST (MachineAssetsFonts, MissingTypefacesFallBackToSystemFonts)
{
    // With a user present the embedded faces would be returned in place of the fallbacks.
    ASSERT_FALSE (MachineAssets::loaded());
    const auto bold = MachineAssets::europaBoldFont (14.0f);
    EXPECT_EQ (bold.getTypefaceName(), "Arial");
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getHeight(), 14.0f);

    const auto lcd = MachineAssets::lcdFont (14.0f);
    EXPECT_EQ (lcd.getTypefaceName(), "Courier New");
    EXPECT_FALSE (lcd.isBold());
    EXPECT_FLOAT_EQ (lcd.getHeight(), 14.0f);
}

// Takes no user of the assets: icons are found by their key without one.
TEST (MachineAssetsIcons, EffectIconsAreFoundByKeyAndLookedUpOnce)
{
    const auto reverb = MachineAssets::effectIconFor ("reverb");
    ASSERT_TRUE (reverb.isValid());
    EXPECT_EQ (reverb.getWidth(), 128);

    EXPECT_TRUE (MachineAssets::effectIconFor ({}).isNull());

    // Read just before the two failing requests. Together they may add one lookup, so a miss is
    // remembered as well as a hit.
    const auto lookups = MachineAssets::effectIconLookupCount();
    EXPECT_TRUE (MachineAssets::effectIconFor ("nosucheffect").isNull());
    EXPECT_TRUE (MachineAssets::effectIconFor ("nosucheffect").isNull());
    EXPECT_EQ (MachineAssets::effectIconLookupCount(), lookups + 1);

    EXPECT_EQ (MachineAssets::effectIconFor ("reverb").getPixelData(), reverb.getPixelData());
}
