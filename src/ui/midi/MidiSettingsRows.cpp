/*
 * Builds the labelled controls and the two row components of the MIDI settings page. Each row
 * copies the view-model data it is given, fills its controls from that copy without sending
 * notifications, and passes later clicks to the handlers received in its constructor. The copy is
 * not changed by an edit, so a row needs rebuilding to reflect a new state. Combo ids are the
 * value plus 1, or plus 2 for pads, because a JUCE combo box reserves id 0 for no selection; the
 * callbacks subtract the same offset.
 */
#include "ui/midi/MidiSettingsRows.h"

namespace tulo
{
namespace
{
    // Colours are 0xAARRGGBB; the leading ff makes them opaque, and without it the text would be
    // fully transparent.
    constexpr juce::uint32 rowText = 0xffcccccc;
    constexpr juce::uint32 greyText = 0xff888888;
    constexpr juce::uint32 warningText = 0xffe0a030;
    constexpr juce::uint32 tickColour = 0xff2796dd;
} // namespace

std::unique_ptr<juce::Label> makeSettingsLabel (const juce::String& text, juce::Colour colour, float fontHeight)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setColour (juce::Label::textColourId, colour);
    label->setFont (juce::Font (fontHeight, juce::Font::plain));
    return label;
}

void styleSettingsCombo (juce::ComboBox& combo)
{
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1e1e1e));
    combo.setColour (juce::ComboBox::textColourId, juce::Colour (rowText));
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff2796dd));
}

void styleSettingsButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (rowText));
}

std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& text)
{
    auto toggle = std::make_unique<juce::ToggleButton> (text);
    toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (tickColour));
    return toggle;
}

// The index into the table is the number that commit() casts to BindingMode, so the entries cannot
// be reordered on their own.
juce::String bindingModeLabel (int mode)
{
    static const char* const labels[] = { "Absolute 7-bit", "Absolute 14-bit", "Relative", "Toggle", "Momentary", "Trigger" };
    return mode >= 0 && mode < 6 ? labels[mode] : labels[0];
}

//==============================================================================
RouteRowComponent::RouteRowComponent (const MidiSettingsViewModel::RouteRow& r, bool thruAvailable, RouteHandler onRoute, PadHandler onPad)
    : row (r), routeHandler (std::move (onRoute)), padHandler (std::move (onPad))
{
    setComponentID ("settings.midi.route");
    channelLabel = makeSettingsLabel ("Ch " + juce::String (row.channel), juce::Colour (rowText), 14.0f);
    addAndMakeVisible (*channelLabel);

    kindCombo = std::make_unique<juce::ComboBox>();
    kindCombo->setComponentID ("settings.midi.route.kind");
    styleSettingsCombo (*kindCombo);
    for (int kind = 0; kind < 5; ++kind)
        kindCombo->addItem (routeKindLabel (kind), kind + 1);
    // A kind above 4 has no item, so the combo is left without a selection instead of showing a
    // wrong kind.
    if (row.kind <= 4)
        kindCombo->setSelectedId (row.kind + 1, juce::dontSendNotification);
    kindCombo->onChange = [this]
    {
        const auto id = kindCombo->getSelectedId();
        if (id < 1 || id > 5 || ! routeHandler)
            return;
        // A kind edit carries the thru mask the row was built with, since the handler takes the
        // whole route; the last argument tells it which half the user touched.
        routeHandler (row.channel, static_cast<RouteKind> (id - 1), row.thru, true);
    };
    addAndMakeVisible (*kindCombo);

    padCombo = std::make_unique<juce::ComboBox>();
    padCombo->setComponentID ("settings.midi.route.target-pad");
    styleSettingsCombo (*padCombo);
    padCombo->addItem ("None", 1);
    // Pads run in four banks of eight: pad 0 is A1, pad 9 is B2 with id 11, and pad 31 is D8. Id 1
    // is kept for None, which goes to the handler as -1.
    for (int pad = 0; pad < 32; ++pad)
        padCombo->addItem (juce::String::charToString ((juce::juce_wchar) ('A' + pad / 8)) + juce::String (pad % 8 + 1), pad + 2);
    padCombo->setSelectedId (row.targetPad >= 0 && row.targetPad < 32 ? row.targetPad + 2 : 1, juce::dontSendNotification);
    // Only an Instrument route uses a target pad. The state is fixed here, so choosing Instrument
    // in the kind combo unlocks the pad combo only once the row is rebuilt.
    padCombo->setEnabled (row.kind == static_cast<std::uint8_t> (RouteKind::instrument));
    padCombo->onChange = [this]
    {
        if (! padHandler || ! padCombo->isEnabled())
            return;
        const auto id = padCombo->getSelectedId();
        padHandler (row.channel, id == 1 ? -1 : id - 2);
    };
    addAndMakeVisible (*padCombo);

    const std::pair<const char*, int> thru[] = { { "Notes", 1 }, { "Ctrl", 2 }, { "Clock", 4 } };
    for (const auto& [text, bit] : thru)
    {
        auto toggle = makeToggle (text);
        toggle->setComponentID ("settings.midi.route.thru");
        // The stored bits are shown even where thru is unavailable; the toggle is then merely grey
        // and disabled.
        toggle->setToggleState ((row.thru & bit) != 0, juce::dontSendNotification);
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colour (thruAvailable ? rowText : greyText));
        toggle->setEnabled (thruAvailable);
        toggle->onClick = [this]
        {
            if (! routeHandler)
                return;
            // The mask is read from all three toggles, as the handler replaces the whole mask:
            // Notes and Clock on with Ctrl off gives 1 | 4 = 5.
            std::uint8_t mask = 0;
            if (thruToggles.size() == 3)
                mask = (std::uint8_t) ((thruToggles[0]->getToggleState() ? 1 : 0) | (thruToggles[1]->getToggleState() ? 2 : 0)
                                       | (thruToggles[2]->getToggleState() ? 4 : 0));
            routeHandler (row.channel, static_cast<RouteKind> (row.kind), mask, false);
        };
        addAndMakeVisible (*toggle);
        thruToggles.push_back (std::move (toggle));
    }
}

void RouteRowComponent::resized()
{
    // Fixed widths are taken from the right edge and the kind combo gets the rest. At width 604
    // the inner width is 600 and 544 remain after the label; three toggles of 76 leave 316, the
    // pad slot of 68 leaves 248, and the kind combo is 240 wide. In a narrow row the jmin and jmax
    // calls shrink parts to 0, never below.
    const int iw = juce::jmax (getWidth() - 4, 0), ih = juce::jmax (getHeight() - 4, 0);
    const int lw = juce::jmin (iw, 56);
    channelLabel->setBounds (2, 2, lw, ih);
    const int x0 = lw + 2;
    int r = iw - lw;
    // Going backwards puts the last toggle at the right edge, so they still read Notes, Ctrl,
    // Clock.
    for (auto it = thruToggles.rbegin(); it != thruToggles.rend(); ++it)
    {
        const int t = juce::jmin (r, 76);
        r -= t;
        (*it)->setBounds (x0 + r, 2, t, ih);
    }
    const int s = juce::jmin (r, 68);
    padCombo->setBounds (x0 + r - s + 4, 2, juce::jmax (s - 8, 0), ih);
    r -= s;
    kindCombo->setBounds (x0 + 4, 2, juce::jmax (r - 8, 0), ih);
}

//==============================================================================
BindingRowComponent::BindingRowComponent (const MidiSettingsViewModel::BindingRow& b, DeleteHandler onDelete, ChangeHandler onChange)
    : binding (b), deleteHandler (std::move (onDelete)), changeHandler (std::move (onChange))
{
    setComponentID ("settings.midi.binding");
    sourceLabel = makeSettingsLabel (binding.sourceLabel, juce::Colour (rowText), 14.0f);
    targetLabel = makeSettingsLabel (binding.targetLabel, juce::Colour (binding.targetFound ? rowText : warningText), 14.0f);
    addAndMakeVisible (*sourceLabel);
    addAndMakeVisible (*targetLabel);

    modeCombo = std::make_unique<juce::ComboBox>();
    modeCombo->setComponentID ("settings.midi.binding.mode");
    styleSettingsCombo (*modeCombo);
    for (int mode = 0; mode < 6; ++mode)
        modeCombo->addItem (bindingModeLabel (mode), mode + 1);
    if (binding.mode <= 5)
        modeCombo->setSelectedId (binding.mode + 1, juce::dontSendNotification);
    modeCombo->onChange = [this]
    { commit(); };
    addAndMakeVisible (*modeCombo);

    invertToggle = makeToggle ("Invert");
    invertToggle->setComponentID ("settings.midi.binding.invert");
    pickupToggle = makeToggle ("Pickup");
    pickupToggle->setComponentID ("settings.midi.binding.pickup");
    invertToggle->setToggleState (binding.invert, juce::dontSendNotification);
    pickupToggle->setToggleState (binding.softTakeover, juce::dontSendNotification);
    for (auto* toggle : { invertToggle.get(), pickupToggle.get() })
    {
        toggle->setColour (juce::ToggleButton::textColourId, juce::Colour (rowText));
        toggle->onClick = [this]
        { commit(); };
        addAndMakeVisible (*toggle);
    }

    deleteButton = std::make_unique<juce::TextButton> ("Delete");
    deleteButton->setComponentID ("settings.midi.binding.delete");
    styleSettingsButton (*deleteButton);
    deleteButton->onClick = [this]
    {
        if (deleteHandler)
            deleteHandler (binding);
    };
    addAndMakeVisible (*deleteButton);
}

// Shared by the mode combo and both toggles: any one edit sends all three values. If the stored
// mode has no combo item, the selected id is 0 and the stored mode is sent back, so flipping a
// toggle does not alter it.
void BindingRowComponent::commit()
{
    if (! changeHandler)
        return;
    const auto id = modeCombo->getSelectedId();
    const auto mode = id >= 1 && id <= 6 ? static_cast<BindingMode> (id - 1) : static_cast<BindingMode> (binding.mode);
    changeHandler (binding, mode, invertToggle->getToggleState(), pickupToggle->getToggleState());
}

void BindingRowComponent::resized()
{
    const int iw = juce::jmax (getWidth() - 4, 0), ih = juce::jmax (getHeight() - 4, 0);
    int right = iw + 2;
    int rest = iw;
    auto placeFromRight = [&] (juce::Component& c, int wanted)
    {
        const int w = juce::jmin (rest, wanted);
        rest -= w;
        right -= w;
        c.setBounds (right, 2, w, ih);
    };
    placeFromRight (*deleteButton, 72);
    placeFromRight (*pickupToggle, 84);
    placeFromRight (*invertToggle, 80);
    const int d = rest;

    int f = juce::roundToInt (iw * 0.22), g = juce::roundToInt (iw * 0.26);
    // 56 pixels are held back for the mode combo, and the labels shrink in proportion when they
    // would eat into them. At width 400 the labels want 87 and 103, but 160 remain beside the
    // buttons, so e is 104; they scale to 48 and 56, and the combo gets 160 - 104 - 8 = 48.
    const int e = juce::jmax (d - 56, 0);
    if (f + g > e)
    {
        const double scale = f + g == 0 ? 0.0 : (double) e / (double) (f + g);
        f = juce::roundToInt (f * scale);
        g = juce::roundToInt (g * scale);
    }
    const int fw = juce::jmin (d, f);
    const int gw = juce::jmin (d - fw, g);
    sourceLabel->setBounds (2, 2, fw, ih);
    targetLabel->setBounds (fw + 2, 2, gw, ih);
    modeCombo->setBounds (fw + gw + 6, 2, juce::jmax (d - fw - gw - 8, 0), ih);
}
} // namespace tulo
