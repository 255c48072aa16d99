/*
 * Shows and sets the project tempo and the active segment's swing, through two text fields laid
 * over the view and a popup menu. A typed swing and a menu choice both end in setSwingFromUi,
 * which turns the value into a command carried out by the hit edits; a tempo goes straight to the
 * wired callback or the internal transport. A field's visibility doubles as its state: only a
 * visible field can commit. Every way of closing a field therefore hides it before the focus moves
 * on.
 */
#include "DrumGridTempoSwing.h"

#include "edit/SegmentValueCommands.h"
#include "engine/transport/InternalTransportSource.h"
#include "processor/PluginProcessor.h"
#include "ui/dialogs/DialogLook.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/DrumGridHitEdits.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The length 6 is written out in buildSwingMenu and handleSwingMenuResult too, so a change to
    // this table has to reach both.
    constexpr int swingSettings[] = { 50, 54, 58, 63, 67, 71 };

    /** A typed number: digits with at most one point and at least one digit. */
    std::optional<double> parseEntry (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // Without a point both searches give -1 and with one they give the same index, so only a
        // second point tells them apart: "1.2.3" gives 1 and 3 and is refused. A lone "." fails
        // the digit test.
        if (trimmed.isEmpty() || ! trimmed.containsAnyOf ("0123456789") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
            return std::nullopt;
        return trimmed.getDoubleValue();
    }

    void styleEntryField (juce::TextEditor& field, int maxCharacters)
    {
        // The filter works on single characters and lets a second point through; parseEntry
        // refuses that on commit.
        field.setInputRestrictions (maxCharacters, "0123456789.");
        field.setJustification (juce::Justification::centred);
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff459a90));
        field.setColour (juce::TextEditor::textColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
        field.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff1a3a35));
        field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff1a3a35).withAlpha (static_cast<juce::uint8> (64)));
        field.setFont (MachineAssets::lcdFont (12.0f));
        field.setIndents (8, 0);
    }
} // namespace

DrumGridTempoSwing::DrumGridTempoSwing (juce::Component& owner, const DrumGridEditorServices& wired, const DrumGridViewState& viewState,
                                        DrumGridHitEdits& hitEdits)
    : view (owner), services (wired), state (viewState), edits (hitEdits)
{
    styleEntryField (tempoEditor, 6);
    styleEntryField (swingEditor, 5);
    for (auto* field : { &tempoEditor, &swingEditor })
    {
        view.addChildComponent (*field);
        // Hiding comes first because losing the focus triggers a commit, which returns at once
        // when the field is no longer visible. In the other order Escape would apply the typed
        // text.
        field->onEscapeKey = [this, field]
        {
            field->setVisible (false);
            dialogs::takeFocus (view);
            view.repaint();
        };
    }
    tempoEditor.onReturnKey = [this]
    { commitTempoEditor(); };
    tempoEditor.onFocusLost = [this]
    { commitTempoEditor(); };
    swingEditor.onReturnKey = [this]
    { commitSwingEditor(); };
    swingEditor.onFocusLost = [this]
    { commitSwingEditor(); };
}

//==============================================================================
void DrumGridTempoSwing::setTempoFromUi (double bpm)
{
    if (services.externalClock())
        return;
    const auto value = juce::jlimit (30.0, 400.0, bpm);
    // The wired callback has precedence; the transport's tempo is written directly only when there
    // is none.
    if (services.setProjectTempo)
        services.setProjectTempo (value);
    else if (services.internalTransport != nullptr)
        services.internalTransport->bpm.store (value > 0.0 ? value : 90.0);
    view.repaint();
}

double DrumGridTempoSwing::currentTempo() const
{
    return services.currentTempo();
}

double DrumGridTempoSwing::currentSwing() const
{
    if (auto* segment = services.activeSegment())
        return segment->getSwing();
    return 50.0;
}

void DrumGridTempoSwing::setSwingFromUi (double percent)
{
    if (services.sequencerModel == nullptr)
        return;
    auto value = percent;
    // The lookup takes a whole percent, so a typed 60.4 is looked up as 60.
    if (services.spMode())
        value = PluginProcessor::swingPercentForSetting (static_cast<int> (std::round (value)));
    value = juce::jlimit (0.0, 100.0, value);
    const auto current = currentSwing();
    // An unchanged swing returns here and so adds no undo step. The tolerance grows with the
    // larger of the two values, which absorbs floating-point noise only.
    if (value == current || std::abs (value - current) <= std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (value), std::abs (current)))
        return;
    auto command = SegmentSwingCommand::create (services.sequencerModel, services.activeSegmentIndex(), value);
    if (command == nullptr)
        return;
    // The command keeps this callback and may call it after the view is gone. The safe pointer is
    // tested first, and the services are captured by reference to the object itself rather than
    // through this.
    command->onChanged = [safe = juce::Component::SafePointer<juce::Component> (&view), &wired = services]
    {
        if (safe == nullptr)
            return;
        wired.notifyHitsChanged();
        safe->repaint();
    };
    edits.performCommand (std::move (command), -1, "Set Swing");
    services.say ("Set Swing: " + juce::String (juce::roundToInt (value)) + "%");
    view.repaint();
}

juce::PopupMenu DrumGridTempoSwing::buildSwingMenu() const
{
    juce::PopupMenu menu;
    // The stored swing may be fractional, so the tick follows the rounded value: 57.6 ticks the
    // 58% item.
    const auto shown = juce::roundToInt (currentSwing());
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed.
    for (int i = 0; i < 6; ++i)
        menu.addItem (i + 1, juce::String (swingSettings[i]) + "%", true, shown == swingSettings[i]);
    // Free entry is left out in this mode, where setSwingFromUi would snap the number to a setting
    // anyway.
    if (! services.spMode())
    {
        menu.addSeparator();
        menu.addItem (100, juce::String::fromUTF8 ("Manual\xe2\x80\xa6"));
    }
    return menu;
}

void DrumGridTempoSwing::handleSwingMenuResult (int result)
{
    // Id 3 picks swingSettings[2], which is 58. A dismissed menu gives 0 and matches neither
    // branch.
    if (result >= 1 && result <= 6)
        setSwingFromUi (swingSettings[result - 1]);
    else if (result == 100)
        openSwingEditor();
}

//==============================================================================
void DrumGridTempoSwing::openEditor (juce::TextEditor& field, juce::Rectangle<int> box, const juce::String& text)
{
    // A box without area leaves the field closed.
    if (box.getWidth() <= 0 || box.getHeight() <= 0)
        return;
    field.setBounds (box);
    field.setFont (MachineAssets::lcdFont (12.0f));
    field.setText (text, juce::dontSendNotification);
    field.setVisible (true);
    field.toFront (true);
    dialogs::takeFocus (field);
    // Selecting the text last lets the first typed character replace the old value.
    field.selectAll();
}

void DrumGridTempoSwing::openSwingEditor()
{
    openEditor (swingEditor, state.areas.swing, juce::String (juce::roundToInt (currentSwing())));
}

void DrumGridTempoSwing::openTempoEditor()
{
    openEditor (tempoEditor, state.areas.tempo, juce::String (currentTempo(), 1));
}

void DrumGridTempoSwing::commitSwingEditor()
{
    if (! swingEditor.isVisible())
        return;
    const auto text = swingEditor.getText();
    // The text is read and the field hidden before anything else, since giving the focus back to
    // the view fires onFocusLost and enters this method again; the visibility test then stops the
    // second commit.
    swingEditor.setVisible (false);
    if (const auto value = parseEntry (text))
        setSwingFromUi (*value);
    dialogs::takeFocus (view);
    view.repaint();
}

void DrumGridTempoSwing::commitTempoEditor()
{
    if (! tempoEditor.isVisible())
        return;
    const auto text = tempoEditor.getText();
    tempoEditor.setVisible (false);
    // Zero is refused instead of being raised to the minimum: "0" leaves the tempo alone, while
    // "12" goes on to setTempoFromUi and is clamped to 30.
    if (const auto value = parseEntry (text); value.has_value() && *value > 0.0)
        setTempoFromUi (*value);
    dialogs::takeFocus (view);
    view.repaint();
}

void DrumGridTempoSwing::hideEditors()
{
    // The focus loss caused by hiding reaches the commit methods when the field is already
    // invisible, so they return without applying it.
    tempoEditor.setVisible (false);
    swingEditor.setVisible (false);
}
} // namespace tulo
