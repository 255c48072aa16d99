#include "ui/machine/MachineView.h"

#include "processor/ProcessorTestSupport.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MainMenusComponent.h"

#include <gtest/gtest.h>

namespace
{
using tulo::EditorLauncherComponent;
using tulo::MainMenusComponent;

/** The window sizes the face must read at, as the machine view gets them: the standalone's
    default window and a common laptop screen less the menu bar, and a tall narrow window. */
struct ViewSize
{
    int width, height;
    bool landscape;
};
constexpr int menuBarHeight = 24;
constexpr ViewSize sizes[] = { { 894, 671 - menuBarHeight, true }, { 1280, 800 - menuBarHeight, true }, { 600, 1000 - menuBarHeight, false } };

/** The scale from the face's design pixels to the view's. */
float scaleOf (const juce::Component& component, const juce::Component& view)
{
    const auto topLeft = view.getLocalPoint (&component, juce::Point<float> {});
    const auto right = view.getLocalPoint (&component, juce::Point<float> (100.0f, 0.0f));
    return topLeft.getDistanceFrom (right) / 100.0f;
}
} // namespace

// Every numbered function's name is shown whole in the lists of the face, never cut short
// with an ellipsis nor given no height, however large the window.
TEST (MachineViewFaceLists, EveryListItemIsShownWholeAtEveryWindowSize)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        view.setSize (size.width, size.height);
        auto& menus = view.getFaceplate()->getTop().getMainMenus();
        const auto panel = menus.getLocalBounds();
        for (int column = 0; column < MainMenusComponent::numSections; ++column)
        {
            const auto& labels = menus.getLabels (column);
            ASSERT_FALSE (labels.empty());
            for (size_t row = 0; row < labels.size(); ++row)
            {
                const auto& label = *labels[row];
                SCOPED_TRACE (label.getText());
                // The narrow face shows its menus on the LCD alone, as its keys open them.
                EXPECT_EQ (label.isVisible(), size.landscape);
                if (! label.isVisible())
                    continue;
                const auto bounds = label.getBounds();
                const auto font = label.getFont();
                EXPECT_GE (bounds.getHeight(), static_cast<int> (std::floor (font.getHeight()))) << "a whole line high";
                EXPECT_LE (font.getStringWidthFloat (label.getText()), static_cast<float> (bounds.getWidth())) << "the name fits its width";
                EXPECT_TRUE (panel.contains (bounds)) << bounds.toString();
                EXPECT_GE (font.getHeight() * scaleOf (label, view), 9.0f) << "readable on the screen";
                // No two names overlap, in a column or beside it.
                for (int otherColumn = 0; otherColumn < MainMenusComponent::numSections; ++otherColumn)
                    for (const auto& other : menus.getLabels (otherColumn))
                    {
                        if (other.get() != &label)
                        {
                            EXPECT_FALSE (other->getBounds().intersects (bounds)) << other->getText();
                        }
                    }
            }
        }
        // The knob and its caption keep clear of the Sample list.
        for (const auto& label : menus.getLabels (3))
        {
            if (label->isVisible())
            {
                EXPECT_FALSE (menus.getSampleGainKnob().getBounds().intersects (label->getBounds())) << label->getText();
            }
        }
    }
}

// The launcher's names are live text, drawn at the size they are seen: at the standalone's
// default window their capitals stand at least 9 pixels high, in the bright print colour
// that a picture scaled down from its artwork would have smeared.
TEST (MachineViewFaceLists, TheLaunchersNamesAreCrispAndAtLeastNinePixelsHigh)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    for (const auto& size : sizes)
    {
        if (! size.landscape)
            continue;
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        view.setSize (size.width, size.height);
        auto* launcher = view.getEditorLauncher();
        ASSERT_NE (launcher, nullptr);
        ASSERT_TRUE (launcher->isVisible());
        const auto scale = scaleOf (*launcher, view);
        EXPECT_GE (launcher->labelFont().getHeight() * 0.7f * scale, 9.0f) << "the type's capitals";

        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        for (int entry = 0; entry < EditorLauncherComponent::numEntries; ++entry)
        {
            // A disabled entry's name is printed dimmed with its button.
            if (! launcher->isEntryEnabled (entry))
                continue;
            SCOPED_TRACE (EditorLauncherComponent::entryLabel (entry));
            const auto area = view.getLocalArea (launcher, launcher->labelRectFor (entry)).getIntersection (image.getBounds());
            ASSERT_FALSE (area.isEmpty());
            auto top = area.getBottom(), bottom = area.getY() - 1;
            auto brightest = 0.0f;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto brightness = image.getPixelAt (x, y).getBrightness();
                    brightest = juce::jmax (brightest, brightness);
                    if (brightness > 0.6f)
                    {
                        top = juce::jmin (top, y);
                        bottom = juce::jmax (bottom, y);
                    }
                }
            EXPECT_GE (brightest, 0.85f) << "the print's own colour, not a smear of it";
            EXPECT_GE (bottom - top + 1, 9) << "the letters' height on the screen";
        }
    }
}
