/*
 * Builds, lays out and tears down the appearance controls of the settings view: the LCD look, the
 * image pickers, the button and pad colours and the shortcut hints. Controls start from the stored
 * settings and write back from their callbacks, then repaint the preview or the machine where
 * needed. Colour selectors open in call-outs that can outlast the controls, so their changes are
 * routed by selector name in handleColourSelectorChange, and the handlers check for missing
 * controls. appearanceContentHeight and layoutAppearance walk the same stack with the same
 * spacing, so a change to one needs a matching change in the other.
 */
#include "ui/settings/SettingsView.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/CustomImageLibrary.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    // One colour the user can set. The slot is the index MachineAssets takes; selectorName is how
    // a selector's change finds its way back to the row, so it must differ between rows and from
    // the LCD selector's name.
    struct ButtonColourRow
    {
        const juce::Identifier& key;
        int slot;
        const char* label;
        const char* selectorName;
    };

    // A row's position here is also its index in the swatches, the labels and
    // buttonColourSelectors. Other methods clamp the index to 0..2, so a fourth row means changing
    // those limits too.
    const std::array<ButtonColourRow, 3>& buttonColourRows()
    {
        static const std::array<ButtonColourRow, 3> rows { {
            { ids::buttonColor, 0, "Button Color", "buttonColour" },
            { ids::redButtonColor, 1, "Red Button Color", "redButtonColour" },
            { ids::padColor, 2, "Pad Color", "padColour" },
        } };
        return rows;
    }

    // Flips the three colour channels and keeps alpha, so applying it twice gives the colour back:
    // 0xff020202 becomes 0xfffdfdfd.
    juce::Colour inverted (juce::Colour c)
    {
        return juce::Colour (static_cast<juce::uint8> (255 - c.getRed()), static_cast<juce::uint8> (255 - c.getGreen()), static_cast<juce::uint8> (255 - c.getBlue()), c.getAlpha());
    }

    // Writes ARGB without leading zeros. The callers pass opaque colours, so the text has eight
    // digits, such as "ff020202", which parseSkinColour accepts.
    juce::String storedHex (juce::Colour c) { return juce::String::toHexString (static_cast<juce::int64> (c.getARGB())); }

    /** Six digits (opaque) or eight; anything else is no colour. */
    std::optional<juce::Colour> parseSkinColour (const juce::String& stored)
    {
        const auto text = stored.trim();
        if ((text.length() != 6 && text.length() != 8) || ! text.containsOnly ("0123456789abcdefABCDEF"))
            return std::nullopt;
        auto argb = static_cast<juce::uint32> (text.getHexValue32());
        // Six digits carry no alpha, so it is filled in: "ff8000" becomes 0xffff8000. Eight digits
        // keep the alpha they name.
        if (text.length() == 6)
            argb |= 0xff000000u;
        return juce::Colour (argb);
    }

    /** A call-out on the desktop that owns what it shows. */
    struct OwningCallOutBox final : juce::CallOutBox
    {
        // The base is constructed first and reads *shown, then the member takes ownership, so the
        // pointer is still valid when it is dereferenced. The null parent puts the box on the
        // desktop, which is why the area has to be in screen coordinates.
        OwningCallOutBox (std::unique_ptr<juce::Component> shown, juce::Rectangle<int> area) : juce::CallOutBox (*shown, area, nullptr), content (std::move (shown)) {}

        std::unique_ptr<juce::Component> content;
    };

    // Rounds halves to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5
    // gives 4.
    int nearest (double v) { return static_cast<int> (std::nearbyint (v)); }

    /** Takes up to `amount` from the top of the area, never more than is left. */
    juce::Rectangle<int> take (juce::Rectangle<int>& area, int amount) { return area.removeFromTop (juce::jmin (amount, area.getHeight())); }

    std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& title, bool state)
    {
        auto toggle = std::make_unique<juce::ToggleButton>();
        toggle->setTitle (title);
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
        // The state is set silently, so building the page does not write the setting back.
        toggle->setToggleState (state, juce::dontSendNotification);
        return toggle;
    }

    std::unique_ptr<juce::Slider> makeLcdSlider (double maximum, double step, double value)
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        // The range has to come before the value: a slider starts with a range of 0 to 10 and
        // would clip a value such as 180.
        slider->setRange (0.0, maximum, step);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (settingsColours::accent));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (settingsColours::accent));
        slider->setValue (value, juce::dontSendNotification);
        return slider;
    }

    std::unique_ptr<juce::ColourSelector> makeColourSelector (const juce::String& name, juce::Colour colour)
    {
        auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace);
        selector->setName (name);
        // Set silently and before a listener is attached, so opening a selector does not count as
        // choosing a colour.
        selector->setCurrentColour (colour, juce::dontSendNotification);
        selector->setSize (300, 320);
        return selector;
    }
} // namespace

// Creates the sections in the order layoutAppearance stacks them, from top to bottom.
void SettingsView::buildAppearanceSection()
{
    buildLcdSection();
    buildImagePickerSection (backgroundPicker, "Background");
    buildTextureSection();
    buildButtonsPadsSection();
    buildShortcutsSection();
}

void SettingsView::buildLcdSection()
{
    const auto storedText = settings().get (ids::lcdTextColor).toString();
    // An empty setting means the near-black default. Other text is read as ARGB hex, and the cast
    // keeps the bits when the top one is set, as it is for an opaque colour.
    lcdTextColour = storedText.isNotEmpty() ? juce::Colour (static_cast<juce::uint32> (storedText.getHexValue32())) : juce::Colour (0xff020202);

    lcdHeader = ui::makeSectionHeader ("LCD");
    addToContent (*lcdHeader);

    const auto labelFor = [this] (const juce::String& text, const juce::Identifier& key)
    { return makeRowLabel (text, settingHelpId (key)); };

    lcdGlareLabel = labelFor ("LCD Glare", ids::lcdGlare);
    lcdGlareToggle = makeToggle ("LCD Glare", static_cast<bool> (settings().get (ids::lcdGlare)));
    // The callback uses lcdPreview, which is made further down; that works because it runs on a
    // click, after the section is complete.
    lcdGlareToggle->onClick = [this]
    {
        settings().set (ids::lcdGlare, lcdGlareToggle->getToggleState());
        lcdPreview->repaint();
    };

    lcdInvertLabel = labelFor ("Invert", ids::lcdInvert);
    lcdInvertToggle = makeToggle ("Invert", static_cast<bool> (settings().get (ids::lcdInvert)));
    lcdInvertToggle->onClick = [this]
    {
        settings().set (ids::lcdInvert, lcdInvertToggle->getToggleState());
        // The stored text colour does not change with Invert, but the colour shown does, so the
        // button and an open selector are brought into line. The selector is set silently, or it
        // would report the shown colour as a new choice.
        lcdTextColourButton->setColour (juce::TextButton::buttonColourId, lcdTextColourForDisplay());
        if (auto* selector = lcdColourSelector.getComponent())
            selector->setCurrentColour (lcdTextColourForDisplay(), juce::dontSendNotification);
        lcdPreview->repaint();
        repaintMachine();
    };

    lcdPreview = std::make_unique<LCDDisplayComponent>();
    // The providers read the live controls, not the store, so the preview follows what is on
    // screen. The sliders do not exist yet at this point, and the null checks give fallback values
    // until they do.
    lcdPreview->setGlareProvider ([this]
                                  { return lcdGlareToggle != nullptr && lcdGlareToggle->getToggleState(); });
    lcdPreview->setHueProvider ([this]
                                { return lcdHueSlider != nullptr ? static_cast<float> (lcdHueSlider->getValue() / 360.0) : 0.338f; });
    lcdPreview->setSaturationProvider ([this]
                                       { return lcdSaturationSlider != nullptr ? static_cast<float> (lcdSaturationSlider->getValue() / 100.0) : 1.0f; });
    lcdPreview->setTextColourProvider ([this]
                                       { return lcdTextColour; });
    lcdPreview->setInvertProvider ([this]
                                   { return lcdInvertToggle != nullptr && lcdInvertToggle->getToggleState(); });
    lcdPreview->setComponentID ("settings.appearance.lcd-preview");
    addToContent (*lcdPreview);

    lcdHueLabel = labelFor ("Background Hue", ids::lcdBgHue);
    // The store holds hue as a fraction and the slider shows degrees: 0.5 becomes 180 here and is
    // divided by 360 again on the way back. A step of 0 leaves the slider continuous.
    lcdHueSlider = makeLcdSlider (360.0, 0.0, static_cast<double> (settings().get (ids::lcdBgHue)) * 360.0);
    lcdHueSlider->onValueChange = [this]
    {
        settings().set (ids::lcdBgHue, lcdHueSlider->getValue() / 360.0);
        lcdPreview->repaint();
    };

    lcdSaturationLabel = labelFor ("Saturation", ids::lcdBgSat);
    // Stored as a factor and shown as a percentage in whole steps: 1.0 is 100, and the top of the
    // slider, 200, stores 2.0.
    lcdSaturationSlider = makeLcdSlider (200.0, 1.0, static_cast<double> (settings().get (ids::lcdBgSat)) * 100.0);
    lcdSaturationSlider->onValueChange = [this]
    {
        settings().set (ids::lcdBgSat, lcdSaturationSlider->getValue() / 100.0);
        lcdPreview->repaint();
    };

    lcdTextColourLabel = labelFor ("Text Color", ids::lcdTextColor);
    lcdTextColourButton = std::make_unique<juce::TextButton>();
    lcdTextColourButton->setTitle ("Text Color");
    lcdTextColourButton->setColour (juce::TextButton::buttonColourId, lcdTextColourForDisplay());
    lcdTextColourButton->onClick = [this]
    { openLcdTextColourSelector(); };

    // Each control gets the same help id as its label, so the two must name the same key.
    const std::pair<juce::Component*, const juce::Identifier*> controls[] = {
        { lcdGlareToggle.get(), &ids::lcdGlare },
        { lcdInvertToggle.get(), &ids::lcdInvert },
        { lcdHueSlider.get(), &ids::lcdBgHue },
        { lcdSaturationSlider.get(), &ids::lcdBgSat },
        { lcdTextColourButton.get(), &ids::lcdTextColor },
    };
    for (const auto& [control, key] : controls)
    {
        control->setComponentID (settingHelpId (*key));
        addToContent (*control);
    }
}

juce::Colour SettingsView::lcdTextColourForDisplay() const
{
    // lcdTextColour holds the colour before inversion; this is what the user sees. A missing
    // toggle counts as not inverted.
    return lcdInvertToggle != nullptr && lcdInvertToggle->getToggleState() ? inverted (lcdTextColour) : lcdTextColour;
}

void SettingsView::openLcdTextColourSelector()
{
    if (lcdTextColourButton == nullptr)
        return;
    auto selector = makeColourSelector ("lcdTextColour", lcdTextColourForDisplay());
    selector->addChangeListener (this);
    // Taken before the move below, which empties the unique_ptr. The call-out owns the selector,
    // and this pointer turns null when it is deleted.
    lcdColourSelector = selector.get();
    launchColourCallOut (std::move (selector), *lcdTextColourButton);
}

// Takes ownership of the selector and points the box at the anchor's place on screen. Callers
// attach the listener and record the selector before they come here.
void SettingsView::launchColourCallOut (std::unique_ptr<juce::ColourSelector> selector, juce::Component& anchor)
{
    // Heap-made and deleted on dismissal, so that an open one can also be deleted with the view.
    auto* box = new OwningCallOutBox (std::move (selector), anchor.getScreenBounds());
    box->setVisible (true);
    box->enterModalState (true, nullptr, true);
    // Boxes already dismissed have left null pointers behind; they are dropped here, so the list
    // does not grow with each opening.
    colourCallOuts.removeIf ([] (const juce::Component::SafePointer<juce::CallOutBox>& p)
                             { return p == nullptr; });
    colourCallOuts.add (box);
}

// Receives the colour as shown in the selector and turns it back into the stored form. With Invert
// on, choosing white stores "ff000000" while the button shows white.
void SettingsView::onLcdTextColourChosen (juce::Colour colour)
{
    // Opacity is forced before the inversion, which keeps alpha, so both the shown and the stored
    // colour are opaque.
    const auto shown = colour.withAlpha (static_cast<juce::uint8> (0xff));
    lcdTextColour = lcdInvertToggle != nullptr && lcdInvertToggle->getToggleState() ? inverted (shown) : shown;
    settings().set (ids::lcdTextColor, storedHex (lcdTextColour));
    // The button and preview may be gone if the page was cleared while the selector stayed open;
    // the setting is written either way.
    if (lcdTextColourButton != nullptr)
        lcdTextColourButton->setColour (juce::TextButton::buttonColourId, shown);
    if (lcdPreview != nullptr)
        lcdPreview->repaint();
}

//==============================================================================
// Buttons, pads and shortcuts.

void SettingsView::buildButtonsPadsSection()
{
    buttonsPadsHeader = ui::makeSectionHeader ("Buttons & Pads");
    addToContent (*buttonsPadsHeader);

    for (size_t i = 0; i < buttonColourRows().size(); ++i)
    {
        const auto& row = buttonColourRows()[i];
        // The skin colour is applied before the swatch below reads it back, so a swatch shows the
        // colour in effect even when the setting is empty or is not a valid colour.
        MachineAssets::setSkinColour (row.slot, parseSkinColour (settings().get (row.key).toString()));

        auto& label = makeRowLabel (buttonColourLabels, row.label, settingHelpId (row.key));
        // The label is held by buttonColourLabels. It has to be added in the same pass as the
        // swatch, since layout pairs the two by index.
        juce::ignoreUnused (label);
        auto* swatch = buttonColourSwatches.add (new juce::TextButton());
        swatch->setTitle (row.label);
        swatch->setColour (juce::TextButton::buttonColourId, MachineAssets::skinColour (row.slot));
        swatch->setComponentID (settingHelpId (row.key));
        // The index is captured by value, because the loop variable is gone by the time of the
        // click.
        swatch->onClick = [this, i]
        { openButtonColourSelector (static_cast<int> (i)); };
        addToContent (*swatch);
    }

    resetColoursButton = std::make_unique<juce::TextButton> ("Reset to Default");
    resetColoursButton->setComponentID ("settings.appearance.colours-reset");
    resetColoursButton->onClick = [this]
    {
        for (int i = 0; i < static_cast<int> (buttonColourRows().size()); ++i)
        {
            // An empty optional stores an empty string, which the next build reads as no chosen
            // colour.
            setButtonColour (i, std::nullopt);
            // Read after the reset above, so it is the slot's new colour. It is set silently: a
            // notification would come back through onButtonColourChosen and store the default as
            // if the user had picked it.
            if (auto* selector = buttonColourSelectors[i].getComponent())
                selector->setCurrentColour (MachineAssets::skinColour (buttonColourRows()[static_cast<size_t> (i)].slot), juce::dontSendNotification);
        }
    };
    addToContent (*resetColoursButton);
}

// The one path by which a button colour changes after the build: it writes the setting, then
// updates the skin, then the swatch. No value means back to the default.
void SettingsView::setButtonColour (int row, std::optional<juce::Colour> colour)
{
    row = juce::jlimit (0, 2, row);
    const auto& entry = buttonColourRows()[static_cast<size_t> (row)];
    // Alpha is dropped before both the store and the skin see the colour, so the two agree and the
    // stored text has its eight digits.
    if (colour.has_value())
        colour = colour->withAlpha (static_cast<juce::uint8> (0xff));
    settings().set (entry.key, colour.has_value() ? storedHex (*colour) : juce::String());
    MachineAssets::setSkinColour (entry.slot, colour);
    // The array gives null for an index it does not hold, which covers a colour chosen after the
    // swatches were cleared.
    if (auto* swatch = buttonColourSwatches[row])
        swatch->setColour (juce::TextButton::buttonColourId, MachineAssets::skinColour (entry.slot));
    repaintMachine();
    scheduleSnapshotRefresh();
}

juce::ColourSelector* SettingsView::getButtonColourSelector (int row) noexcept
{
    // Null while that row's selector is not open, as the pointer empties when the call-out deletes
    // it.
    return buttonColourSelectors[juce::jlimit (0, 2, row)].getComponent();
}

void SettingsView::openButtonColourSelector (int row)
{
    row = juce::jlimit (0, 2, row);
    auto* swatch = buttonColourSwatches[row];
    if (swatch == nullptr)
        return;
    const auto& entry = buttonColourRows()[static_cast<size_t> (row)];
    auto selector = makeColourSelector (entry.selectorName, MachineAssets::skinColour (entry.slot));
    selector->addChangeListener (this);
    // Remembered so that a reset can update an open selector and dismissColourCallOuts can remove
    // its listener.
    buttonColourSelectors[row] = selector.get();
    launchColourCallOut (std::move (selector), *swatch);
}

void SettingsView::onButtonColourChosen (int row, juce::Colour colour)
{
    setButtonColour (row, colour.withAlpha (static_cast<juce::uint8> (0xff)));
}

void SettingsView::buildShortcutsSection()
{
    shortcutsHeader = ui::makeSectionHeader ("Shortcuts");
    addToContent (*shortcutsHeader);
    shortcutHintsLabel = makeRowLabel ("Show Shortcuts on Hover", settingHelpId (ids::showShortcutHints));
    shortcutHintsToggle = makeToggle ("Show Shortcuts on Hover", static_cast<bool> (settings().get (ids::showShortcutHints)));
    shortcutHintsToggle->setComponentID (settingHelpId (ids::showShortcutHints));
    shortcutHintsToggle->onClick = [this]
    {
        const auto shown = shortcutHintsToggle->getToggleState();
        settings().set (ids::showShortcutHints, shown);
        // The badges are told directly as well as through the store, so the change applies at
        // once.
        ShortcutHintBadge::setHintsShown (shown);
    };
    addToContent (*shortcutHintsToggle);
}

// Routes by component name, since the selectors share one listener. A name that matches no row is
// taken as the LCD text colour, so a new kind of selector needs its own test before that last
// call.
void SettingsView::handleColourSelectorChange (juce::ColourSelector& selector)
{
    for (size_t i = 0; i < buttonColourRows().size(); ++i)
        if (selector.getName() == buttonColourRows()[i].selectorName)
        {
            onButtonColourChosen (static_cast<int> (i), selector.getCurrentColour());
            return;
        }
    onLcdTextColourChosen (selector.getCurrentColour());
}

// Destroys the section's controls but leaves open call-outs alone. The emptied headers also serve
// as the sign that a section is not built, which the height and layout methods test.
void SettingsView::clearAppearanceTab()
{
    // Goes over pointers so that the two members themselves are changed. The pickers stay; what is
    // cleared is their controls and their callback.
    for (auto* picker : { &backgroundPicker, &texturePicker })
    {
        picker->rows.clear();
        picker->header.reset();
        picker->addButton.reset();
        picker->onChanged = nullptr;
    }
    texturePreview.reset();
    textureRowLabels.clear();
    textureFitBox.reset();
    texturedToggle.reset();
    textureBrightnessSlider.reset();
    textureBlurSlider.reset();
    // The sliders are gone, so a drag in progress can no longer end by itself and the flag is
    // cleared for it.
    textureSliderDragging = false;

    lcdHeader.reset();
    lcdPreview.reset();
    lcdGlareLabel.reset();
    lcdInvertLabel.reset();
    lcdHueLabel.reset();
    lcdSaturationLabel.reset();
    lcdTextColourLabel.reset();
    lcdGlareToggle.reset();
    lcdInvertToggle.reset();
    lcdHueSlider.reset();
    lcdSaturationSlider.reset();
    lcdTextColourButton.reset();

    buttonsPadsHeader.reset();
    shortcutsHeader.reset();
    buttonColourLabels.clear();
    buttonColourSwatches.clear();
    resetColoursButton.reset();
    shortcutHintsLabel.reset();
    shortcutHintsToggle.reset();
}

// For when the view goes away. Listeners are removed before the boxes are deleted, so that a
// selector cannot report to the view on its way out.
void SettingsView::dismissColourCallOuts()
{
    // An open selector still names this view as its listener.
    for (auto* selector : { lcdColourSelector.getComponent(), buttonColourSelectors[0].getComponent(), buttonColourSelectors[1].getComponent(), buttonColourSelectors[2].getComponent() })
        if (selector != nullptr)
            selector->removeChangeListener (this);
    // Each call-out deletes itself when dismissed; one still open goes now, with this view.
    for (auto& callOut : colourCallOuts)
        if (auto* box = callOut.getComponent())
            delete box;
    // Deleting a box turns its entry null but leaves the list as it was, so the loop above is not
    // disturbed and the entries are dropped here.
    colourCallOuts.clear();
}

//==============================================================================
// The appearance stack.

juce::Rectangle<int> SettingsView::texturePreviewSize (int width) const
{
    const auto& bounds = textureSnapshot.machineBounds;
    // Height over width of the snapshot's machine, or 0.62 while the snapshot has no size, which
    // also avoids dividing by zero.
    const auto a = bounds.getWidth() > 0 && bounds.getHeight() > 0 ? bounds.getHeight() / static_cast<double> (bounds.getWidth()) : 0.62;
    const auto w1 = juce::jmax (width, 1);
    const auto h1 = nearest (w1 * a);
    // Full width if the height fits in 240: width 320 at 0.62 gives 320 by 198. A square machine
    // would be 320 high, so it is cut to 240 and the width follows, giving 240 by 240.
    if (h1 <= 240)
        return { 0, 0, w1, h1 };
    return { 0, 0, juce::jmax (nearest (240.0 / a), 1), 240 };
}

int SettingsView::appearanceContentHeight() const
{
    // The same control width as in layoutAppearance when the scroll bar shows, with 8 pixels for
    // the margins. The lower limit of 10 keeps the preview's height above zero.
    const auto u = juce::jlimit (10, 320, viewport.getWidth() - viewport.getScrollBarThickness() - 8);
    // The LCD section: the preview in its 242 to 574 proportion plus 294 of fixed rows, made up of
    // 36 for the header, 80 for two toggles, 14 below the preview, 116 for two sliders and 48 for
    // the text colour.
    auto height = nearest (u * 242.0 / 574.0) + 294;
    if (buttonsPadsHeader != nullptr)
        height += 274;
    // 64 for the heading and 36 for the add button, then 48 plus a gap of 4 for each picker row.
    if (backgroundPicker.header != nullptr)
        height += 100 + 52 * backgroundPicker.rows.size();
    if (texturePicker.header != nullptr)
    {
        height += 64;
        if (texturePreview != nullptr)
            height += texturePreviewSize (u).getHeight() + 14;
        // Counted while the fit box is visible: two labelled controls of 58, a toggle row of 40
        // and another 58 make 214.
        if (textureFitBox != nullptr && textureFitBox->isVisible())
            height += 214;
        height += 36 + 52 * texturePicker.rows.size();
    }
    if (shortcutsHeader != nullptr)
        height += 104;
    // A bottom margin of 12. With no picker sections and a control width of 320, the stack is 135
    // + 294 + 274 + 104 + 12 = 819 high.
    return height + 12;
}

// Cuts rows off the top of one shrinking area, so the order of the calls is the order on screen.
// Captions get the full width X; controls get u, at most 320. When the area runs out, the
// remaining rows get no height.
void SettingsView::layoutAppearance (juce::Rectangle<int> bounds)
{
    const auto x = 4;
    const auto X = juce::jmax (bounds.getWidth() - 8, 0);
    const auto u = juce::jmin (X, 320);
    auto area = juce::Rectangle<int> (x, 0, X, bounds.getHeight());

    const auto gap = [&area] (int n)
    { take (area, n); };
    // Keeps the row's left edge and height and limits its width. A null component is skipped, but
    // its row has already been taken, so the rows below do not move up.
    const auto place = [] (juce::Component* c, juce::Rectangle<int> line, int width)
    {
        if (c != nullptr)
            c->setBounds (line.withWidth (juce::jmax (0, juce::jmin (line.getWidth(), width))));
    };
    const auto toggleRow = [&] (juce::Component* toggle, juce::Component* caption)
    {
        auto line = take (area, 28);
        const auto cell = juce::jmin (X, 30);
        // Centres the 28 pixel toggle in a 30 pixel cell, which puts it one pixel in. The caption
        // starts 36 pixels from the left, after a gap of 6.
        if (toggle != nullptr)
            toggle->setBounds (line.getX() + (cell - 28) / 2, line.getY(), 28, 28);
        line.removeFromLeft (juce::jmin (cell, line.getWidth()));
        line.removeFromLeft (juce::jmin (6, line.getWidth()));
        if (caption != nullptr)
            caption->setBounds (line);
        gap (12);
    };
    // Takes 58 in total: 20 for the caption, 28 for the control and 10 below.
    const auto labelledControl = [&] (juce::Component* caption, juce::Component* control)
    {
        place (caption, take (area, 20), X);
        place (control, take (area, 28), u);
        gap (10);
    };
    // Takes 64 in total, including the 28 of space that parts it from the section above.
    const auto sectionHeading = [&] (juce::Component* heading)
    {
        gap (28);
        place (heading, take (area, 28), X);
        gap (8);
    };
    // Rows of 52 with their gaps, then 36 for the gap and the add button, which also shows when
    // there are no rows.
    const auto pickerRows = [&] (ImagePickerSection& picker)
    {
        for (auto* row : picker.rows)
        {
            place (row, take (area, 48), u);
            gap (4);
        }
        gap (8);
        place (picker.addButton.get(), take (area, 28), juce::jmin (u, 150));
    };

    place (lcdHeader.get(), take (area, 28), X);
    gap (8);
    toggleRow (lcdGlareToggle.get(), lcdGlareLabel.get());
    toggleRow (lcdInvertToggle.get(), lcdInvertLabel.get());
    // Must match the preview formula in appearanceContentHeight, or the sections below would not
    // fit the height that was asked for.
    place (lcdPreview.get(), take (area, nearest (u * 242.0 / 574.0)), u);
    gap (14);
    labelledControl (lcdHueLabel.get(), lcdHueSlider.get());
    labelledControl (lcdSaturationLabel.get(), lcdSaturationSlider.get());
    place (lcdTextColourLabel.get(), take (area, 20), X);
    place (lcdTextColourButton.get(), take (area, 28), 120);

    if (backgroundPicker.header != nullptr)
    {
        sectionHeading (backgroundPicker.header.get());
        pickerRows (backgroundPicker);
    }

    if (texturePicker.header != nullptr)
    {
        sectionHeading (texturePicker.header.get());
        if (texturePreview != nullptr)
        {
            const auto size = texturePreviewSize (u);
            place (texturePreview.get(), take (area, size.getHeight()), size.getWidth());
            gap (14);
        }
        // The labels are addressed by position: fit, textured, brightness, blur. The count is
        // checked first, so a half-built set is not indexed.
        if (textureFitBox != nullptr && textureFitBox->isVisible() && textureRowLabels.size() == 4)
        {
            place (textureRowLabels[0], take (area, 20), X);
            place (textureFitBox.get(), take (area, 28), juce::jmin (u, 150));
            gap (10);
            toggleRow (texturedToggle.get(), textureRowLabels[1]);
            labelledControl (textureRowLabels[2], textureBrightnessSlider.get());
            labelledControl (textureRowLabels[3], textureBlurSlider.get());
        }
        pickerRows (texturePicker);
    }

    if (buttonsPadsHeader != nullptr)
    {
        sectionHeading (buttonsPadsHeader.get());
        // Goes by the number of swatches, while the height method assumes three rows.
        for (int i = 0; i < buttonColourSwatches.size(); ++i)
        {
            place (buttonColourLabels[i], take (area, 20), X);
            place (buttonColourSwatches[i], take (area, 28), 120);
            gap (10);
        }
        gap (8);
        place (resetColoursButton.get(), take (area, 28), juce::jmin (u, 150));
    }

    if (shortcutsHeader != nullptr)
    {
        sectionHeading (shortcutsHeader.get());
        toggleRow (shortcutHintsToggle.get(), shortcutHintsLabel.get());
    }
}
} // namespace tulo
