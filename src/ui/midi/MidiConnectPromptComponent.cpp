#include "ui/midi/MidiConnectPromptComponent.h"

#include "ui/dialogs/DialogLook.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
/** The flat dialog buttons with a smaller face, and a tick box drawn in the machine face. */
class DialogLookAndFeel final : public dialogs::FlatDialogLookAndFeel
{
public:
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override
    {
        if (MachineAssets::loaded())
            return MachineAssets::europaFont (juce::jlimit (13.0f, 17.0f, (float) buttonHeight * 0.36f));
        return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
    }

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override
    {
        if (! MachineAssets::loaded())
        {
            juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
            return;
        }
        const auto height = (float) button.getHeight();
        const auto size = juce::jmin (height * 0.75f, 15.0f);
        const auto tick = size * 1.1f;
        const bool enabled = button.isEnabled() && (button.getParentComponent() == nullptr || button.getParentComponent()->isEnabled());
        drawTickBox (g, button, 4.0f, (height - tick) * 0.5f, tick, tick, button.getToggleState(), enabled, highlighted, down);

        g.setColour (button.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.5f));
        g.setFont (MachineAssets::europaFont (size));
        const int x = juce::roundToInt (tick) + 10;
        const int width = juce::jmax (juce::jmax (button.getWidth() - x, 0) - 2, 0);
        g.drawFittedText (button.getButtonText(), x, 0, width, button.getHeight(), juce::Justification::centredLeft, 10);
    }
};

namespace
{
    constexpr juce::uint32 primaryColour = 0xff10ac84;
    constexpr juce::uint32 buttonColour = 0xff4a4a4a;
} // namespace

MidiConnectPromptComponent::MidiConnectPromptComponent()
{
    title.setInterceptsMouseClicks (false, false);
    body.setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
    body.setJustificationType (juce::Justification::topLeft);
    if (MachineAssets::loaded())
        body.setFont (MachineAssets::europaFont (15.0f));
    dontAskAgain.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff9aa0a6));
    dontAskAgain.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xff2796dd));
    dontAskAgain.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff9aa0a6));
    addAndMakeVisible (title);
    addAndMakeVisible (body);
    addAndMakeVisible (dontAskAgain);

    const std::pair<juce::TextButton*, Outcome> buttons[] = { { &loadButton, load }, { &mapButton, mapIt }, { &loadFileButton, loadFromFile }, { &notNowButton, notNow } };
    for (auto [button, outcome] : buttons)
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (buttonColour));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->onClick = [this, outcome = outcome]
        { answer (outcome); };
        addChildComponent (*button);
    }
    lookAndFeel = std::make_unique<DialogLookAndFeel>();
    setLookAndFeel (lookAndFeel.get());
    setWantsKeyboardFocus (true);
}

MidiConnectPromptComponent::~MidiConnectPromptComponent() { setLookAndFeel (nullptr); }

void MidiConnectPromptComponent::show (const juce::String& titleText, const juce::String& bodyText, bool hasMapping)
{
    title.setText (titleText);
    body.setText (bodyText, juce::dontSendNotification);

    visibleButtons.clear();
    if (hasMapping)
        visibleButtons.push_back (&loadButton);
    visibleButtons.insert (visibleButtons.end(), { &mapButton, &loadFileButton, &notNowButton });
    defaultOutcome = hasMapping ? load : mapIt;

    loadButton.setVisible (hasMapping);
    for (auto* button : { &mapButton, &loadFileButton, &notNowButton })
        button->setVisible (true);
    for (size_t i = 0; i < visibleButtons.size(); ++i)
        visibleButtons[i]->setColour (juce::TextButton::buttonColourId, juce::Colour (i == 0 ? primaryColour : buttonColour));

    resized();
    dontAskAgain.setToggleState (false, juce::dontSendNotification);
    answered = false;
    setVisible (true);
    toFront (true);
    dialogs::takeFocus (*this);
}

void MidiConnectPromptComponent::answer (Outcome outcome)
{
    if (answered)
        return;
    answered = true;
    const bool ticked = dontAskAgain.getToggleState();
    setVisible (false);
    if (onOutcome)
        onOutcome (outcome, ticked);
}

void MidiConnectPromptComponent::dismissWithoutAnswer()
{
    setVisible (false);
    answered = true;
}

void MidiConnectPromptComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int panelWidth = juce::jlimit (0, 560, w - 32);
    const int innerWidth = panelWidth - 40;
    const int n = juce::jmax (1, (int) visibleButtons.size());
    rows = n * 128 - 8 > innerWidth ? 2 : 1;

    const auto borders = body.getBorderSize();
    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (body.getText(), body.getFont());
    juce::TextLayout layout;
    layout.createLayout (text, (float) juce::jmax (innerWidth - borders.getLeftAndRight(), 1), 10000000.0f);
    const int bodyHeight = juce::jmax (40, (int) std::ceil (layout.getHeight()) + borders.getTopAndBottom());

    const int fixedHeight = rows * 52 + 146;
    const int panelHeight = juce::jmax (0, juce::jmin (h - 32, fixedHeight + bodyHeight));
    const int bodyLimit = juce::jmax (panelHeight - fixedHeight, 0);

    panelArea = { w / 2 - panelWidth / 2, h / 2 - panelHeight / 2, panelWidth, panelHeight };
    closeArea = { panelArea.getRight() - 36, panelArea.getY() + 8, 28, 28 };

    auto inner = panelArea.reduced (20);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    auto take = [] (int amount, int left)
    { return juce::jmax (0, juce::jmin (amount, left)); };

    auto block = inner.removeFromBottom (take (rows * 52 - 8, inner.getHeight()));
    inner.removeFromBottom (take (12, inner.getHeight()));
    dontAskAgain.setBounds (inner.removeFromBottom (take (44, inner.getHeight())));
    inner.removeFromBottom (take (12, inner.getHeight()));
    title.setBounds (inner.removeFromTop (take (34, inner.getHeight())));
    inner.removeFromTop (take (12, inner.getHeight()));
    body.setBounds (inner.removeFromTop (take (bodyLimit, inner.getHeight())));

    const int count = (int) visibleButtons.size();
    const int firstRow = rows == 1 ? count : (count + 1) / 2;
    int index = 0;
    for (int row = 0; row < rows; ++row)
    {
        const int k = row == 0 ? firstRow : count - firstRow;
        auto line = block.removeFromTop (take (44, block.getHeight()));
        block.removeFromTop (take (8, block.getHeight()));
        const int each = (inner.getWidth() - 8 * k + 8) / juce::jmax (k, 1);
        for (int i = 0; i < k && index < count; ++i, ++index)
        {
            visibleButtons[(size_t) index]->setBounds (line.removeFromLeft (take (each, line.getWidth())));
            line.removeFromLeft (take (8, line.getWidth()));
        }
    }
}

void MidiConnectPromptComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRect (panelArea);
    dialogs::paintCloseCross (g, closeArea, closeHovered);
}

bool MidiConnectPromptComponent::keyPressed (const juce::KeyPress& key)
{
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
    {
        answer (notNow);
        return true;
    }
    if (dialogs::isPlainKey (key, juce::KeyPress::returnKey))
    {
        answer (static_cast<Outcome> (defaultOutcome));
        return true;
    }
    return false;
}

void MidiConnectPromptComponent::mouseMove (const juce::MouseEvent& event)
{
    const bool over = closeArea.contains (event.getPosition());
    if (over != closeHovered)
    {
        closeHovered = over;
        repaint (closeArea.expanded (2));
    }
}

void MidiConnectPromptComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (closeArea.expanded (2));
    }
}

void MidiConnectPromptComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    if (closeArea.contains (position) || ! panelArea.contains (position))
        answer (notNow);
}
} // namespace tulo
