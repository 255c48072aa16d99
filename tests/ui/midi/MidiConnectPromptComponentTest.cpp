/*
 * The connect prompt is shown with and without an existing mapping, answered by key, click or
 * direct call, and checked for the outcome it reports. A fixture owns the prompt, counts the
 * outcome callbacks and keeps the latest answer, so the tests can tell a single answer from a
 * repeated or a silent one. A prompt can be shown again after it was answered or dismissed, and
 * each showing allows one answer. The last test checks the layout at sizes where the buttons start
 * to wrap or the body runs out of room.
 */
#include "ui/midi/MidiConnectPromptComponent.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulo::test
{
namespace
{
    using Outcome = MidiConnectPromptComponent::Outcome;

    struct PromptFixture
    {
        explicit PromptFixture (int width = 800, int height = 600)
        {
            prompt.setSize (width, height);
            // The callback captures this, which is fine as long as the fixture stays where it was
            // built; the prompt is a member and never outlives it.
            prompt.onOutcome = [this] (Outcome outcome, bool ticked)
            {
                ++calls;
                answer = std::make_pair (outcome, ticked);
            };
        }

        juce::StringArray buttonTexts()
        {
            // The texts keep the order of the visible buttons, so comparing the arrays checks the
            // order as well as the set.
            juce::StringArray texts;
            for (auto* button : prompt.getVisibleButtons())
                texts.add (button->getButtonText());
            return texts;
        }

        void click (juce::Point<int> at)
        {
            // The event is built by hand and given straight to the prompt, so no window is needed,
            // but nothing works out which child lies under the point either. Positions are in the
            // prompt's own coordinates.
            const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                                          0.0f, 0.0f, 0.0f, 0.0f, &prompt, &prompt, juce::Time::getCurrentTime(), at.toFloat(),
                                          juce::Time::getCurrentTime(), 1, false);
            prompt.mouseDown (event);
        }

        MidiConnectPromptComponent prompt;
        int calls = 0;
        std::optional<std::pair<Outcome, bool>> answer;
    };

    juce::Colour colourOf (juce::Button* button) { return button->findColour (juce::TextButton::buttonColourId); }
} // namespace

TEST (MidiConnectPromptComponent, ButtonsAndReturnFollowWhetherAMappingExists)
{
    PromptFixture f;
    f.prompt.show ("Pad Controller", "\"Pad Controller\" is connected and has no mapping yet.", false);
    EXPECT_EQ (f.buttonTexts(), juce::StringArray ({ "Map it", "Load from file", "Not now" }));
    // The first button has the highlight colour and is also the one that Return stands for: "Map
    // it" without a mapping, "Load" with one.
    EXPECT_EQ (colourOf (f.prompt.getVisibleButtons()[0]), juce::Colour (0xff10ac84));
    EXPECT_EQ (colourOf (f.prompt.getVisibleButtons()[1]), juce::Colour (0xff4a4a4a));
    EXPECT_TRUE (f.prompt.isVisible());
    EXPECT_TRUE (f.prompt.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (f.answer.has_value());
    EXPECT_EQ (f.answer->first, MidiConnectPromptComponent::mapIt);
    EXPECT_FALSE (f.prompt.isVisible());

    f.prompt.show ("Pad Controller", "has one", true);
    EXPECT_EQ (f.buttonTexts(), juce::StringArray ({ "Load", "Map it", "Load from file", "Not now" }));
    EXPECT_EQ (colourOf (f.prompt.getVisibleButtons()[0]), juce::Colour (0xff10ac84));
    EXPECT_EQ (colourOf (f.prompt.getVisibleButtons()[1]), juce::Colour (0xff4a4a4a));
    f.prompt.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The answer still holds mapIt from the first showing, so finding load here proves that the
    // second one reported too.
    EXPECT_EQ (f.answer->first, MidiConnectPromptComponent::load);
    EXPECT_FALSE (f.prompt.keyPressed (juce::KeyPress ('a'))) << "other keys pass on";
}

TEST (MidiConnectPromptComponent, AShowingIsAnsweredOnceAndDismissalIsSilent)
{
    PromptFixture f;
    f.prompt.show ("X", "body", false);
    // The tick is set before the answer, since its state is passed along with the outcome, even
    // for Escape.
    f.prompt.getDontAskAgain().setToggleState (true, juce::dontSendNotification);
    f.prompt.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape has already answered this showing, so a late call is ignored: the count stays at 1
    // and the outcome stays notNow.
    f.prompt.answer (MidiConnectPromptComponent::load);
    EXPECT_EQ (f.calls, 1);
    EXPECT_EQ (f.answer, std::make_pair (MidiConnectPromptComponent::notNow, true));

    f.prompt.show ("X", "body", false);
    EXPECT_FALSE (f.prompt.getDontAskAgain().getToggleState()) << "each showing starts unticked";
    // This closes the prompt without a callback and also uses up the showing, so the answer that
    // follows is dropped and the count does not move.
    f.prompt.dismissWithoutAnswer();
    f.prompt.answer (MidiConnectPromptComponent::mapIt);
    EXPECT_EQ (f.calls, 1);
    EXPECT_FALSE (f.prompt.isVisible());
}

TEST (MidiConnectPromptComponent, ClicksOutsideThePanelOrOnTheCloseBoxMeanNotNow)
{
    PromptFixture f;
    f.prompt.show ("X", "body", true);
    const auto panel = f.prompt.getPanelArea();
    // Four pixels in from the panel's top left corner is inside the panel but on none of its
    // controls.
    f.click (panel.getCentre().withY (panel.getY() + 4).withX (panel.getX() + 4));
    EXPECT_EQ (f.calls, 0) << "the panel's background does nothing";
    f.click ({ 2, 2 });
    EXPECT_EQ (f.answer, std::make_pair (MidiConnectPromptComponent::notNow, false));

    f.prompt.show ("X", "body", true);
    f.click (f.prompt.getCloseArea().getCentre());
    EXPECT_EQ (f.calls, 2);
}

TEST (MidiConnectPromptComponent, LayoutWrapsButtonsAndShrinksTheBodyFirst)
{
    struct Case
    {
        int width, height;
        bool hasMapping;
        int rows;
    };
    // Inner width = min(W − 32, 560) − 40: four buttons need 504, three 376.
    const Case cases[] = { { 800, 600, true, 1 }, { 575, 600, true, 2 }, { 576, 600, true, 1 }, { 448, 600, false, 1 }, { 447, 600, false, 2 } };
    // At a width of 576 the inner width is 576 - 32 - 40 = 504, just enough for four buttons; one
    // pixel less wraps them. Three buttons turn at 448 in the same way, since 448 - 72 = 376.
    for (const auto& c : cases)
    {
        PromptFixture f (c.width, c.height);
        f.prompt.show ("X", "body", c.hasMapping);
        EXPECT_EQ (f.prompt.getRows(), c.rows) << c.width;
    }

    PromptFixture f (300, 200);
    f.prompt.show ("Pad Controller", "A long question that wraps over several lines in a narrow panel, more than fits.", true);
    const auto panel = f.prompt.getPanelArea();
    // 300 - 32 = 268. The height is held to 200 - 32 = 168 in the same way, too little for the
    // title, the body and two rows of buttons.
    EXPECT_EQ (panel.getWidth(), 268);
    EXPECT_LE (panel.getHeight(), 168);
    EXPECT_EQ (f.prompt.getRows(), 2);
    EXPECT_EQ (f.prompt.getBody().getHeight(), 0) << "the body gives way first";
    for (auto* button : f.prompt.getVisibleButtons())
    {
        EXPECT_TRUE (panel.contains (button->getBounds())) << button->getButtonText();
        // The inner width is 268 - 40 = 228. Two buttons share a row with a gap of 8, so each gets
        // 110.
        EXPECT_EQ (button->getWidth(), (228 - 8) / 2);
    }
}
} // namespace tulo::test
