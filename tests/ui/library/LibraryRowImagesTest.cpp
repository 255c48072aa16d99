/*
 * Draws one library row by two routes and checks that they agree within a small colour tolerance:
 * listedRow goes through the list's paintListBoxItem, rowFromPainter straight through paintRow.
 * Both helpers use the same size, ground and transform, so a gap between their images comes from
 * the row itself, and widestRowGap reduces it to one number. The tests add a sample, open the
 * panel, find its row, then edit the row's record and the thumbnail cache in place. They make no
 * call to announce an edit, so the list has to notice the change while painting.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "ui/library/LibraryRowPainter.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/library/LibrarySampleList.h"

namespace
{
using namespace tulo::test;
using LibraryRowPictures = LibraryPanelFixture;

constexpr juce::uint32 rowGround = 0xFF1E1E1E;

/** The widest gap of any colour channel between two images of one size. */
int widestRowGap (const juce::Image& a, const juce::Image& b)
{
    // Stays 0 for an empty image, so callers must pass images that really have pixels. Alpha is
    // not compared.
    int widest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // The loop bounds come from a alone, so b has to be the same size for the comparison
            // to mean anything.
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            widest = juce::jmax (widest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                 std::abs (p.getBlue() - q.getBlue()));
        }
    return widest;
}

/** A row as the list shows it, at the scale, over the list's rowGround. */
juce::Image listedRow (tulo::LibraryBrowserComponent& p, int row, int width, float scale, bool selected)
{
    // The image is sized in device pixels while the row is painted in unscaled units: width 288 at
    // scale 1.25 gives 360 x 55 pixels, and the transform below stretches the 288 x 44 row over
    // them.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (width * scale), juce::roundToInt (44 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (rowGround));
    g.addTransform (juce::AffineTransform::scale (scale));
    p.getSampleList().paintListBoxItem (row, g, width, 44, selected);
    return image;
}

/** The same row drawn directly by the row painter. */
juce::Image rowFromPainter (tulo::LibraryBrowserComponent& p, int row, int width, float scale, bool selected)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (width * scale), juce::roundToInt (44 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (rowGround));
    g.addTransform (juce::AffineTransform::scale (scale));
    // Just the first flag varies here; the other two stay false. Passing the panel's own
    // thumbnails lets this route find the same cached waveform as the list.
    tulo::libraryRowPainter::paintRow (g, p.getViewModel().rowAt (row), width, 44, { selected, false, false }, &p.getThumbnails());
    return image;
}

// Builds a waveform image from 256 low and high pairs. A different period changes the pattern of
// the lows, which gives a visibly different picture for the same sample id.
juce::Image rowPeaksPicture (int period = 7)
{
    std::vector<float> minMax;
    for (int i = 0; i < 256; ++i)
    {
        // With period 7 the lows run from -0.3 down to about -0.81, and the highs from 0.2 to
        // 0.76, so the peaks stay inside -1 to 1.
        minMax.push_back (-0.3f - 0.6f * static_cast<float> (i % period) / static_cast<float> (period));
        minMax.push_back (0.2f + 0.7f * static_cast<float> (i % 5) / 5.0f);
    }
    return tulo::LibraryRowThumbnails::makeThumbnailImage (minMax);
}

TEST_F (LibraryRowPictures, ARowCopiedFromItsPictureLooksAsThePaintedRow)
{
    struct Case
    {
        float scale;
        int width;
        bool selected, favourite, present, peaks;
    };
    // Width and height times scale come out whole in these cases, for example 286 x 1.5 = 429 and
    // 44 x 1.25 = 55, so rounding the image size cuts off no part of a pixel.
    const Case cases[] = {
        { 1.0f, 286, false, false, true, false },
        { 1.0f, 286, true, true, true, true },
        { 1.0f, 240, false, true, false, true },
        { 1.5f, 286, true, false, true, true },
        { 2.0f, 286, false, true, true, true },
        { 2.0f, 300, true, false, false, false },
        { 1.25f, 288, false, false, true, true },
        { 1.25f, 288, true, true, true, false },
    };
    const auto id = add ("long name of a kick drum sample.wav", [] (Update& u)
                         {
        u.bpm = 92.0;
        u.keyPc = 4;
        u.keyMode = 0;
        u.tonal = 1;
        u.keyConfidence = 0.9; });
    auto& p = makePanel();
    openAllSamples();
    const auto row = rowOf (id);
    ASSERT_GE (row, 0);
    for (const auto& c : cases)
    {
        // A reference into the view model, so both drawing routes see the edited flags.
        auto& record = p.getViewModel().rowAt (row).record;
        record.favorite = c.favourite ? 1 : 0;
        record.present = c.present ? 1 : 0;
        if (c.peaks)
            p.getThumbnails().getCache().images().put (id, rowPeaksPicture());
        else
        {
            // The cases share one id, so an earlier case may have left a picture. It must go
            // first, because markMissing does not mark an id that still has an image.
            p.getThumbnails().getCache().images().erase (id);
            p.getThumbnails().getCache().markMissing (id);
        }
        const auto expected = rowFromPainter (p, row, c.width, c.scale, c.selected);
        // Once drawn into its picture, once copied from it.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_LE (widestRowGap (listedRow (p, row, c.width, c.scale, c.selected), expected), 2)
                << c.scale << " " << c.width << " " << c.selected << c.favourite << c.present << c.peaks << " pass " << pass;
    }
}

// Applies changes one after another to the same row, and after each one checks that the list shows
// the new state and not the picture from before.
TEST_F (LibraryRowPictures, ARowShowsWhatChangedSinceItWasLastDrawn)
{
    const auto id = add ("snare.wav");
    auto& p = makePanel();
    openAllSamples();
    const auto row = rowOf (id);
    ASSERT_GE (row, 0);
    auto& thumbnails = p.getThumbnails();
    // Starts the row without a waveform, so that the later arrival of one is a visible change.
    thumbnails.getCache().markMissing (id);

    struct Change
    {
        const char* what;
        std::function<void (tulo::library::LibraryStore::Record&)> apply;
        bool selected = false;
        int width = 286;
    };
    // Record and cache edits add up from entry to entry, but selection and width are set afresh by
    // each one: "given a tempo" is drawn unselected again after "selected".
    const Change changes[] = {
        { "renamed", [] (auto& r)
          { r.name = "clap.wav"; } },
        { "starred", [] (auto& r)
          { r.favorite = 1; } },
        { "selected", [] (auto&) {}, true },
        { "given a tempo", [] (auto& r)
          { r.bpm = 128.0; } },
        { "given a key", [] (auto& r)
          {
              r.keyPc = 9;
              r.keyMode = 1;
              r.tonal = 1;
              r.keyConfidence = 0.9;
          } },
        { "its file gone", [] (auto& r)
          { r.present = 0; } },
        { "its waveform arrived", [&thumbnails, id] (auto&)
          { thumbnails.getCache().images().put (id, rowPeaksPicture()); } },
        { "its waveform made anew", [&thumbnails, id] (auto&)
          { thumbnails.getCache().images().put (id, rowPeaksPicture (31)); } },
        { "narrower", [] (auto&) {}, false, 250 },
    };
    auto selected = false;
    auto width = 286;
    for (const auto& change : changes)
    {
        // Drawing before the change also gives the list the chance to keep a picture of the old
        // state, which the next drawing must not reuse.
        const auto before = listedRow (p, row, width, 1.0f, selected);
        change.apply (p.getViewModel().rowAt (row).record);
        selected = change.selected;
        width = change.width;
        const auto after = listedRow (p, row, width, 1.0f, selected);
        const auto expected = rowFromPainter (p, row, width, 1.0f, selected);
        EXPECT_LE (widestRowGap (after, expected), 2) << change.what;
        // Pixels can be compared just between equal widths. The last change goes from 286 to 250,
        // so it is held against the painter's row alone.
        if (before.getWidth() == after.getWidth())
        {
            // The bound of 8 lies well above the 2 allowed for drawing differences, so rounding
            // cannot pass for a change.
            EXPECT_GT (widestRowGap (after, before), 8) << change.what << ": the change shows";
        }
    }
}
} // namespace
