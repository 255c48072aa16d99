/*
 * Drives the launcher by calling its mouse handlers and timerCallback() directly and by painting
 * it into snapshots, so only the last test asks for a display. Entry numbers 0 to 9 tie everything
 * together: rectangles, labels, proxies and registry controls are all looked up by them. The
 * fixture keeps the assets in scope for as long as its launcher lives and records the entries
 * opened. Glows move one step for each timerCallback(), so the tests advance them by hand and then
 * read the glow, the repaints or the pixels.
 */
#include "ui/face/EditorLauncherComponent.h"

#include "edit/MidiAssignFixture.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tulo::test
{
namespace
{
    using Launcher = EditorLauncherComponent;
    // These are entry numbers, not view indices: the Turntable is entry 5 but view 7.
    constexpr int sequencer = 0, pianoRoll = 1, turntable = 5, library = 8;

    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods = {})
    {
        return pointerEvent (component, position.toFloat(), position.toFloat(), mods);
    }

    /** A launcher at the sidebar picture's own size, recording the entries it opens. */
    struct LauncherFixture
    {
        // With the default size the scale is 1, so a test can use picture coordinates such as
        // (300, 300) directly. Any other size scales x by width / 770 and y by height / 3436, each
        // axis by itself.
        explicit LauncherFixture (int width = 770, int height = 3436)
        {
            launcher.onOpenEditor = [this] (Launcher::Editor entry)
            { opened.push_back (static_cast<int> (entry)); };
            launcher.setSize (width, height);
        }

        void click (juce::Point<int> at, juce::ModifierKeys mods = leftButton)
        {
            // A press without a release is enough, because the launcher opens an entry on
            // mouseDown().
            launcher.mouseDown (mouseAt (launcher, at, mods));
        }

        juce::Point<int> centreOf (int entry) const { return launcher.buttonRectFor (entry).getCentre(); }

        // Declared ahead of the launcher so that it is built first and destroyed last; the
        // launcher looks up its pictures while this scope is in place.
        ScopedMachineAssets assets;
        Launcher launcher;
        std::vector<int> opened;
    };
} // namespace

TEST (EditorLauncherComponent, TheEntryTableGivesLabelsHelpIdsAndViewIndices)
{
    struct Row
    {
        int entry;
        const char* label;
        const char* helpId;
        int viewIndex;
    };
    // The last two rows lie one step outside 0 to 9. They give empty texts and view 0, which is
    // the Sequencer's view as well, so the index alone doesn't tell a caller that an entry was
    // invalid.
    for (const auto& row : { Row { 0, "Sequencer", "launcher.sequencer", 0 }, Row { 2, "Waveform Editor", "launcher.waveform", 9 },
                             Row { 5, "Turntable", "launcher.turntable", 7 }, Row { 8, "Library", "launcher.library", 8 },
                             Row { 9, "Mixer", "launcher.mixer", 6 }, Row { -1, "", "", 0 }, Row { 10, "", "", 0 } })
    {
        EXPECT_EQ (Launcher::entryLabel (row.entry), row.label) << row.entry;
        EXPECT_EQ (Launcher::helpIdForEntry (row.entry), row.helpId) << row.entry;
        EXPECT_EQ (Launcher::viewIndexForEntry (row.entry), row.viewIndex) << row.entry;
    }
}

TEST (EditorLauncherComponent, LaunchersShareTheArtTheFirstOneDecodedAndStillPaintIt)
{
    ScopedMachineAssets assets;
    // The count belongs to the whole process and earlier tests may have raised it, so only
    // differences from this reading are compared.
    const auto before = MachineAssets::decodeCount();
    auto first = std::make_unique<Launcher>();
    const auto firstDecodes = MachineAssets::decodeCount() - before;
    EXPECT_EQ (firstDecodes, 2) << "the sidebar and the lit button; the icons wait for the strip";
    // A bare pointer holds no reference to the pixels. It is only compared after the first
    // launcher has gone: the same address with no further decode means that the picture is kept
    // alive outside any one launcher.
    const auto* pixels = first->sidebarPicture().getPixelData();
    first.reset();

    Launcher second;
    EXPECT_EQ (MachineAssets::decodeCount() - before, firstDecodes) << "the second launcher decodes nothing";
    ASSERT_TRUE (second.sidebarPicture().isValid());
    EXPECT_EQ (second.sidebarPicture().getPixelData(), pixels);

    // Disabling the Library darkens a copy: the shared picture stays as decoded.
    const auto shared = MachineAssets::sharedImage ("sidebar_png");
    // (230, 275) lies 11 pixels across and 10 down inside the Library button, whose rectangle in
    // the picture starts at (219, 265).
    const auto printed = shared.getPixelAt (230, 275);
    second.setEntryEnabled (library, false);
    EXPECT_NE (second.sidebarPicture().getPixelData(), pixels);
    EXPECT_EQ (shared.getPixelAt (230, 275), printed);
    second.setEntryEnabled (library, true);

    // The art is painted: the Sequencer button's area is opaque picture, not an empty ground.
    second.setSize (385, 1718);
    const auto snapshot = second.createComponentSnapshot (second.getLocalBounds());
    const auto button = second.buttonRectFor (sequencer);
    ASSERT_FALSE (button.isEmpty());
    // One pixel that isn't fully opaque breaks the equality of the two counts. A flat black fill
    // would pass that check, so the lightest colour, which starts at black, has to rise as well.
    auto opaque = 0, total = 0;
    juce::Colour lightest = juce::Colours::black;
    for (int y = button.getY(); y < button.getBottom(); ++y)
        for (int x = button.getX(); x < button.getRight(); ++x, ++total)
        {
            const auto colour = snapshot.getPixelAt (x, y);
            opaque += colour.getAlpha() == 255 ? 1 : 0;
            if (colour.getBrightness() > lightest.getBrightness())
                lightest = colour;
        }
    EXPECT_EQ (opaque, total);
    EXPECT_GT (lightest.getBrightness(), 0.2f);

    // The strip draws the shared icons, tinted dark, beside each label.
    // A 136-pixel cell keeps 48 x 48 for the icon, from 8 pixels in; its label starts beyond.
    second.setSize (1400, 60);
    second.setLayoutMode (Launcher::stripLayout);
    // Read after setLayoutMode() and before the snapshot. If the switch itself decoded an icon,
    // fewer than ten would be left for the paint and the count would fail.
    const auto beforeStrip = MachineAssets::decodeCount();
    const auto strip = second.createComponentSnapshot (second.getLocalBounds());
    EXPECT_EQ (MachineAssets::decodeCount() - beforeStrip, 10) << "the strip's first paint decodes the ten icons";
    const auto cell = second.buttonRectFor (sequencer);
    // Ten cells with nine gaps of 4 pixels: (1400 - 36) / 10 = 136.4, cut to 136.
    ASSERT_EQ (cell.getWidth(), 136);
    auto inked = 0;
    // The icon box is centred in the 60-pixel height, (60 - 48) / 2 = 6, so its rows run from 6 to
    // 53. The alpha condition matters because an unpainted pixel has brightness 0 and would
    // otherwise count as dark ink.
    for (int y = 6; y < 54; ++y)
        for (int x = cell.getX() + 8; x < cell.getX() + 56; ++x)
            if (const auto colour = strip.getPixelAt (x, y); colour.getAlpha() > 128 && colour.getBrightness() < 0.3f)
                ++inked;
    EXPECT_GT (inked, 100);
}

TEST (EditorLauncherComponent, SidebarButtonsAndBandsComeFromTheNormalisedTable)
{
    LauncherFixture f;
    // At the picture's own size the buttons sit at the table's pixels; each band reaches 95
    // picture pixels above its button and 50 below.
    EXPECT_EQ (f.launcher.buttonRectFor (sequencer), juce::Rectangle<int> (219, 888, 331, 138));
    EXPECT_EQ (f.launcher.buttonRectFor (library), juce::Rectangle<int> (219, 265, 331, 138));
    EXPECT_EQ (f.launcher.buttonRectFor (turntable), juce::Rectangle<int> (222, 3042, 331, 138));
    // The top is 888 - 95 = 793 and the height 95 + 138 + 50 = 283. A band takes the full width of
    // the picture, not the width of its button.
    EXPECT_EQ (f.launcher.bandRectFor (sequencer), juce::Rectangle<int> (0, 793, 770, 283));

    f.launcher.setSize (200, 892);
    const auto mixer = f.launcher.buttonRectFor (9);
    // 222 * 200 / 770 is 57.66 and 2753 * 892 / 3436 is 714.69. A tolerance of half a pixel
    // accepts rounding to 58 and 715 but not cutting down to 57 and 714.
    EXPECT_NEAR (mixer.getX(), 222 * 200 / 770.0, 0.5);
    EXPECT_NEAR (mixer.getY(), 2753 * 892 / 3436.0, 0.5);
    EXPECT_NEAR (mixer.getWidth(), 331 * 200 / 770.0, 0.5);
    EXPECT_NEAR (mixer.getHeight(), 138 * 892 / 3436.0, 0.5);
    for (int entry = 0; entry < Launcher::numEntries; ++entry)
    {
        // The proxies carry keyboard focus and accessibility for buttons that are only printed in
        // the picture, so they have to follow the rectangles after a resize.
        EXPECT_EQ (f.launcher.proxyFor (entry).getBounds(), f.launcher.buttonRectFor (entry));
        EXPECT_TRUE (f.launcher.proxyFor (entry).isVisible());
        EXPECT_EQ (f.launcher.proxyFor (entry).getTitle(), Launcher::entryLabel (entry));
    }
}

TEST (EditorLauncherComponent, TheStripRunsInItsOrderWithSixteenPixelCellsAtTwoHundredWide)
{
    LauncherFixture f (200, 40);
    f.launcher.setLayoutMode (Launcher::stripLayout);
    auto x = 0;
    // The strip has an order of its own: the Library leads, and the Turntable moves down to just
    // before the Mixer. Cells are (200 - 36) / 10 = 16 wide and start 16 + 4 = 20 apart, so the
    // last one ends at 196.
    for (const auto entry : { 8, 0, 1, 2, 3, 4, 6, 7, 5, 9 })
    {
        EXPECT_EQ (f.launcher.buttonRectFor (entry), juce::Rectangle<int> (x, 0, 16, 40)) << entry;
        EXPECT_TRUE (f.launcher.bandRectFor (entry).isEmpty());
        x += 20;
    }
}

TEST (EditorLauncherComponent, ADisabledLibraryHasNoButtonProxyOrBandAndLeavesNineCells)
{
    LauncherFixture f;
    f.launcher.setShowLabels (true);
    // Read while the Library is still enabled, because the band is gone after the next line and
    // the click needs its former place.
    const auto band = f.launcher.bandRectFor (library);
    f.launcher.setEntryEnabled (library, false);
    EXPECT_EQ (f.launcher.enabledEntryCount(), 9);
    EXPECT_TRUE (f.launcher.buttonRectFor (library).isEmpty());
    EXPECT_FALSE (f.launcher.proxyFor (library).isVisible());
    f.click (band.getCentre());
    // Inside the button's former rectangle, which covers x from 219 to 549 and y from 265 to 402.
    f.click ({ 300, 300 });
    EXPECT_TRUE (f.opened.empty());
    EXPECT_TRUE (f.launcher.helpTargetAt ({ 300, 300 }).isEmpty());

    f.launcher.setSize (200, 40);
    f.launcher.setLayoutMode (Launcher::stripLayout);
    EXPECT_TRUE (f.launcher.buttonRectFor (library).isEmpty());
    // (200 - 36 + 4) / 9 = 18: the Sequencer now leads the strip.
    EXPECT_EQ (f.launcher.buttonRectFor (sequencer), juce::Rectangle<int> (0, 0, 18, 40));
    // The Mixer is the ninth cell, so eight steps of 18 + 4 = 22 pixels lie before it.
    EXPECT_EQ (f.launcher.buttonRectFor (9), juce::Rectangle<int> (8 * 22, 0, 18, 40));
    EXPECT_FALSE (f.launcher.proxyFor (library).isVisible());
}

TEST (EditorLauncherComponent, WithoutThePlainPictureTheLibraryArtIsDimmedByAFixedFactor)
{
    juce::Image full (juce::Image::ARGB, 770, 3436, false);
    // The image is created without being cleared, so it has to be filled before any pixel is read.
    // One flat colour makes each expected channel a single product, such as 200 * 0.447 = 89.4.
    full.clear (full.getBounds(), juce::Colour (200, 100, 50));
    const auto dimmed = Launcher::dimLibraryArt (full, {});

    const auto inside = dimmed.getPixelAt (300, 300); // in the Library button (219, 265, 331, 138)
    EXPECT_NEAR (inside.getRed(), 200 * 0.447, 1.0);
    EXPECT_NEAR (inside.getGreen(), 100 * 0.447, 1.0);
    EXPECT_NEAR (inside.getBlue(), 50 * 0.447, 1.0);
    EXPECT_EQ (inside.getAlpha(), 255);
    // The first four points sit one pixel beyond the left, top, right and bottom edges: 219 - 1,
    // 265 - 1, 219 + 331 = 550 and 265 + 138 = 403. The fifth is in the Sequencer button, which
    // must keep its colour too.
    for (const auto outside : { juce::Point<int> { 218, 300 }, { 300, 264 }, { 550, 300 }, { 300, 403 }, { 300, 900 } })
        EXPECT_EQ (dimmed.getPixelAt (outside.x, outside.y), full.getPixelAt (outside.x, outside.y)) << outside.toString();
    EXPECT_EQ (full.getPixelAt (300, 300), juce::Colour (200, 100, 50)) << "the source is left alone";

    // A plain picture half as bright at the Sequencer button halves the Library's channels.
    juce::Image plain (juce::Image::ARGB, 770, 3436, false);
    plain.clear (plain.getBounds(), juce::Colour (100, 50, 25));
    // 100 / 200 gives a factor of 0.5. A result of 100 instead of 89.4 shows that the factor was
    // measured from the plain picture.
    EXPECT_NEAR (Launcher::dimLibraryArt (full, plain).getPixelAt (300, 300).getRed(), 100, 1);
    juce::Image smaller (juce::Image::ARGB, 77, 343, true);
    // A plain picture of another size can't be compared point for point with the full one, so it
    // is disregarded and the fixed factor gives 89.4 again.
    EXPECT_NEAR (Launcher::dimLibraryArt (full, smaller).getPixelAt (300, 300).getRed(), 200 * 0.447, 1.0);
}

TEST (EditorLauncherComponent, DisablingTheLibraryDarkensItsPrintedButtonAndEnablingRestoresIt)
{
    LauncherFixture f;
    // Copies of a juce::Image share their pixels. This one stays a valid reference only as long as
    // the launcher darkens a copy and not the picture it handed out.
    const auto original = f.launcher.sidebarPicture();
    ASSERT_TRUE (original.isValid());
    const auto before = original.getPixelAt (230, 275);
    f.launcher.setEntryEnabled (library, false);
    const auto after = f.launcher.sidebarPicture().getPixelAt (230, 275);
    EXPECT_LE (after.getBrightness(), before.getBrightness());
    // (230, 900) is in the Sequencer button, so this checks that the darkening stays within the
    // Library.
    EXPECT_EQ (f.launcher.sidebarPicture().getPixelAt (230, 900), original.getPixelAt (230, 900));
    f.launcher.setEntryEnabled (library, true);
    // Exact equality, with no tolerance: brightening the darkened pixels again could lose a step
    // to rounding.
    EXPECT_EQ (f.launcher.sidebarPicture().getPixelAt (230, 275), before);
}

TEST (EditorLauncherComponent, ADisabledLibraryPaintsAsTheDarkenedPictureScaledAtEverySize)
{
    // What the sidebar shows with the Library off is the darkened picture scaled to the pixels
    // drawn, wherever it is drawn from: compared at the button and a margin around it.
    for (const auto& size : { juce::Point<int> (128, 572), juce::Point<int> (385, 1718), juce::Point<int> (97, 433), juce::Point<int> (60, 268) })
    {
        LauncherFixture f (size.x, size.y);
        // Taken before the Library is disabled, since its rectangle is empty afterwards. The extra
        // pixel on each side brings in the edge, where scaling blends darkened and plain picture
        // and a patch placed slightly off would show.
        const auto button = f.launcher.buttonRectFor (library).expanded (1).getIntersection (f.launcher.getLocalBounds());
        f.launcher.setEntryEnabled (library, false);
        const auto shown = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
        const auto expected = f.launcher.sidebarPicture().rescaled (size.x, size.y, juce::Graphics::highResamplingQuality);
        const auto undimmed = MachineAssets::sharedImage ("sidebar_png").rescaled (size.x, size.y, juce::Graphics::highResamplingQuality);
        // The live label above the button is written over the picture: left out.
        const auto label = f.launcher.labelRectFor (library).expanded (2);
        ASSERT_FALSE (button.isEmpty()) << size.x;
        auto largest = 0, darkened = 0, compared = 0;
        for (int y = button.getY(); y < button.getBottom(); ++y)
            for (int x = button.getX(); x < button.getRight(); ++x)
            {
                if (label.contains (x, y))
                    continue;
                ++compared;
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                // Keeps the largest difference in any colour channel over all compared pixels, so
                // a single wrong pixel is enough to fail. One step is allowed for rounding.
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                darkened += a.getBrightness() + 0.02f < undimmed.getPixelAt (x, y).getBrightness() ? 1 : 0;
            }
        EXPECT_LE (largest, 1) << size.x << " x " << size.y;
        // The expected image comes from the launcher too, so if disabling did nothing the two
        // would still agree. This count against the undimmed picture rules that out. A quarter is
        // enough, as the margin around the button isn't darkened.
        EXPECT_GT (darkened, compared / 4) << size.x;
    }
}

TEST (EditorLauncherComponent, LabelBandsTakeClicksAndHelpOnlyWithLabelsShown)
{
    LauncherFixture f;
    const juce::Point<int> onBand { 40, 820 }; // above the Sequencer button, left of it
    f.click (onBand);
    EXPECT_TRUE (f.opened.empty());
    EXPECT_TRUE (f.launcher.helpTargetAt (onBand).isEmpty());

    f.launcher.setShowLabels (true);
    f.click (onBand);
    EXPECT_EQ (f.opened, std::vector<int> { sequencer });
    const auto onBandTarget = f.launcher.helpTargetAt (onBand);
    EXPECT_EQ (onBandTarget.id, "launcher.sequencer");
    EXPECT_EQ (onBandTarget.bounds, f.launcher.bandRectFor (sequencer));
    // The centre of the button lies inside the band as well, so the button has to win there: the
    // help outline then fits what is pointed at.
    const auto onButton = f.launcher.helpTargetAt (f.centreOf (sequencer));
    EXPECT_EQ (onButton.bounds, f.launcher.buttonRectFor (sequencer));
}

TEST (EditorLauncherComponent, AGlowReachesFullInEightTicksThenTheTimerStops)
{
    LauncherFixture f;
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (sequencer)));
    ASSERT_TRUE (f.launcher.isGlowAnimating());
    for (int tick = 1; tick <= 8; ++tick)
    {
        // Checked before the tick, so the eighth round proves that seven ticks don't finish the
        // glow. No message loop runs here, and so no real timer tick can slip in between.
        EXPECT_TRUE (f.launcher.isGlowAnimating()) << tick;
        f.launcher.timerCallback();
    }
    EXPECT_FLOAT_EQ (f.launcher.glowFor (sequencer), 1.0f);
    EXPECT_FALSE (f.launcher.isGlowAnimating());

    // Over to the Piano Roll: one fades out as the other fades in, over the same eight ticks.
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (pianoRoll)));
    for (int tick = 1; tick <= 7; ++tick)
        f.launcher.timerCallback();
    EXPECT_GT (f.launcher.glowFor (sequencer), 0.0f);
    EXPECT_LT (f.launcher.glowFor (pianoRoll), 1.0f);
    // Both fades share one timer, which may stop only when the outgoing glow has reached 0 and the
    // incoming one 1.
    EXPECT_TRUE (f.launcher.isGlowAnimating());
    f.launcher.timerCallback();
    EXPECT_FLOAT_EQ (f.launcher.glowFor (sequencer), 0.0f);
    EXPECT_FLOAT_EQ (f.launcher.glowFor (pianoRoll), 1.0f);
    EXPECT_FALSE (f.launcher.isGlowAnimating());

    f.launcher.mouseExit (mouseAt (f.launcher, { -5, -5 }));
    for (int tick = 1; tick <= 8; ++tick)
        f.launcher.timerCallback();
    EXPECT_FLOAT_EQ (f.launcher.glowFor (pianoRoll), 0.0f);
    EXPECT_FALSE (f.launcher.isGlowAnimating());
}

TEST (EditorLauncherComponent, ItRepaintsOnlyWhileAGlowMoves)
{
    LauncherFixture f;
    f.launcher.setVisible (true); // the framework drops repaints of hidden components
    auto& repaints = RepaintRecorder::installIn (f.launcher);
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (sequencer)));
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (sequencer) + juce::Point<int> (3, 2)));
    f.launcher.mouseMove (mouseAt (f.launcher, { 5, 5 }));
    // Four moves change the hovered entry several times without a tick. The last one leaves the
    // pointer on the Sequencer, whose glow the ticks below then raise.
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (sequencer)));
    EXPECT_TRUE (repaints.areas.empty()) << "moving the pointer alone paints nothing";

    for (int tick = 0; tick < 8; ++tick)
        f.launcher.timerCallback();
    EXPECT_EQ (repaints.areas.size(), 8u) << "one repaint per tick of the glow";
    ASSERT_FALSE (f.launcher.isGlowAnimating());

    repaints.areas.clear();
    // From here to setShowLabels() each call repeats the present state: the pointer stays on the
    // same fully lit button, and the setters get the values they already hold. A setter that
    // repaints without comparing first would add an area.
    f.launcher.mouseMove (mouseAt (f.launcher, f.centreOf (sequencer) + juce::Point<int> (1, 1)));
    f.launcher.setTurntableLit (false);
    f.launcher.setEntryEnabled (sequencer, true);
    f.launcher.setLayoutMode (Launcher::sidebarLayout);
    f.launcher.setShowLabels (false);
    EXPECT_TRUE (repaints.areas.empty()) << "unchanged values paint nothing";
    f.launcher.setTurntableLit (true);
    ASSERT_EQ (repaints.areas.size(), 1u);
    EXPECT_EQ (repaints.areas[0], f.launcher.buttonRectFor (turntable).expanded (6)) << "only the lit button and its rim";
}

TEST (EditorLauncherComponent, ALitOrHoveredEntryShowsTheLitButtonAndEveryEntryItsName)
{
    LauncherFixture f (385, 1718);
    const auto plain = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    f.launcher.setTurntableLit (true);
    const auto lit = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    const auto onTurntable = f.centreOf (turntable);
    const auto onSequencer = f.centreOf (sequencer);
    EXPECT_NE (lit.getPixelAt (onTurntable.x, onTurntable.y), plain.getPixelAt (onTurntable.x, onTurntable.y));
    EXPECT_EQ (lit.getPixelAt (onSequencer.x, onSequencer.y), plain.getPixelAt (onSequencer.x, onSequencer.y));

    // A full hover glow lights its button as the lit state does: the same light over the
    // button's own print.
    f.launcher.mouseMove (mouseAt (f.launcher, onSequencer));
    for (int tick = 0; tick < 8; ++tick)
        f.launcher.timerCallback();
    const auto hovered = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    // Takes the same relative point in any button, a tenth of the width in from the left at
    // mid-height, so that two different buttons can be compared.
    const auto rim = [&f] (int entry)
    {
        const auto r = f.launcher.buttonRectFor (entry);
        return juce::Point<int> (r.getX() + r.getWidth() / 10, r.getCentreY());
    };
    const auto litRim = lit.getPixelAt (rim (turntable).x, rim (turntable).y);
    const auto hoveredRim = hovered.getPixelAt (rim (sequencer).x, rim (sequencer).y);
    EXPECT_GT (hovered.getPixelAt (onSequencer.x, onSequencer.y).getBrightness(), plain.getPixelAt (onSequencer.x, onSequencer.y).getBrightness());
    EXPECT_NEAR (hoveredRim.getBrightness(), litRim.getBrightness(), 0.04f);
    EXPECT_NEAR (hoveredRim.getHue(), litRim.getHue(), 0.04f);

    // Each name is written in the band above its button, whether or not the bands take clicks.
    const auto band = f.launcher.labelRectFor (sequencer);
    ASSERT_FALSE (band.isEmpty());
    EXPECT_LE (band.getBottom(), f.launcher.buttonRectFor (sequencer).getY());
    // Counts the bright pixels in the label's rectangle as a measure of the lettering. Equal
    // counts before and after setShowLabels() mean that the switch leaves the drawing alone.
    const auto printed = [&band] (const juce::Image& image)
    {
        auto bright = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return bright;
    };
    EXPECT_GT (printed (hovered), 50);
    f.launcher.setShowLabels (true);
    EXPECT_EQ (printed (f.launcher.createComponentSnapshot (f.launcher.getLocalBounds())), printed (hovered));

    // In the strip a lit cell takes the green outline, the others the dark one.
    f.launcher.setSize (400, 40);
    f.launcher.setLayoutMode (Launcher::stripLayout);
    const auto strip = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    const auto turntableCell = f.launcher.buttonRectFor (turntable);
    const auto sequencerCell = f.launcher.buttonRectFor (sequencer);
    const auto edge = [&strip] (juce::Rectangle<int> cell)
    { return strip.getPixelAt (cell.getCentreX(), cell.getY() + 3); };
    // A lead of more than 60 over red tells green from a grey of any brightness. The 8-bit channel
    // is widened to int before the addition, so the sum can't wrap round.
    EXPECT_GT (edge (turntableCell).getGreen(), edge (turntableCell).getRed() + 60);
    EXPECT_LT (edge (sequencerCell).getBrightness(), 0.35f);
    // An unpainted pixel has brightness 0 and would pass the check above; the alpha shows that an
    // outline was really drawn.
    EXPECT_GT (edge (sequencerCell).getAlpha(), 100);
}

TEST (EditorLauncherComponent, TheTenAppControlsOpenTheirEntriesOnApplyOne)
{
    LauncherFixture f;
    ControlRegistry registry;
    f.launcher.setControlRegistry (&registry);
    // The position in this list is the entry number, as one counter indexes both the keys and the
    // entries. A key moved to another place would be tested against the wrong entry.
    const char* keys[] = { "sideSequencer", "sidePianoRoll", "sideWaveform", "sideTimeline", "sideTracker",
                           "sideTurntable", "sideEffects", "sidePlugins", "sideLibrary", "sideMixer" };
    for (int entry = 0; entry < Launcher::numEntries; ++entry)
    {
        const auto* control = registry.findControl (ControlAddress::makeNamed ("app", keys[entry]));
        ASSERT_NE (control, nullptr) << keys[entry];
        EXPECT_EQ (control->name, Launcher::entryLabel (entry));
        EXPECT_EQ (control->kind, ControlKind::trigger);
        // A trigger ignores 0, opens its entry on 1 and reads back 0 straight away, so it holds no
        // state between presses.
        control->setValue (0.0f);
        EXPECT_TRUE (f.opened.empty()) << keys[entry];
        control->setValue (1.0f);
        EXPECT_EQ (f.opened, std::vector<int> { entry });
        EXPECT_FLOAT_EQ (control->getValue(), 0.0f);
        f.opened.clear();
    }
    // The registry is declared after the fixture and so destroyed before it. The launcher has to
    // be detached here, because its destructor takes its controls out of the registry it still
    // knows.
    f.launcher.setControlRegistry (nullptr);
    EXPECT_EQ (registry.findControl (ControlAddress::makeNamed ("app", "sideMixer")), nullptr);
}

TEST (EditorLauncherComponent, DestructionTakesItsControlsOutOfTheRegistry)
{
    // Lives outside the inner block so that it outlasts the launcher and can be inspected
    // afterwards.
    ControlRegistry registry;
    {
        LauncherFixture f;
        f.launcher.setControlRegistry (&registry);
        EXPECT_EQ (registry.allControls().size(), 10u);
    }
    EXPECT_TRUE (registry.allControls().empty());
}

TEST (EditorLauncherComponent, InAssignModeARightClickLearnsTheEntryInsteadOfOpeningIt)
{
    AssignFixture assignment;
    auto& assign = assignment.assign;
    LauncherFixture f;
    f.launcher.setControlRegistry (&assignment.session.registry);
    f.launcher.setMidiAssignController (&assign);

    f.click (f.centreOf (pianoRoll), rightButton);
    EXPECT_EQ (f.opened, std::vector<int> { pianoRoll }) << "outside assign mode a press opens";
    f.opened.clear();

    assign.setAssignMode (true);
    f.click (f.centreOf (sequencer), rightButton);
    EXPECT_TRUE (f.opened.empty());
    EXPECT_TRUE (assign.isLearningTarget (ControlAddress::makeNamed ("app", "sideSequencer")));

    // The overlays are drawn over the buttons while assign mode is on, and only then.
    const auto on = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    assign.setAssignMode (false);
    const auto off = f.launcher.createComponentSnapshot (f.launcher.getLocalBounds());
    // The Piano Roll isn't the entry being learned, so a difference here comes from the overlay
    // that assign mode draws on each button and not from a mark on the learning one.
    const auto centre = f.centreOf (pianoRoll);
    EXPECT_NE (on.getPixelAt (centre.x, centre.y), off.getPixelAt (centre.x, centre.y));
    f.launcher.setMidiAssignController (nullptr);
    f.launcher.setControlRegistry (nullptr);
}

TEST (EditorLauncherComponent, ReturnOnAFocusedProxyOpensItsEntry)
{
    LauncherFixture f;
    // The proxy can be given focus by keyboard, but a mouse click doesn't move the focus to it.
    EXPECT_TRUE (f.launcher.proxyFor (3).getWantsKeyboardFocus());
    EXPECT_FALSE (f.launcher.proxyFor (3).getMouseClickGrabsKeyboardFocus());
    // Called through juce::Component, where keyPressed() is public, whatever access an override in
    // the proxy has.
    juce::Component& proxy = f.launcher.proxyFor (3);
    EXPECT_TRUE (proxy.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The entry may open from a posted message and not inside keyPressed(), so messages are pumped
    // until it has.
    EXPECT_TRUE (pumpUntil ([&f]
                            { return ! f.opened.empty(); }));
    EXPECT_EQ (f.opened, std::vector<int> { 3 });
}

TEST (EditorLauncherDisplay, AProxysAccessibilityPressOpensItsEntryAndFocusRingsIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
    LauncherFixture f (200, 892);
    // JUCE gives out accessibility handlers and keyboard focus only for components that belong to
    // a native window, which is why this case can't run on a bare fixture.
    f.launcher.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    f.launcher.setVisible (true);

    auto* handler = f.launcher.proxyFor (7).getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_EQ (handler->getTitle(), "Plugins");
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (pumpUntil ([&f]
                            { return ! f.opened.empty(); }));
    EXPECT_EQ (f.opened, std::vector<int> { 7 });
    f.opened.clear();

    // A focused proxy rings its entry; the others paint nothing at all.
    auto& proxy = f.launcher.proxyFor (7);
    proxy.grabKeyboardFocus();
    ASSERT_TRUE (proxy.hasKeyboardFocus (false));
    const auto ring = proxy.createComponentSnapshot (proxy.getLocalBounds(), false);
    EXPECT_EQ (ring.getPixelAt (0, proxy.getHeight() / 2), juce::Colour (0xff2796dd));
    // The ring is hollow: the proxy leaves its middle transparent so that the picture drawn by the
    // launcher stays visible beneath it.
    EXPECT_EQ (ring.getPixelAt (proxy.getWidth() / 2, proxy.getHeight() / 2).getAlpha(), 0);
    auto& other = f.launcher.proxyFor (3);
    const auto plain = other.createComponentSnapshot (other.getLocalBounds(), false);
    EXPECT_EQ (plain.getPixelAt (0, other.getHeight() / 2).getAlpha(), 0);
    f.launcher.removeFromDesktop();
}
} // namespace tulo::test
