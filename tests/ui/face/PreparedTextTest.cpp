/*
 * Draws each caption twice into small off-screen frames, once straight through juce::Graphics and
 * once through PreparedText, and compares the pixels. Both ways take the same Caption and the same
 * frame maker, so a difference can only come from PreparedText. At 100 % the frames are compared
 * pixel by pixel; at 150 % the bounds and contrast of the ink are compared instead. The render
 * count then tells a reused picture from a new one, so one PreparedText has to live through all
 * the frames whose count is checked.
 */
#include "ui/face/PreparedText.h"

#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

#include <functional>

namespace tulo::test
{
namespace
{
    using tulo::ui::PreparedText;

    // The caption boxes below lie wholly inside this frame, even the moved one, which ends at
    // (200, 42). A box that ran over the edge would have its ink cut in both frames and hide a
    // difference.
    constexpr int frameWidth = 220, frameHeight = 60;
    const juce::Colour fill (0xff30343c);

    /** One caption as a face draws it: its text, type, colour, box and how it fits. */
    struct Caption
    {
        // Captions are built by position, so the order of these fields matters. The last three
        // have defaults and may be left out.
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<float> area;
        juce::Justification justification = juce::Justification::centred;
        int fittedLines = 0; // 0: drawText; otherwise drawFittedText with that many lines
        bool ellipses = false;
    };

    // The paint function works in unscaled units whatever the scale: the image grows instead, to
    // 330 x 90 at 1.5, and the transform maps the drawing onto it.
    juce::Image frameAt (float scale, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image frame (juce::Image::RGB, juce::roundToInt (frameWidth * scale), juce::roundToInt (frameHeight * scale), true);
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (fill);
        paint (g);
        return frame;
    }

    void drawDirect (juce::Graphics& g, const Caption& c)
    {
        g.setColour (c.colour);
        g.setFont (c.font);
        // The fitted call takes a whole-number box, so the area is rounded here exactly as in
        // drawPrepared. The 0.7 for the narrowest squeeze must also stay the same in both, or the
        // comparison would measure the arguments.
        if (c.fittedLines > 0)
            g.drawFittedText (c.text, c.area.toNearestInt(), c.justification, c.fittedLines, 0.7f);
        else
            g.drawText (c.text, c.area, c.justification, c.ellipses);
    }

    void drawPrepared (juce::Graphics& g, PreparedText& prepared, const Caption& c)
    {
        if (c.fittedLines > 0)
            prepared.drawFittedText (g, c.text, c.font, c.colour, c.area.toNearestInt(), c.justification, c.fittedLines, 0.7f);
        else
            prepared.drawText (g, c.text, c.font, c.colour, c.area, c.justification, c.ellipses);
    }

    /** The largest difference of any channel of any pixel between two frames. */
    int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                // Alpha is left out because frameAt makes RGB images, which have none. Both frames
                // must be of one size, as the loops run over the first one's.
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            }
        return largest;
    }

    /** Pixels that differ from the fill by more than a trace: where ink landed. */
    juce::Rectangle<int> inkOf (const juce::Image& frame)
    {
        // Ink becomes white on a clear mask, which inkBounds then measures. Only green is looked
        // at: the fill's is 52, so a pixel counts from 77 up or from 27 down. A new caption colour
        // needs a green well away from 52 to be seen.
        juce::Image mask (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true);
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                if (std::abs (frame.getPixelAt (x, y).getGreen() - fill.getGreen()) > 24)
                    mask.setPixelAt (x, y, juce::Colours::white);
        return inkBounds (mask, mask.getBounds());
    }

    Caption caption()
    {
        return { "1. Sample Input", MachineAssets::europaFont (14.72f), juce::Colour (0xffcccccc), { 10.0f, 10.0f, 150.0f, 20.0f }, juce::Justification::centredLeft };
    }
} // namespace

TEST (PreparedText, LooksAsTheTextDrawnStraightAwayAtOneAndAtAFractionalScale)
{
    // Declared before the fonts and captions, so it is destroyed after them.
    const ScopedMachineAssets assets;
    const auto bold = MachineAssets::europaBoldFont (18.0f);
    // The rows cover plain text, a half-clear colour, an ellipsis, a break into two lines and a
    // one-line squeeze. The first three go through drawText, the last two through drawFittedText.
    const std::vector<Caption> captions {
        caption(),
        { "Seg Length", bold, juce::Colour (0xb2ffffff), { 20.0f, 5.0f, 180.0f, 40.0f }, juce::Justification::centred },
        { "A caption far too long for its box", bold, juce::Colours::orange, { 4.0f, 4.0f, 90.0f, 24.0f }, juce::Justification::centred, 0, true },
        { "Two lines when it must", bold, juce::Colour (0xb2ffffff), { 30.0f, 2.0f, 100.0f, 50.0f }, juce::Justification::centred, 2 },
        { "Squeezed narrower", bold, juce::Colours::white, { 100.0f, 20.0f, 80.0f, 20.0f }, juce::Justification::centredRight, 1 },
    };
    for (const auto& c : captions)
    {
        // A fresh object for each caption makes the count at the end of the loop belong to this
        // caption alone.
        PreparedText prepared;
        const auto direct = frameAt (1.0f, [&] (juce::Graphics& g)
                                     { drawDirect (g, c); });
        const auto copied = frameAt (1.0f, [&] (juce::Graphics& g)
                                     { drawPrepared (g, prepared, c); });
        // Two empty frames would match perfectly, so the direct one must first be shown to hold
        // ink.
        ASSERT_FALSE (inkOf (direct).isEmpty()) << c.text;
        // Three levels of 255 leave room for rounding when a finished picture is blended, yet a
        // missing or misplaced letter goes far beyond them.
        EXPECT_LE (largestDifference (direct, copied), 3) << c.text;

        // At 150 % the picture is made at the display's pixels, not enlarged from 100 %.
        const auto directScaled = frameAt (1.5f, [&] (juce::Graphics& g)
                                           { drawDirect (g, c); });
        const auto copiedScaled = frameAt (1.5f, [&] (juce::Graphics& g)
                                           { drawPrepared (g, prepared, c); });
        const auto want = inkOf (directScaled), got = inkOf (copiedScaled);
        // The errors of two opposite edges are added: one pixel off on each side passes, two on
        // one side and one on the other fails. These are pixels of the scaled frame.
        EXPECT_LE (std::abs (want.getX() - got.getX()) + std::abs (want.getRight() - got.getRight()), 2) << c.text;
        EXPECT_LE (std::abs (want.getY() - got.getY()) + std::abs (want.getBottom() - got.getBottom()), 2) << c.text;
        // Contrast is measured over the same area in both frames. A picture enlarged from 100 %
        // could have the right bounds, but its soft edges would lower this value.
        EXPECT_GE (inkContrast (copiedScaled, want), 0.9f * inkContrast (directScaled, want)) << c.text;
        // One render at 1.0 and one at 1.5. A count of 1 would mean that the first picture was
        // stretched for the second scale.
        EXPECT_EQ (prepared.renderCount(), 2) << "once per scale";
    }
}

TEST (PreparedText, AnUnchangedCaptionIsCopiedAndAnyChangeShowsAtOnce)
{
    const ScopedMachineAssets assets;
    // Each entry changes one property of the caption, and its name appears in the failure message.
    // The area moves by whole pixels, which still has to count as a change.
    const std::vector<std::pair<const char*, std::function<void (Caption&)>>> changes {
        { "text", [] (Caption& c)
          { c.text = "2. Sample File"; } },
        { "colour", [] (Caption& c)
          { c.colour = juce::Colour (0xff2796dd); } },
        { "font", [] (Caption& c)
          { c.font = MachineAssets::europaBoldFont (20.0f); } },
        { "area", [] (Caption& c)
          { c.area = c.area.translated (40.0f, 12.0f); } },
        { "justification", [] (Caption& c)
          { c.justification = juce::Justification::centredRight; } },
    };
    for (const auto& [what, change] : changes)
    {
        PreparedText prepared;
        // A new copy for each entry, so changes do not add up. The paint functions capture it by
        // reference and therefore draw the changed caption after change (c).
        auto c = caption();
        const auto before = frameAt (1.0f, [&] (juce::Graphics& g)
                                     { drawPrepared (g, prepared, c); });
        // The frame is thrown away; this second, identical draw is there to show that the count
        // stays at 1.
        frameAt (1.0f, [&] (juce::Graphics& g)
                 { drawPrepared (g, prepared, c); });
        EXPECT_EQ (prepared.renderCount(), 1) << what;

        change (c);
        const auto after = frameAt (1.0f, [&] (juce::Graphics& g)
                                    { drawPrepared (g, prepared, c); });
        const auto direct = frameAt (1.0f, [&] (juce::Graphics& g)
                                     { drawDirect (g, c); });
        // A stale picture would give a difference of 0 here. The next check shows that the new
        // picture is also the right one.
        EXPECT_GT (largestDifference (before, after), 40) << what;
        EXPECT_LE (largestDifference (direct, after), 3) << what;
        EXPECT_EQ (prepared.renderCount(), 2) << what;
    }
}

TEST (PreparedText, NothingIsDrawnWhereDrawingTheTextDrawsNothing)
{
    const ScopedMachineAssets assets;
    PreparedText prepared;
    auto c = caption();
    const auto blank = frameAt (1.0f, [] (juce::Graphics&) {});
    const auto clippedAway = frameAt (1.0f,
                                      [&] (juce::Graphics& g)
                                      {
                                          // The clip covers x 180 to 200 and y 40 to 60, while the
                                          // caption's box ends at (160, 30), so the two do not
                                          // meet.
                                          g.reduceClipRegion (180, 40, 20, 20);
                                          drawPrepared (g, prepared, c);
                                      });
    EXPECT_EQ (largestDifference (blank, clippedAway), 0) << "the area lies outside the clip";
    c.text = {};
    EXPECT_EQ (largestDifference (blank, frameAt (1.0f, [&] (juce::Graphics& g)
                                                  { drawPrepared (g, prepared, c); })),
               0);
    // Three spaces are not an empty string, so a test for empty text alone does not catch this
    // case.
    c.text = "   ";
    EXPECT_EQ (largestDifference (blank, frameAt (1.0f, [&] (juce::Graphics& g)
                                                  { drawPrepared (g, prepared, c); })),
               0)
        << "no ink";
}
} // namespace tulo::test
