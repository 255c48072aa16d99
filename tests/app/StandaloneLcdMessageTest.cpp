// A refusal whose reason is longer than the LCD holds, in the standalone program's window on
// the display: a sound file whose samples are not numbers reaches a pad by a drop and by
// File > Load Sample; the LCD is painted at every step of its scroll, driven by its own timer,
// and the next key, clicked on the face or typed, puts the text away.
#include "app/AppMenuBarModel.h"
#include "app/PluginEditor.h"
#include "app/StandaloneWindow.h"

#include "MachineWindowFixture.h"
#include "PluginEditorTestSupport.h"
#include "ScriptedPrompts.h"
#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "sampleproc/MediaFixtures.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace tulo::test
{
namespace
{
    /** The standalone program's window on the display over a prepared standalone processor,
        its prompts scripted, the help intro already seen. */
    struct LcdMessageWindow
    {
        LcdMessageWindow()
        {
            {
                WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
                processor = std::make_unique<PluginProcessor>();
            }
            auto& settings = processor->getSettingsStore();
            settings.set (ids::loadStockSamplesOnStartup, false);
            settings.set (ids::helpIntroSeen, true);
            processor->prepareToPlay (engineRate, block);

            StandaloneWindow::Services services;
            services.processor = processor.get();
            services.prompts = &prompts;
            services.quitApplication = [] {};
            // The display's own pointer stays off the window: only the test's clicks reach it.
            juce::Desktop::setMousePosition ({ 1270, 790 });
            window = std::make_unique<StandaloneWindow> (services);
            window->setBounds (0, 0, 1200, 740);
            EXPECT_TRUE (pumpUntil ([this]
                                    { return window->getPeer() != nullptr && window->isShowing(); },
                                    5000));
            pumpFor (100);
        }

        ~LcdMessageWindow()
        {
            window = nullptr;
            processor->releaseResources();
            pumpFor (20);
            processor = nullptr;
        }

        MachineView& view() { return dynamic_cast<PluginEditor*> (window->getContentComponent())->getMachineView(); }
        MasterControlComponent& master() { return *view().getMasterControl(); }
        LCDDisplayComponent& lcd() { return master().getLcd(); }
        PadComponent& padA1() { return *view().getFaceplate()->getBottom().getPadGrid().getPad (0); }

        /** A press and release of the pointer on the middle of the component, as the server
            hands them to the window. */
        void click (juce::Component& target)
        {
            const auto at = window->getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
            for (const auto down : { true, false })
            {
                eventTime = juce::jmax (eventTime + 20, juce::Time::currentTimeMillis());
                window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                                     down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
            }
        }

        /** A key typed into the window: its press, then its release. */
        void type (const juce::KeyPress& key)
        {
            window->getPeer()->handleKeyPress (key);
            window->getPeer()->handleKeyUpOrDown (false);
        }

        /** The LCD's four lines as its cells hold them, blanks at either end cut. */
        juce::StringArray lines()
        {
            juce::StringArray result;
            for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
            {
                juce::String text;
                for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
                    text += juce::String::charToString (lcd().cell (column, line));
                result.add (text.trim());
            }
            return result;
        }

        TemporaryHome home;
        EditorFactoryScope factory;
        ScriptedPrompts prompts;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<StandaloneWindow> window;
        juce::int64 eventTime = 0;
    };

    /** Per LCD line, "#" for a cell the painted LCD shows ink in and a blank for one it
        leaves clear. Ink is a pixel darker than half the glass's brightness in the cell. */
    juce::StringArray inkedCells (LCDDisplayComponent& lcd)
    {
        juce::Image image (juce::Image::ARGB, lcd.getWidth(), lcd.getHeight(), true);
        {
            juce::Graphics g (image);
            lcd.paintEntireComponent (g, false);
        }
        // The text area as the LCD lays itself out in its glass.
        const auto glass = lcd.glassBounds();
        const auto left = glass.getX() + 9.0f, top = glass.getY() + 6.0f;
        const auto lineHeight = (glass.getHeight() - 12.0f) / static_cast<float> (LCDDisplayComponent::lineCount);
        const auto cellWidth = MachineAssets::lcdFont (0.8f * lineHeight).getStringWidthFloat ("W");
        const auto brightness = [&image] (int x, int y)
        { return image.getPixelAt (x, y).getPerceivedBrightness(); };

        std::vector<float> glassValues;
        for (auto y = static_cast<int> (top); y < static_cast<int> (top + 4.0f * lineHeight); ++y)
            for (auto x = static_cast<int> (left); x < static_cast<int> (left + 20.0f * cellWidth); ++x)
                glassValues.push_back (brightness (x, y));
        std::nth_element (glassValues.begin(), glassValues.begin() + static_cast<std::ptrdiff_t> (glassValues.size() / 2), glassValues.end());
        const auto inkBelow = 0.5f * glassValues[glassValues.size() / 2];

        juce::StringArray rows;
        for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
        {
            juce::String row;
            for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            {
                // A pixel in from each side, so that no neighbour's edge counts.
                const auto x0 = juce::roundToInt (left + static_cast<float> (column) * cellWidth) + 1;
                const auto x1 = juce::roundToInt (left + static_cast<float> (column + 1) * cellWidth) - 1;
                const auto y0 = juce::roundToInt (top + static_cast<float> (line) * lineHeight);
                const auto y1 = juce::roundToInt (top + static_cast<float> (line + 1) * lineHeight);
                int ink = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        ink += brightness (x, y) < inkBelow ? 1 : 0;
                row << (ink >= 2 ? "#" : " ");
            }
            rows.add (row.trimEnd());
        }
        return rows;
    }

    /** Per LCD line, "#" for a cell that holds a character and a blank for one that does not. */
    juce::StringArray filledCells (LCDDisplayComponent& lcd)
    {
        juce::StringArray rows;
        for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
        {
            juce::String row;
            for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
                row << (lcd.cell (column, line) == ' ' ? " " : "#");
            rows.add (row.trimEnd());
        }
        return rows;
    }
} // namespace

TEST (StandaloneLcdMessageDisplay, ARefusalTooLongForTheLcdScrollsPastWholeAndStaysUntilReadOrTheNextKey)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    LcdMessageWindow w;
    ASSERT_TRUE (MachineAssets::loaded()) << "the LCD is painted as the user sees it";

    // A 32-bit float WAV whose samples are not all numbers: the loader refuses it and says why.
    const auto file = w.home.getFolder().getChildFile ("Music").getChildFile ("nanfloat.wav");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    auto tone = makeSineBuffer (1, 4410, 44100.0, 440.0, 0.5f);
    tone.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (writeAudioFile (file, tone, 44100.0, 32));
    const juce::String refusal ("Load failed: Could not read audio file: nanfloat.wav (samples that are not finite)");
    ASSERT_GT (refusal.length(), LCDDisplayComponent::lineCount * LCDDisplayComponent::columnCount);

    w.processor->getPadManager().selectPad (0);
    const auto waitForTheRefusal = [&w]
    {
        return pumpUntil ([&w]
                          { return w.lines()[0].startsWith ("Load failed"); },
                          10000);
    };

    struct Route
    {
        const char* name;
        std::function<void()> load;
    };
    const Route routes[] = {
        { "dropped on pad A1", [&]
          { w.padA1().filesDropped ({ file.getFullPathName() }, 10, 10); } },
        { "File > Load Sample", [&]
          {
              w.window->getMenuModel().menuItemSelected (AppMenuBarModel::loadSampleId, 0);
              ASSERT_EQ (w.prompts.choosers.size(), 1u);
              w.prompts.choose (file);
          } },
    };
    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        route.load();
        ASSERT_TRUE (waitForTheRefusal()) << w.lines().joinIntoString ("|");

        // Every step of the scroll as it is painted, its own timer driving it: each row read
        // in turn, none cut, none skipped, and the text up until its last row has been read.
        juce::StringArray read;
        auto* timer = w.master().getTransientTimer();
        ASSERT_NE (timer, nullptr);
        for (int step = 0; w.master().isTransientMessageShowing(); ++step)
        {
            SCOPED_TRACE ("step " + juce::String (step));
            ASSERT_LT (step, 20) << "the scroll ends";
            EXPECT_EQ (inkedCells (w.lcd()).joinIntoString ("|"), filledCells (w.lcd()).joinIntoString ("|")) << "the cells are painted as they hold it";
            const auto shown = w.lines();
            if (step == 0)
                read = shown;
            else
            {
                EXPECT_EQ (juce::StringArray (shown.begin(), 3).joinIntoString ("|"), juce::StringArray (read.end() - 3, 3).joinIntoString ("|")) << "one row up at a time";
                read.add (shown[3]);
            }
            EXPECT_GE (timer->getTimerInterval(), 1000) << "every view stays up long enough to read";
            timer->timerCallback();
        }
        EXPECT_EQ (read.joinIntoString (" "), refusal) << "the whole text was on the LCD";
        EXPECT_FALSE (w.lines().joinIntoString (" ").contains ("Load failed")) << "the page is back";
    }

    // The next key, on the face or on the keyboard, puts the text away before its time, and
    // does nothing more than its own job: Escape mutes no pad.
    struct Key
    {
        const char* name;
        std::function<void()> press;
    };
    const Key keys[] = {
        { "a click on pad A1", [&]
          { w.click (w.padA1()); } },
        { "the pad key Z", [&]
          { w.type (juce::KeyPress ('z')); } },
        { "Escape", [&]
          { w.type (juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };
    for (const auto& key : keys)
    {
        SCOPED_TRACE (key.name);
        w.padA1().filesDropped ({ file.getFullPathName() }, 10, 10);
        ASSERT_TRUE (waitForTheRefusal()) << w.lines().joinIntoString ("|");
        ASSERT_TRUE (w.master().isTransientMessageShowing());
        key.press();
        EXPECT_FALSE (w.master().isTransientMessageShowing());
        const auto after = w.lines();
        EXPECT_FALSE (after.joinIntoString (" ").contains ("Load failed")) << after.joinIntoString ("|");
        w.master().refreshLcdPage();
        EXPECT_EQ (w.lines().joinIntoString ("|"), after.joinIntoString ("|")) << "the page that applies is what shows";
        EXPECT_FALSE (w.processor->getSequencerModel().isPadMuted (0));
    }
}
} // namespace tulo::test
