/*
 * Checks the machine view's geometry: side panel widths, margins round the face, scaling and
 * centring, the narrow and the full-size form, and what is painted where. Expected values are
 * worked out beside the checks from the design sizes and compared with small tolerances where
 * scaling and rounding come in. The full-size face keeps its design bounds and is drawn through a
 * transform, so the tests tell a component's own bounds from its bounds in the parent. Changing a
 * design measure means changing the numbers here too.
 */
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include "processor/ProcessorTestSupport.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
constexpr float faceW = 1117.4f;
constexpr float faceH = 839.0f;

TEST (MachineViewLayout, SidePanelsKeepTheirMinimumAndLeaveTheFaceItsRoom)
{
    struct Case
    {
        int preferred, viewWidth, expected;
    };
    // The cases fit a floor of 200 and a ceiling of the view's width less 420, with the floor
    // winning: 2000 in 1000 gives 580, and 300 in 500 gives 200 because the ceiling would be 80.
    for (const auto& c : { Case { 150, 1000, 200 }, Case { 300, 1000, 300 }, Case { 300, 500, 200 }, Case { 50, 1000, 200 },
                           Case { 2000, 1000, 580 }, Case { 199, 300, 200 }, Case { 200, 10, 200 } })
    {
        SCOPED_TRACE (juce::String (c.preferred) + " in " + juce::String (c.viewWidth));
        EXPECT_EQ (MachineView::sidePanelWidth (c.preferred, c.viewWidth), c.expected);
    }
}

TEST (MachineViewLayout, EdgeMarginsFollowTheStripsProportions)
{
    EXPECT_EQ (tulo::MachineLayout::edgeMarginsFor (faceW, faceH, {}), tulo::MachineLayout::EdgeMargins {});
    EXPECT_EQ (tulo::MachineLayout::edgeMargins (faceW, faceH), tulo::MachineLayout::EdgeMargins {});

    // Strips a twentieth as tall as wide above and below, a fiftieth as wide as tall beside.
    const auto m = tulo::MachineLayout::edgeMarginsFor (faceW, faceH, { 0.05f, 0.05f, 0.02f, 0.02f });
    // The two totals depend on each other: the height is faceH plus a tenth of the width, and the
    // width is faceW plus 0.04 of the height. Putting one into the other gives 950.74 / 0.996,
    // about 954.56 high, and then about 1155.58 wide. The margins come to about 57.78 above and
    // below and 19.09 at the sides.
    const auto totalHeight = (faceH + faceW * 0.1f) / (1.0f - 0.1f * 0.04f);
    const auto totalWidth = faceW + totalHeight * 0.04f;
    EXPECT_NEAR (m.top, totalWidth * 0.05f, 1.0e-3f);
    EXPECT_NEAR (m.bottom, totalWidth * 0.05f, 1.0e-3f);
    EXPECT_NEAR (m.left, totalHeight * 0.02f, 1.0e-3f);
    EXPECT_NEAR (m.right, totalHeight * 0.02f, 1.0e-3f);
    // The margins make a frame whose proportions match the strips'.
    EXPECT_NEAR (faceH + m.top + m.bottom, totalHeight, 1.0e-2f);

    // An empty face stays empty. With the edge margins found to be zero above, a face with a size
    // comes back unchanged.
    EXPECT_TRUE (MachineView::faceAreaWithMargins ({}).isEmpty());
    const juce::Rectangle<float> face (10.0f, 20.0f, 300.0f, 200.0f);
    EXPECT_EQ (MachineView::faceAreaWithMargins (face), face);
}

TEST (MachineViewLayout, TheFaceIsScaledAndCentredRightOfTheLauncher)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1200, 900);

    // The face keeps its margin from the view's right, top and bottom edges.
    const auto margin = static_cast<float> (tulo::MachineLayout::faceMargin);
    // The launcher's column scales with the view's height: 188.02 at 839 becomes about 201.7 at
    // 900.
    const auto column = 188.01805f * 900.0f / faceH;
    const auto room = 1200.0f - column - 12.0f - margin;
    const auto tall = 900.0f - 2.0f * margin;
    // The tighter direction sets the scale. Before the margin is taken off, the height would allow
    // 900 / 839, about 1.07, but the width 986.3 / 1117.4, about 0.88, so the width decides and
    // the face is centred in the height.
    const auto scale = std::min (tall / faceH, room / faceW);
    const auto face = view.getMachineArea();
    // The drawn width comes from the container's whole 1117 pixels, while the centring below uses
    // the design width of 1117.4.
    EXPECT_NEAR (face.getWidth(), 1117.0f * scale, 1.0e-2f);
    EXPECT_NEAR (face.getHeight(), faceH * scale, 1.0e-2f);
    EXPECT_NEAR (face.getX(), (room - scale * faceW) / 2.0f + column + 12.0f, 1.0e-2f);
    EXPECT_NEAR (face.getY(), margin + (tall - scale * faceH) / 2.0f, 1.0e-2f);
    EXPECT_GE (1200.0f - face.getRight(), margin - 0.01f);

    // The container keeps the design size and is drawn through the transform.
    auto& content = view.getContentContainer();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1117, 839));
    EXPECT_EQ (content.getBoundsInParent(), face.getSmallestIntegerContainer());
    EXPECT_EQ (view.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1117, 43));
    // Header, faceplate and footer stack without a gap: 43 + 754 + 42 = 839.
    EXPECT_EQ (view.getFaceplate()->getBounds(), juce::Rectangle<int> (0, 43, 1117, 754));
    EXPECT_EQ (view.getFooter()->getBounds(), juce::Rectangle<int> (0, 797, 1117, 42));

    auto& launcher = *view.getEditorLauncher();
    EXPECT_EQ (launcher.getBounds(), juce::Rectangle<int> (0, 0, 188, 839));
    const auto launcherArea = launcher.getBoundsInParent();
    EXPECT_EQ (launcherArea.getX(), 0);
    EXPECT_EQ (launcherArea.getHeight(), 900);
    EXPECT_LT (static_cast<float> (launcherArea.getRight()), face.getX());
    EXPECT_EQ (launcher.getLayoutMode(), tulo::EditorLauncherComponent::sidebarLayout);
}

TEST (MachineViewLayout, EditorViewsBelowTheirMinimumAreScaledAndCentred)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::Component standIn;
    view.addChildComponent (standIn);

    view.setSize (800, 500);
    view.fitEditorToView (&standIn);
    // An editor is laid out at no less than 894 x 671. Here the height decides: 500 / 671 is about
    // 0.745 against 0.895 for the width, so the editor is shown at about 666 x 500.
    const auto e = std::min (500.0f / 671.0f, 800.0f / 894.0f);
    EXPECT_EQ (standIn.getBounds(), juce::Rectangle<int> (0, 0, 894, 671));
    const auto shown = standIn.getBoundsInParent();
    EXPECT_NEAR (shown.getWidth(), 894.0f * e, 2.0f);
    EXPECT_NEAR (shown.getHeight(), 671.0f * e, 2.0f);
    EXPECT_NEAR (shown.getCentreX(), 400, 1);
    EXPECT_NEAR (shown.getCentreY(), 250, 1);

    view.setSize (1280, 800);
    // Both measures are now above the minimum, so the transform left from the smaller size has to
    // be cleared as well as the bounds set.
    view.fitEditorToView (&standIn);
    EXPECT_TRUE (standIn.getTransform().isIdentity());
    EXPECT_EQ (standIn.getBounds(), juce::Rectangle<int> (0, 0, 1280, 800));

    // The views of the table are fitted by its layout.
    tulo::ViewRow row;
    row.id = MachineView::ViewId::waveformEditor;
    row.component = [&standIn]
    { return &standIn; };
    // Once in the table, the editor is refitted by setSize() alone, without a call to
    // fitEditorToView() here.
    view.getViewSwitcher().addViewRow (std::move (row));
    view.setSize (700, 450);
    EXPECT_EQ (standIn.getBounds(), juce::Rectangle<int> (0, 0, 894, 671));
    EXPECT_FALSE (standIn.getTransform().isIdentity());

    view.fitEditorToView (nullptr); // absent: nothing
}

TEST (MachineViewLayout, ANarrowViewShowsTheNarrowFaceAcrossItsWidthAndAWideOneTheFullSizeFace)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setVisible (true); // as its editor shows it
    auto& face = *view.getFaceplate();
    auto& launcher = *view.getEditorLauncher();
    auto* pad = face.getBottom().getPadGrid().getPad (0);
    // Asks the view which component lies at the pad's centre, which catches a pad that has bounds
    // but is covered by something else. A child of the pad counts as a hit. The search finds
    // visible components only, so the view must have been made visible.
    const auto padIsHit = [&view, pad]
    {
        auto* hit = view.getComponentAt (view.getLocalPoint (pad, pad->getLocalBounds().getCentre()));
        return hit == pad || pad->isParentOf (hit);
    };

    // Two of the sizes sit close to the change of form: 700 x 701, a pixel taller than wide, is
    // narrow, while the square 800 x 800 has the full-size face.
    struct Case
    {
        int width, height;
        bool narrow;
    };
    // Back and forth, so each form is also left again.
    for (const auto& c : { Case { 500, 1000, true }, Case { 1580, 980, false }, Case { 700, 701, true }, Case { 894, 671, false },
                           Case { 800, 800, false }, Case { 500, 1000, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        view.setSize (c.width, c.height);
        EXPECT_EQ (face.isNarrowLayout(), c.narrow);
        EXPECT_EQ (face.getTop().isNarrowLayout(), c.narrow);
        EXPECT_EQ (face.getBottom().isNarrowLayout(), c.narrow);
        EXPECT_EQ (view.getHeader().isNarrowLayout(), c.narrow);
        EXPECT_FALSE (face.isCompactLayout());
        EXPECT_EQ (launcher.isVisible(), ! c.narrow) << "the narrow face takes the launcher's column";
        EXPECT_EQ (view.getHeader().getViewsButton().isVisible(), c.narrow) << "and its header offers the views";
        EXPECT_TRUE (padIsHit());

        const auto area = view.getMachineArea();
        const auto margin = static_cast<float> (tulo::MachineLayout::faceMargin);
        EXPECT_LE (area.getRight(), static_cast<float> (c.width) - margin + 0.5f);
        EXPECT_LE (area.getBottom(), static_cast<float> (c.height) - margin + 0.5f);
        if (c.narrow)
        {
            EXPECT_GE (area.getWidth(), 0.9f * static_cast<float> (c.width));
            EXPECT_NEAR (area.getHeight(), static_cast<float> (c.height) - 2.0f * margin, 1.0f);
            const auto& content = view.getContentContainer();
            EXPECT_GE (content.getWidth(), 540);
            EXPECT_GE (content.getHeight(), 1025);
            // The 85 is the header's 43 and the footer's 42. The faceplate takes the rest, so a
            // taller container makes the faceplate taller.
            EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 43, content.getWidth(), content.getHeight() - 85));
        }
        else
        {
            EXPECT_EQ (view.getContentContainer().getBounds(), juce::Rectangle<int> (0, 0, 1117, 839));
            EXPECT_GT (area.getX(), static_cast<float> (launcher.getBoundsInParent().getRight()));
        }
    }

    // At 1580 x 980 the full-size face fills the height beside the launcher, but its margins.
    view.setSize (1580, 980);
    EXPECT_NEAR (view.getMachineArea().getHeight(), 980.0f - 2.0f * tulo::MachineLayout::faceMargin, 0.5f);

    // The plug-in panel keeps its column beside the narrow face.
    view.setSize (500, 1000);
    view.openPluginBrowser();
    // The view is too slim for a wider panel: 500 less 420 is below the floor of 200.
    EXPECT_EQ (view.getPluginBrowser()->getWidth(), 200);
    EXPECT_GE (view.getMachineArea().getX(), 200.0f);
    EXPECT_TRUE (face.isNarrowLayout());
    EXPECT_TRUE (padIsHit());
}

TEST (MachineViewLayout, TheFirstShowStepsRunOnceAtTheFirstNonEmptySize)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    // A width without a height is an empty size, so the first layout must still be pending.
    view.setSize (640, 0);
    EXPECT_FALSE (view.isFirstLayoutDone());
    EXPECT_TRUE (view.getMachineArea().isEmpty()); // no height: scale 0
    view.setSize (640, 400);
    EXPECT_TRUE (view.isFirstLayoutDone());
    EXPECT_FALSE (view.getMachineArea().isEmpty());
    // Going back to an empty size does not clear the flag that marks the first layout as done.
    view.setSize (0, 0);
    EXPECT_TRUE (view.isFirstLayoutDone());
}

TEST (MachineViewLayout, PaintsTheBackgroundTheFaceAndItsPartsAt1280By800)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto face = view.getMachineArea();
    if (auto* dump = std::getenv ("TULO_DUMP_MAIN_SCREEN"))
    {
        juce::FileOutputStream out { juce::File (dump) };
        // The output stream opens an existing file at its end, so it is rewound and cut before the
        // new picture is written.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // Between the launcher column and the face the background shows: the table picture over
    // the 0xff1a1a1a ground, or the ground alone while the machine's assets are not loaded.
    const auto column = 188.01805f * 800.0f / faceH;
    const auto gapX = juce::roundToInt ((column + face.getX()) / 2.0f);
    // Takes the view's own paint() without its children, to give the bare ground for comparison.
    // The graphics context closes with the inner scope, before the pixels are read.
    juce::Image ground (juce::Image::RGB, 1280, 800, true);
    {
        juce::Graphics g (ground);
        view.paint (g);
    }
    for (const auto y : { 400, 5 })
    {
        EXPECT_EQ (image.getPixelAt (gapX, y).getARGB(), ground.getPixelAt (gapX, y).getARGB()) << y;
        if (! MachineAssets::loaded())
        {
            EXPECT_EQ (image.getPixelAt (gapX, y).getARGB(), 0xff1a1a1au) << y;
        }
    }

    // The face fill shows in the face's corners, around the rounded parts.
    const auto corner = face.getSmallestIntegerContainer();
    // A rectangle's right and bottom edges lie just outside it, so those corners are moved in by
    // one pixel.
    for (const auto point : { corner.getTopLeft(), corner.getTopRight().translated (-1, 0), corner.getBottomLeft().translated (0, -1),
                              corner.getBottomRight().translated (-1, -1) })
    {
        SCOPED_TRACE (point.toString());
        EXPECT_EQ (image.getPixelAt (point.x, point.y).getARGB(), 0xff121212u);
    }

    // The header band, the pad row and the LCD glass are drawn where the layout put them.
    const auto inView = [&view] (juce::Component& part)
    { return view.getLocalArea (&part, part.getLocalBounds()); };
    // Looks at the centre pixel alone, so it shows that something was drawn there, not that the
    // part looks right.
    const auto differsFromBackground = [&image] (juce::Rectangle<int> area)
    {
        const auto centre = area.getCentre();
        return image.getPixelAt (centre.x, centre.y).getARGB() != 0xff1a1a1au;
    };
    const auto headerArea = inView (view.getHeader());
    EXPECT_NEAR (headerArea.getHeight(), 43.0f * face.getHeight() / faceH, 1.5f);
    EXPECT_TRUE (differsFromBackground (headerArea));
    auto& grid = view.getFaceplate()->getBottom().getPadGrid();
    EXPECT_TRUE (face.getSmallestIntegerContainer().contains (inView (grid)));
    EXPECT_TRUE (differsFromBackground (inView (grid)));
}
} // namespace

namespace
{
TEST (MachineViewLayout, TheHelpIntroIsAnchoredAtAHeaderButtonThatShowsInEitherForm)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "showing needs a window on a display";
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::Component window;
    // A component counts as showing only when it and its parents are visible and the topmost one
    // has a window, so the view is put inside a component on the desktop.
    window.addAndMakeVisible (view);
    window.setSize (1280, 1000);
    window.addToDesktop (0);
    window.setVisible (true);
    view.setSize (1280, 800);
    EXPECT_EQ (view.findShowingAnchor(), &view.getHeader().getHelpButton());
    view.setSize (500, 1000);
    // In the narrow form the anchor moves to the views button, which the full-size form keeps
    // hidden.
    EXPECT_EQ (view.findShowingAnchor(), &view.getHeader().getViewsButton());
    window.removeFromDesktop();
}
} // namespace
