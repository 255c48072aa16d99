/*
 * Checks the small helpers behind the waveform view, which turn a value into a colour, a shade, a
 * grid step or a name. Most cases are tables of input and expected output, with malformed input
 * next to good input, since these helpers answer with a neutral value instead of an error. Only
 * the shading test draws, into an image whose pixels it then reads. Only the pad name test builds
 * a project, because a pad's name depends on both its sample id and its stored source.
 */
#include "ui/waveform/KeyColours.h"
#include "engine/SampleNames.h"
#include "ui/waveform/CanvasShading.h"

#include "engine/StockKit.h"
#include "project/format/ProjectBundle.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace tulo;

TEST (KeyColours, TheTableGivesEachKeyItsColour)
{
    // Names are matched exactly: sharps and not flats, a capital root and an optional small m.
    // Other text gives a colour with zero alpha, which draws nothing.
    const std::vector<std::pair<juce::String, juce::uint32>> cases {
        { "C", 0xFFE85555 },
        { "Cm", 0xFFE83E44 },
        { "C#", 0xFFD43568 },
        { "F#m", 0xFF861E9A },
        { "Am", 0xFF3D9641 },
        { "B", 0xFF3692E0 },
        { "m", 0x00000000 },
        { "Db", 0x00000000 },
        { "am", 0x00000000 },
        { "", 0x00000000 },
        { "--", 0x00000000 },
        { "H", 0x00000000 },
    };
    for (const auto& [name, argb] : cases)
        EXPECT_EQ (KeyColours::colourForKey (name).getARGB(), argb) << name;

    // A set drops duplicates, so a size of 24 means that the keys the analysis can report have 24
    // different colours between them.
    std::set<juce::uint32> seen;
    for (const auto& key : musicalKey::keyNames())
    {
        const auto colour = KeyColours::colourForKey (key);
        EXPECT_EQ (colour.getAlpha(), 255) << key << " is a key the analysis reports";
        seen.insert (colour.getARGB());
    }
    EXPECT_EQ (seen.size(), 24u);
}

TEST (CanvasShading, EdgeBandsAreAtMostThreeTenthsOfTheSmallerSide)
{
    // The amount becomes the alpha of black: 0.58 x 255 is 147.9, rounded to 148 or 0x94. Amounts
    // outside 0 to 1 are clamped, as the next two lines show.
    EXPECT_EQ (CanvasShading::shadeColour (0.58f).getARGB(), 0x94000000u);
    EXPECT_EQ (CanvasShading::shadeColour (-1.0f).getARGB(), 0x00000000u);
    EXPECT_EQ (CanvasShading::shadeColour (2.0f).getARGB(), 0xFF000000u);

    juce::Image image (juce::Image::ARGB, 30, 120, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // The rectangle covers x 10 to 19 and y 10 to 109. Its smaller side is 10, so the bands
        // are cut from the 14 px asked for to 3 px.
        CanvasShading::drawEdgeFade (g, { 10, 10, 10, 100 }, 14.0f, 1.0f);
        // A rectangle without width has no room for a band, and the call must cope with that.
        CanvasShading::drawEdgeFade (g, { 0, 0, 0, 50 }, 14.0f, 1.0f);
    }
    // White has brightness 1, so anything below 0.98 has been darkened, even by the faint inner
    // end of a band.
    const auto shaded = [&image] (int x, int y)
    { return image.getPixelAt (x, y).getBrightness() < 0.98f; };
    for (int d = 0; d < 3; ++d)
    {
        EXPECT_TRUE (shaded (15, 10 + d)) << "top band row " << d;
        EXPECT_TRUE (shaded (15, 109 - d)) << "bottom band row " << d;
        EXPECT_TRUE (shaded (10 + d, 60)) << "left band column " << d;
        EXPECT_TRUE (shaded (19 - d, 60)) << "right band column " << d;
    }
    // Row 13 is the first below the top band, and column 15 lies clear of the side bands, which
    // take 10 to 12 and 17 to 19.
    EXPECT_FALSE (shaded (15, 13));
    EXPECT_FALSE (shaded (15, 60)) << "3 px bands, not 14";
    EXPECT_FALSE (shaded (5, 60)) << "clipped to the rectangle";
    EXPECT_LT (image.getPixelAt (10, 10).getBrightness(), image.getPixelAt (15, 10).getBrightness()) << "corners overlap darker";
}

TEST (GridDivisions, LabelsBeatsAndStepLengths)
{
    EXPECT_EQ (gridDivisionLabel (0), "4 bars");
    EXPECT_EQ (gridDivisionLabel (8), "1/32");
    // The indices run from 0 to 8. Outside them the label is empty and the length falls back to
    // one beat, so a caller never gets a step of no beats.
    EXPECT_EQ (gridDivisionLabel (9), "");
    EXPECT_DOUBLE_EQ (gridDivisionBeats (3), 4.0);
    EXPECT_DOUBLE_EQ (gridDivisionBeats (9), 1.0);
    EXPECT_DOUBLE_EQ (gridDivisionBeats (-1), 1.0);

    // At 120 BPM a beat lasts half a second, and half of 26040 samples is 13020.
    EXPECT_DOUBLE_EQ (gridStepSamples (0, 100000, 26040.0, 120.0, 1.0), 13020.0);
    // Zero means that there is no grid to draw. It is the answer for a range of one frame, for a
    // tempo of 0, which cannot be divided by, and for a step shorter than a sample: 0.5 s x 0.125
    // x 1 Hz is 0.0625.
    EXPECT_DOUBLE_EQ (gridStepSamples (99999, 100000, 26040.0, 120.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (gridStepSamples (0, 100000, 26040.0, 0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (gridStepSamples (0, 1, 26040.0, 120.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (gridStepSamples (0, 100000, 1.0, 120.0, 0.125), 0.0) << "below one sample";
}

TEST (SampleNames, KeysReadAsShortNames)
{
    const auto& stock = stockKit::entries()[0];
    // Tags after # are dropped first. A listed stock sound then gives its display name, and a path
    // or URL its file name without extension. The tulo: prefix is matched by case, file: is not.
    // URLs are also decoded, so %20 and + become spaces and a query is cut off. A name that is
    // nothing but an extension, such as .wav, is kept whole so that the result is not empty.
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "", "" },
        { stockKit::makeStockId (stock.fileName) + "#rev", stock.displayName },
        { "stock:Unlisted.wav", "Unlisted" },
        { "tulo:B:7#chop1:0-500", "B7" },
        { "Tulo:B:7", "Tulo:B:7" },
        { "file:///home/me/My%20Loop.wav", "My Loop" },
        { "FILE:///home/me/Snare.wav#rev", "Snare" },
        { "file:///home/me/.wav", ".wav" },
        { "content:ab12/Loop+2.flac?v=1", "Loop 2" },
        { "/home/me/drums/Kick 01.wav", "Kick 01" },
        { "a/b/Kick.wav", "Kick" },
        { "C:\\Samples\\hat.aif", "hat" },
        { "/home/me/.hidden", ".hidden" },
        { "noextension", "noextension" },
    };
    for (const auto& [key, name] : cases)
        EXPECT_EQ (samplenames::nameFromSourceKey (key), name) << key;
}

TEST (SampleNames, GeneratedChopNames)
{
    // The whole text must be Chop or Region, one space and digits. Anything looser could take a
    // name the user typed for a generated one, and the exporter would then replace it.
    for (const auto* name : { "Chop 12", "Region 3", "Chop 0" })
        EXPECT_TRUE (samplenames::isGeneratedChopName (name)) << name;
    for (const auto* name : { "Chop 12 (copy)", "chop 1", "Chop ", "Chop 1a", "Region -3", "Chop  1", "Snare", "" })
        EXPECT_FALSE (samplenames::isGeneratedChopName (name)) << name;
}

TEST (SampleNames, APadIsNamedFromItsSampleOrTheSourceOfADerivedOne)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    auto& pad = *pads.getPadParametersByIndex (3);
    EXPECT_EQ (samplenames::padDisplayName (pad), "");

    pad.assignSampleId ("/home/me/drums/Kick 01.wav");
    EXPECT_EQ (samplenames::padDisplayName (pad), "Kick 01");

    pad.assignSampleId ("tulo:A:2#chop1:0-99");
    {
        auto node = pad.getTree();
        // With an empty source, a chop of a resampled pad can be named from its key alone:
        // tulo:A:2 gives A2.
        project::setSampleSource (node, {});
    }
    EXPECT_EQ (samplenames::padDisplayName (pad), "A2");
    {
        auto node = pad.getTree();
        // Once a source is stored it wins over the key, so the same id now shows the name of the
        // sound it was made from.
        project::setSampleSource (node, "Loop-2.wav");
    }
    EXPECT_EQ (samplenames::padDisplayName (pad), "Loop-2");
    {
        auto node = pad.getTree();
        project::setSampleSource (node, "/home/me/Loops/Loop-2.wav");
    }
    EXPECT_EQ (samplenames::padDisplayName (pad), "Loop-2") << "a path names its file";
    const auto& stock = stockKit::entries()[1];
    {
        auto node = pad.getTree();
        project::setSampleSource (node, stockKit::makeStockId (stock.fileName));
    }
    EXPECT_EQ (samplenames::padDisplayName (pad), stock.displayName);

    // A long id reaches the name whole, past what the live snapshot holds.
    const auto longId = "/" + juce::String::repeatedString ("d", 1100) + "/Long Name.wav";
    // The folder alone takes 1100 bytes, so an id cut at the snapshot's limit would have lost the
    // file name at its end. The stock source set just before does not decide the name of this new
    // sample.
    pad.assignSampleId (longId);
    EXPECT_EQ (samplenames::padDisplayName (pad), "Long Name");
}
} // namespace
