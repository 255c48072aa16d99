#include "ui/face/DefaultLookAndFeel.h"

#include "app/KelmLookAndFeel.h"
#include "ui/face/MachineLookAndFeel.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/settings/SettingsLook.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** An alert window as the framework shows one for a look: made by the look, on the
        desktop but not yet shown, painted the way the screen shows it. */
    juce::Image paintAlert (juce::LookAndFeel& look, juce::MessageBoxIconType icon, juce::Rectangle<int>& buttons)
    {
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Could not save the project", "The disk is full. Free some space and save again.",
                                                                          "Retry", "Cancel", {}, icon, 2, nullptr));
        alert->setLookAndFeel (&look);
        buttons = {};
        for (auto* child : alert->getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                buttons = buttons.isEmpty() ? child->getBounds() : buttons.getUnion (child->getBounds());
        auto image = alert->createComponentSnapshot (alert->getLocalBounds(), true, 1.0f);
        alert->setLookAndFeel (nullptr);
        return image;
    }

    /** The icon's own colours: the warning's red, the question's and information's teal. */
    bool isIconPixel (juce::Colour c, juce::MessageBoxIconType icon)
    {
        const auto r = c.getRed(), g = c.getGreen(), b = c.getBlue();
        if (icon == juce::MessageBoxIconType::WarningIcon)
            return r > g + 30 && r > b + 30;
        return g > r + 30 && b > r + 30 && std::abs (g - b) < 40;
    }
} // namespace

TEST (AlertBoxesDisplay, TheIconSitsInsideTheBoxInEveryLookThatDrawsOne)
{
    // An alert window is a window of its own: the framework puts it on a display as it makes it.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
    // The machine view's alert windows take the look of the view, which sets none of its own:
    // the process's default while a view exists.
    ProcessorFixture f;
    auto view = std::make_unique<MachineView> (f.p());
    ASSERT_NE (dynamic_cast<ui::DefaultLookAndFeel*> (&view->getLookAndFeel()), nullptr);

    MachineLookAndFeel machine;
    SettingsLookAndFeel settings;
    vyr::ui::KelmLookAndFeel kelm;
    const std::pair<const char*, juce::LookAndFeel*> looks[] = { { "the machine view's", &view->getLookAndFeel() },
                                                                 { "the machine's widgets'", &machine },
                                                                 { "the settings'", &settings },
                                                                 { "the framework views'", &kelm } };
    for (const auto& [name, look] : looks)
        for (const auto icon : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::InfoIcon })
        {
            SCOPED_TRACE (juce::String (name) + " look, icon " + juce::String (static_cast<int> (icon)));
            juce::Rectangle<int> buttons;
            const auto image = paintAlert (*look, icon, buttons);
            ASSERT_GT (image.getWidth(), 200);
            ASSERT_FALSE (buttons.isEmpty());

            juce::Rectangle<int> drawn;
            int count = 0;
            for (int y = 0; y < buttons.getY(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (isIconPixel (image.getPixelAt (x, y), icon))
                    {
                        ++count;
                        drawn = drawn.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : drawn.getUnion ({ x, y, 1, 1 });
                    }
            ASSERT_GT (count, 300) << "the icon shows";
            // Whole and inside: clear of every edge of the window, and left of the text.
            EXPECT_GE (drawn.getX(), 6) << drawn.toString();
            EXPECT_GE (drawn.getY(), 6) << drawn.toString();
            EXPECT_LE (drawn.getRight(), 80) << drawn.toString();
            EXPECT_NEAR (drawn.getWidth(), drawn.getHeight(), 8) << "not cut by the window's corner";
        }
    view.reset();
}
} // namespace tulo::test
