// The machine face as the editor shows it, measured in pixels at the window sizes a user
// meets: the default, a large one and the smallest. Labels must read, the face must fit whole
// and the lamps must show their state.

#include "PluginEditorTestSupport.h"

#include "ui/face/BankSelectorComponent.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceTopComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ProgrammingComponent.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using tulo::test::EditorFixture;

constexpr float faceAspect = 1117.0f / 839.0f;

float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) > 24 || std::abs (a.getGreen() - b.getGreen()) > 24 || std::abs (a.getBlue() - b.getBlue()) > 24;
}

/** The bounds of the pixels that differ between two pictures of the same area. */
juce::Rectangle<int> inkBetween (const juce::Image& with, const juce::Image& without)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (differs (with.getPixelAt (x, y), without.getPixelAt (x, y)))
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

/** The bounds of the pixels of an area brighter than a threshold. */
juce::Rectangle<int> brightInk (const juce::Image& image, juce::Rectangle<int> area, float threshold)
{
    juce::Rectangle<int> ink;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (luma (image.getPixelAt (x, y)) > threshold)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

/** How tall a capital of the face's label font stands when the font is 9 pixels high,
    measured the way the labels are: ink against the bare ground. */
int capitalHeightAtNinePixels()
{
    const auto draw = [] (bool withText)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff303030));
        if (withText)
        {
            g.setColour (juce::Colour (0xb2ffffff));
            g.setFont (MachineAssets::europaFont (9.0f));
            g.drawText ("H", image.getBounds(), juce::Justification::centred, false);
        }
        return image;
    };
    return inkBetween (draw (true), draw (false)).getHeight();
}

float meanLuma (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += luma (image.getPixelAt (x, y));
    return area.isEmpty() ? 0.0f : static_cast<float> (sum / (area.getWidth() * area.getHeight()));
}

void collectLabelledKeys (juce::Component& parent, std::vector<tulo::ButtonComponent*>& keys)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* key = dynamic_cast<tulo::ButtonComponent*> (child); key != nullptr && key->getText().isNotEmpty())
            keys.push_back (key);
        collectLabelledKeys (*child, keys);
    }
}

void dump (const juce::Image& image, const char* name)
{
    if (auto* folder = std::getenv ("TULO_DUMP_FACE_DIR"))
    {
        const auto file = juce::File (folder).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

struct FaceArt : EditorFixture
{
    FaceArt()
        : EditorFixture()
    {
        // An update notice published by an earlier test of this process covers the bottom
        // captions: dismissed as a user would, the face shows whole.
        if (editor->getUpdateNoticeViewModel().isVisible())
        {
            editor->getUpdateNoticeViewModel().dismiss();
            tulo::test::pumpUntil ([this]
                                   { return ! editor->getUpdateNoticeBar().isVisible(); },
                                   2000);
        }
    }

    MachineView& machine() { return view(); }
    tulo::FaceplateComponent& face() { return *machine().getFaceplate(); }
    juce::Rectangle<int> inEditor (juce::Component& part) { return editor->getLocalArea (&part, part.getLocalBounds()); }
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }
};

TEST (PluginEditorFaceArt, EveryKeyLabelIsNinePixelsHighAtTheDefaultSizeAndStaysOnItsKey)
{
    FaceArt f;
    ASSERT_EQ (f.editor->getBounds(), juce::Rectangle<int> (0, 0, PluginEditor::defaultWidth, PluginEditor::defaultHeight));
    ASSERT_FALSE (f.face().isNarrowLayout());
    const auto minimum = capitalHeightAtNinePixels();
    ASSERT_GE (minimum, 5);
    dump (f.snapshot(), "face-default.png");

    // The captions printed on keys: ink is what the caption adds to its key.
    std::vector<tulo::ButtonComponent*> keys;
    collectLabelledKeys (f.face().getTop(), keys);
    collectLabelledKeys (f.face().getBottom(), keys);
    // The master section and the programming panel print their captions on the panel beside
    // their keys, not on them: only a key with its own caption is looked at here.
    for (auto* key : keys)
    {
        const auto text = key->getText();
        SCOPED_TRACE (text);
        const auto area = f.inEditor (*key);
        const auto around = area.expanded (12).getIntersection (f.editor->getLocalBounds());
        const auto with = f.editor->createComponentSnapshot (around, true, 1.0f);
        key->setText ({});
        const auto without = f.editor->createComponentSnapshot (around, true, 1.0f);
        key->setText (text);
        const auto ink = inkBetween (with, without).translated (around.getX(), around.getY());
        ASSERT_FALSE (ink.isEmpty()) << "the caption does not show";
        EXPECT_GE (ink.getHeight(), minimum) << "ink " << ink.toString();
        EXPECT_TRUE (area.contains (ink)) << "ink " << ink.toString() << " leaves its key " << area.toString();
    }

    // The captions printed under keys: light ink on the dark panel, within the key's column.
    const auto image = f.snapshot();
    auto& bottom = f.face().getBottom();
    auto& grid = bottom.getPadGrid();
    for (auto* key : { &bottom.getTapRepeatButton(), &bottom.getRunStopButton(), &bottom.getRecEditButton() })
    {
        // Its column reaches half way to the next key on either side.
        const auto keyArea = f.inEditor (*key);
        const auto panel = f.inEditor (bottom);
        auto reach = keyArea.getWidth();
        for (auto* other : { &bottom.getTapRepeatButton(), &bottom.getRunStopButton(), &bottom.getRecEditButton() })
            if (other != key)
                reach = std::min (reach, std::abs (f.inEditor (*other).getCentreX() - keyArea.getCentreX()) / 2);
        const auto column = juce::Rectangle<int>::leftTopRightBottom (keyArea.getCentreX() - reach, keyArea.getBottom() + 1, keyArea.getCentreX() + reach,
                                                                      panel.getBottom());
        const auto ink = brightInk (image, column, 100.0f);
        SCOPED_TRACE (keyArea.toString());
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_GE (ink.getHeight(), minimum);
        EXPECT_TRUE (panel.contains (ink));
        EXPECT_LT (ink.getRight(), column.getRight()) << "the caption runs into the next column";
        EXPECT_GT (ink.getX(), column.getX());
    }
    // Each programming key's song caption above it and its segment caption below it.
    auto& programming = f.face().getTop().getProgramming();
    for (int key = 0; key < tulo::ProgrammingComponent::numButtons; ++key)
    {
        SCOPED_TRACE (key);
        const auto keyArea = f.inEditor (*programming.getKeyButton (key));
        for (const auto& band : { programming.upperCaptionArea (key), programming.lowerCaptionArea (key) })
        {
            const auto column = f.editor->getLocalArea (&programming, band);
            const auto ink = brightInk (image, column, 100.0f);
            ASSERT_FALSE (ink.isEmpty()) << "a caption is missing";
            EXPECT_GE (ink.getHeight(), minimum);
            EXPECT_TRUE (column.contains (ink));
            EXPECT_FALSE (ink.intersects (keyArea)) << "the caption runs onto its key";
        }
    }
    for (int slot = 0; slot < 8; ++slot)
    {
        const auto pad = f.inEditor (*grid.getPad (slot));
        const auto below = juce::Rectangle<int>::leftTopRightBottom (pad.getX(), pad.getBottom() + 1, pad.getRight(), f.inEditor (grid).getBottom());
        const auto ink = brightInk (image, below, 100.0f);
        SCOPED_TRACE (slot);
        ASSERT_FALSE (ink.isEmpty()) << "pad number missing";
        EXPECT_GE (ink.getHeight(), minimum);
        EXPECT_TRUE (below.reduced (1, 0).contains (ink));
    }
}

TEST (PluginEditorFaceArt, TheFaceFitsTheWindowWholeAtTheDefaultLargeAndLeastSizes)
{
    FaceArt f;
    struct Case
    {
        int width, height;
    };
    for (const auto& c : { Case { PluginEditor::defaultWidth, PluginEditor::defaultHeight }, Case { 1580, 980 }, Case { PluginEditor::minWidth, PluginEditor::minHeight } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        f.editor->setSize (c.width, c.height);
        ASSERT_EQ (f.editor->getWidth(), c.width);
        ASSERT_FALSE (f.face().isNarrowLayout());
        const auto window = f.editor->getLocalBounds();
        const auto viewArea = f.inEditor (f.machine());
        const auto image = f.machine().createComponentSnapshot (f.machine().getLocalBounds(), true, 1.0f);
        dump (image, ("face-" + std::to_string (c.width) + "x" + std::to_string (c.height) + ".png").c_str());

        const auto face = f.machine().getMachineArea() + viewArea.getPosition().toFloat();
        EXPECT_TRUE (window.toFloat().expanded (0.5f).contains (face)) << face.toString();
        EXPECT_NEAR (face.getWidth() / face.getHeight(), faceAspect, 0.01f * faceAspect);

        // What is drawn right of the launcher's column over the view's own ground (the table
        // picture behind the face): the face and nothing else.
        juce::Image ground (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (ground);
            f.machine().paint (g);
        }
        const auto launcherRight = f.machine().getEditorLauncher()->getBoundsInParent().getRight();
        juce::Rectangle<int> drawn;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = launcherRight + 2; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getARGB() != ground.getPixelAt (x, y).getARGB())
                    drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
        drawn += viewArea.getPosition();
        ASSERT_FALSE (drawn.isEmpty());
        EXPECT_TRUE (window.contains (drawn)) << drawn.toString();
        const auto wanted = face.getSmallestIntegerContainer();
        EXPECT_LE (std::abs (drawn.getX() - wanted.getX()), 2) << drawn.toString() << " vs " << wanted.toString();
        EXPECT_LE (std::abs (drawn.getRight() - wanted.getRight()), 2) << drawn.toString() << " vs " << wanted.toString();
        EXPECT_LE (std::abs (drawn.getY() - wanted.getY()), 2) << drawn.toString() << " vs " << wanted.toString();
        EXPECT_LE (std::abs (drawn.getBottom() - wanted.getBottom()), 2) << drawn.toString() << " vs " << wanted.toString();
        EXPECT_NEAR (static_cast<float> (drawn.getWidth()) / static_cast<float> (drawn.getHeight()), faceAspect, 0.01f * faceAspect);

        // Header and footer lie whole inside the face and the window.
        const auto header = f.inEditor (f.machine().getHeader());
        const auto footer = f.inEditor (*f.machine().getFooter());
        for (const auto& part : { header, footer })
        {
            EXPECT_TRUE (window.contains (part)) << part.toString();
            EXPECT_TRUE (wanted.expanded (1).contains (part)) << part.toString();
            EXPECT_GT (part.getHeight(), 0);
        }
        EXPECT_LE (header.getBottom(), f.inEditor (f.face()).getY() + 1);
        EXPECT_GE (footer.getY(), f.inEditor (f.face()).getBottom() - 1);

        // The logotype: dark letters within the header, neither cut at its top nor at its bottom.
        const auto scale = static_cast<float> (header.getHeight()) / 43.0f;
        // The header's own top edge is a dark line; the letters must start below it.
        const auto logoBox = header.withTrimmedLeft (juce::roundToInt (40.0f * scale)).withWidth (juce::roundToInt (80.0f * scale)).withTrimmedTop (2)
                             - viewArea.getPosition();
        juce::Rectangle<int> logo;
        for (int y = logoBox.getY(); y < logoBox.getBottom(); ++y)
            for (int x = logoBox.getX(); x < logoBox.getRight(); ++x)
                if (luma (image.getPixelAt (x, y)) < 110.0f)
                    logo = logo.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : logo.getUnion ({ x, y, 1, 1 });
        ASSERT_FALSE (logo.isEmpty());
        EXPECT_GE (logo.getHeight(), header.getHeight() / 2) << logo.toString();
        EXPECT_GT (logo.getY(), logoBox.getY()) << "the logotype runs off the header's top";
        EXPECT_LT (logo.getBottom(), logoBox.getBottom() + 1);
    }
}

TEST (PluginEditorFaceArt, LitLampsShowBrighterThanUnlitOnes)
{
    FaceArt f;
    auto& performance = f.face().getTop().getPerformance();
    f.face().getTop().getPerformanceModeManager().cycleFaderMode(); // Tune
    ASSERT_TRUE (performance.getModeLamp (0).isLit());
    auto& bank = f.face().getBottom().getBankSelector();
    auto& programming = f.face().getTop().getProgramming();
    ASSERT_TRUE (bank.getLamp (0).isLit());
    ASSERT_TRUE (programming.getSegmentLamp().isLit());
    const auto image = f.snapshot();
    dump (image, "face-lamps.png");

    const auto level = [&] (juce::Component& lamp)
    { return meanLuma (image, f.inEditor (lamp)); };
    const auto litBank = level (bank.getLamp (0));
    const auto litMode = level (performance.getModeLamp (0));
    const auto litSegment = level (programming.getSegmentLamp());
    for (int i = 1; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_GT (litBank, level (bank.getLamp (i)) + 20.0f) << "the active bank's lamp";
        EXPECT_GT (litMode, level (performance.getModeLamp (i)) + 20.0f) << "the fader mode's lamp";
    }
    EXPECT_GT (litSegment, level (programming.getSongLamp()) + 20.0f);

    // Switching the fader mode moves the light.
    f.face().getTop().getPerformanceModeManager().cycleFaderMode(); // Mix
    const auto after = f.snapshot();
    EXPECT_GT (meanLuma (after, f.inEditor (performance.getModeLamp (1))), meanLuma (after, f.inEditor (performance.getModeLamp (0))) + 20.0f);
}

TEST (PluginEditorFaceArt, ALitLauncherButtonGlowsAndKeepsItsIcon)
{
    FaceArt f;
    auto& launcher = *f.machine().getEditorLauncher();
    // The entries the editor offers; the pointer resting on one lights it fully.
    const auto plugins = static_cast<int> (tulo::EditorLauncherComponent::Editor::plugins);
    const auto local = launcher.buttonRectFor (plugins);
    ASSERT_FALSE (local.isEmpty()) << "the editor offers the plug-in panel";
    const auto button = f.editor->getLocalArea (&launcher, local);
    // The icon sits in the middle of the button, the cap's face around it.
    const auto iconBox = button.withSizeKeepingCentre (button.getHeight() * 2 / 3, button.getHeight() * 2 / 3);
    const auto contrast = [iconBox] (const juce::Image& image)
    {
        float low = 255.0f, high = 0.0f;
        for (int y = iconBox.getY(); y < iconBox.getBottom(); ++y)
            for (int x = iconBox.getX(); x < iconBox.getRight(); ++x)
            {
                low = std::min (low, luma (image.getPixelAt (x, y)));
                high = std::max (high, luma (image.getPixelAt (x, y)));
            }
        return high - low;
    };
    const auto unlit = f.snapshot();
    launcher.mouseMove (tulo::test::pointerEvent (launcher, local.getCentre().toFloat(), local.getCentre().toFloat(), {}));
    for (int tick = 0; tick < 8; ++tick)
        launcher.timerCallback();
    const auto lit = f.snapshot();
    dump (lit, "face-launcher-lit.png");
    EXPECT_GT (meanLuma (lit, button), meanLuma (unlit, button) + 25.0f) << "the lit button glows";
    EXPECT_GT (contrast (unlit), 80.0f);
    EXPECT_GT (contrast (lit), 50.0f) << "the lit button hides its icon";
}
} // namespace
