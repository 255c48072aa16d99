/*
 * Draws a bank key beside four lamps and their letters, and keeps the lamps in step with the pad
 * manager. A press only asks the manager for the next bank; the lit lamp moves when the manager
 * reports back through bankSwitched(), so a change made elsewhere takes the same path. The lamps
 * and key are child components placed by resized(), while the letters are painted directly from
 * letterBounds(). The two must use the same column and row arithmetic, or letters drift away from
 * their lamps.
 */
#include "ui/face/BankSelectorComponent.h"

#include "state/IPadManager.h"
#include "ui/face/SelectorRowLayout.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr int lampSide = 12;
    constexpr int lampColumn = 24;
    constexpr int buttonColumnMargin = 10;
    constexpr int narrowColumnWidth = 17;
    const juce::Colour letterColour (0xffcccccc);
    const std::array<const char*, BankSelectorComponent::numLamps> lampIds { "led-bank-a", "led-bank-b", "led-bank-c", "led-bank-d" };
} // namespace

BankSelectorComponent::BankSelectorComponent (IPadManager& manager)
    : padManager (manager), activeBank (manager.getActiveBank()), labels { "A", "B", "C", "D" }
{
    setComponentID ("bankSelector");
    bankButton = std::make_unique<ButtonComponent> (ButtonType::button);
    bankButton->setComponentID ("button-bank");
    bankButton->onPress = [this]
    { padManager.selectNextBank(); };
    addAndMakeVisible (*bankButton);

    for (size_t i = 0; i < lamps.size(); ++i)
    {
        lamps[i] = std::make_unique<LedIndicatorComponent>();
        lamps[i]->setComponentID (lampIds[i]);
        addAndMakeVisible (*lamps[i]);
    }
    // Registration waits until the lamps exist, because bankSwitched() goes straight to
    // refreshLamps(), which dereferences every one of them.
    padManager.addListener (this);
    refreshLamps();
}

BankSelectorComponent::~BankSelectorComponent()
{
    // Unregistering keeps the manager from calling a destroyed listener.
    padManager.removeListener (this);
}

void BankSelectorComponent::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    // The component's own size has not changed, so JUCE would not call resized() here; the
    // children are laid out again by hand.
    resized();
    repaint();
}

void BankSelectorComponent::setNarrow (bool shouldBeNarrow)
{
    if (narrow == shouldBeNarrow)
        return;
    narrow = shouldBeNarrow;
    resized();
    repaint();
}

void BankSelectorComponent::setAssignController (MidiAssignController* controller)
{
    if (bankButton != nullptr)
        bankButton->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, 0));
}

void BankSelectorComponent::bankSwitched (int bank)
{
    activeBank = bank;
    refreshLamps();
}

void BankSelectorComponent::refreshLamps()
{
    // The lamp repaints its glow itself, and only when its state changes.
    for (size_t i = 0; i < lamps.size(); ++i)
        lamps[i]->setLit (static_cast<int> (i) == activeBank);
}

help::HelpTarget BankSelectorComponent::helpTargetAt (juce::Point<int> position)
{
    auto target = help::findChildHelpTarget (*this, position);
    // A target found among the children wins; the key's own ID and bounds are the fallback when
    // none is found there.
    if (target.isEmpty() && bankButton->isVisible() && bankButton->getBounds().contains (position))
        target = { bankButton->getComponentID(), bankButton->getBounds() };
    return target;
}

juce::Point<int> BankSelectorComponent::buttonSize() const noexcept
{
    return compact ? juce::Point<int> (44, 42) : juce::Point<int> (33, 32);
}

float BankSelectorComponent::letterFontHeight() const noexcept
{
    if (narrow)
        return 14.0f;
    return compact ? 18.4f : 14.72f;
}

juce::Rectangle<int> BankSelectorComponent::letterBounds (int bank) const
{
    // The same origin and column width go into layoutSelectorRow() here as in resized(), which
    // keeps letters and lamps on one row plan.
    if (narrow)
        return layoutSelectorRow ({ 0, 0 }, narrowColumnWidth).labels[static_cast<size_t> (bank)];

    const auto w = getWidth();
    const auto h = getHeight();
    const auto column = juce::jmin (w, buttonSize().x + buttonColumnMargin);
    const auto rest = w - column;
    // Integer division leaves up to three pixels unused at the bottom: a height of 82 gives four
    // rows of 20.
    const auto rowHeight = h / numLamps;
    const auto rowY = bank * rowHeight;
    // The letter takes what is left after the key and lamp columns. At 100 by 80 without compact,
    // the key column is 43, so bank 2 gets x 67, y 40, width 33 and height 20. At a width of 50
    // only 7 pixels remain after the key column, and the letter box has zero width rather than a
    // negative one.
    return { column + juce::jmin (rest, lampColumn), rowY, rest - juce::jmin (rest, lampColumn),
             juce::jmax (0, juce::jmin (rowHeight, h - rowY)) };
}

void BankSelectorComponent::resized()
{
    if (narrow)
    {
        const auto row = layoutSelectorRow ({ 0, 0 }, narrowColumnWidth);
        bankButton->setBounds (row.button);
        for (size_t i = 0; i < lamps.size(); ++i)
            lamps[i]->setBounds (row.lamps[i]);
        return;
    }

    const auto w = getWidth();
    const auto h = getHeight();
    const auto size = buttonSize();
    const auto column = juce::jmin (w, size.x + buttonColumnMargin);
    // The key is centred in its column and over the full height: at 100 by 80 without compact it
    // sits at (5, 24).
    bankButton->setBounds ((column - size.x) / 2, (h - size.y) / 2, size.x, size.y);

    // The lamp is centred in its 24-pixel column, or in whatever is left of it when the component
    // is too narrow: at a width of 100 without compact, 43 + (24 - 12) / 2 gives 49.
    const auto lampX = column + (juce::jmin (w - column, lampColumn) - lampSide) / 2;
    const auto rowHeight = h / numLamps;
    for (int i = 0; i < numLamps; ++i)
    {
        const auto rowY = i * rowHeight;
        const auto row = juce::jmax (0, juce::jmin (rowHeight, h - rowY));
        lamps[static_cast<size_t> (i)]->setBounds (lampX, rowY + (row - lampSide) / 2, lampSide, lampSide);
    }
}

void BankSelectorComponent::paint (juce::Graphics& g)
{
    g.setColour (letterColour);
    g.setFont (MachineAssets::europaFont (letterFontHeight()));
    const auto justification = narrow ? juce::Justification::centredTop : juce::Justification::centredLeft;
    for (int i = 0; i < numLamps; ++i)
        g.drawText (labels[static_cast<size_t> (i)], letterBounds (i), justification, false);
}
} // namespace tulo
