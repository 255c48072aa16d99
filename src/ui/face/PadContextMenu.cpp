/*
 * Builds a pad's popup menu from the pad's current state and turns the chosen item id back into a
 * parameter write or an action call. `open` builds the menu, places it beside the pad and returns;
 * the choice comes later through a callback into `handleResult`. Building and handling share the
 * item ids and `channelCount`, so the two sides have to change together. Nothing about the pad is
 * kept between them except its index, and the handler looks everything else up again. Channel
 * choices take their own path through `assignChannel`, which also records the undo step.
 */
#include "ui/face/PadContextMenu.h"

#include "edit/ChannelParamCommand.h"
#include "edit/EditHistory.h"
#include "edit/MidiAssignController.h"
#include "edit/PadLookup.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/face/KeyBpmInfoItem.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/IPadContextActions.h"
#include "ui/mixer/AssignTargets.h"

#include <cmath>
#include <vector>

namespace
{
// One mode submenu. An entry's position is the parameter value it stands for, and the ids in a row
// run without gaps, because `handleResult` gets the value back by subtracting the row's first id:
// "Mono L" has id 3, so 3 - 1 gives 2, its position in the row.
struct ModeRow
{
    const char* title;
    juce::Colour colour;
    std::vector<std::pair<int, const char*>> entries; // item id, label
};

const ModeRow audioModeRow { "Audio Mode", juce::Colour (0x80ff9f43), { { 1, "Stereo" }, { 2, "Mono Sum" }, { 3, "Mono L" }, { 4, "Mono R" } } };
const ModeRow triggerModeRow { "Trigger Mode", juce::Colour (0xff0e705d), { { 5, "One-Shot" }, { 6, "Gate" } } };
const ModeRow pitchModeRow { "Pitch", juce::Colour (0xff3d5a99), { { 20, "SP 1200" }, { 21, "Clean" } } };
const juce::Colour channelRowColour { 0xff8e44ad };
const juce::Colour deleteColour { 0xffd64550 };

// Each value is the index handed to `MachineAssets::padMenuIcon`, so reordering them changes which
// picture an item gets.
enum Icon
{
    muteIcon = 0,
    soloIcon = 1,
    loadIcon = 2,
    resampleIcon = 3,
    normalizeIcon = 4,
    reverseIcon = 5,
    editIcon = 6,
    deleteIcon = 7,
    renameIcon = 8
};

// The picture is optional: without loaded assets, or with an invalid image, the item shows its
// text alone.
juce::PopupMenu::Item makeItem (int id, const juce::String& text, bool enabled, int icon)
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    if (MachineAssets::loaded())
        if (const auto& image = MachineAssets::padMenuIcon (icon); image.isValid())
        {
            auto drawable = std::make_unique<juce::DrawableImage>();
            drawable->setImage (image);
            item.image = std::move (drawable);
        }
    return item;
}

juce::PopupMenu::Item makeSubmenuItem (const juce::String& title, juce::Colour colour, juce::PopupMenu submenu)
{
    juce::PopupMenu::Item item (title);
    // `handleResult` has no case for -1, so a result from the row itself, rather than from an
    // entry inside it, changes nothing.
    item.itemID = -1;
    item.isEnabled = true;
    item.colour = colour;
    item.subMenu = std::make_unique<juce::PopupMenu> (std::move (submenu));
    return item;
}
} // namespace

// Both references are kept for the menu's whole life, so the pad manager and the actions have to
// outlive it.
PadContextMenu::PadContextMenu (tulo::IPadManager& padManager, tulo::IPadContextActions& padActions)
    : pads (padManager), actions (padActions)
{
}

PadContextMenu::~PadContextMenu() = default;

void PadContextMenu::forEachService (const tulo::ServiceVisitor& visit) const
{
    const auto expectedService = [] (const char*)
    { return true; };
    TULO_PAD_CONTEXT_MENU_SERVICES (TULO_VISIT_SERVICE)
}

// These may be set or cleared at any time between openings. Without a history a channel change
// still applies but leaves no undo step; without an analysis controller the key and tempo row is
// left out; without an assign controller only `midiReachCheck` can bring up the velocity submenu.
void PadContextMenu::setEditHistory (tulo::EditHistory* h) { history = h; }
void PadContextMenu::setGroupResetContext (tulo::GroupResetContext context) { groupResetContext = std::move (context); }
void PadContextMenu::setAnalysisController (tulo::PadAnalysisController* controller) { analysisController = controller; }
void PadContextMenu::setMidiAssignController (tulo::MidiAssignController* controller) { assignController = controller; }

// An unset source counts as mode 0 and gives 32. `handleResult` asks again instead of remembering
// what the menu showed: if the mode changes while the menu is open, channel 20 (id 119) falls
// outside 100 to 107 and is ignored.
int PadContextMenu::channelCount() const { return sp1200ModeSource && sp1200ModeSource() != 0 ? 8 : 32; }

//==============================================================================
juce::PopupMenu PadContextMenu::buildMenu (int pad)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&looks->main);
    // The looks are reused by every opening, so a header height left by an earlier pad has to be
    // cleared before this one decides whether it needs a header.
    looks->main.headerHeight = 0;
    // A bad index or a pad without parameters gives an empty menu rather than an error.
    if (! tulo::validPad (pad))
        return menu;

    auto* parameters = pads.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return menu;
    const auto& live = parameters->getLiveSnapshot();
    const bool hasSound = tulo::effectiveSampleIdForPad (pads, pad).isNotEmpty();
    const auto* multi = pads.getBankMultiMode (pad / tulo::padsPerBank);
    const bool multiMode = multi != nullptr && multi->getActiveMode() != 0;
    const bool hasInstrument = tulo::padHasInstrument (pads, pad);

    // The row needs both a controller and a sound. Opening the menu is also what requests the
    // analysis of the pad. The row's id has no case in `handleResult`.
    if (analysisController != nullptr && hasSound)
    {
        looks->main.headerHeight = 32;
        menu.addCustomItem (keyBpmRow, std::make_unique<KeyBpmInfoItem> (pads, analysisController, pad), nullptr);
        analysisController->requestAnalysis (pad);
    }

    auto modeSubmenu = [this] (const ModeRow& row, int current)
    {
        juce::PopupMenu submenu;
        submenu.setLookAndFeel (&looks->submenu);
        // Counts positions, so the entry whose position equals the current value gets the tick; a
        // value outside the row ticks nothing.
        int value = 0;
        for (const auto& [id, label] : row.entries)
            submenu.addItem (id, label, true, value++ == current);
        return makeSubmenuItem (row.title, row.colour, std::move (submenu));
    };
    menu.addItem (modeSubmenu (audioModeRow, live.audioMode.get()));
    menu.addItem (modeSubmenu (triggerModeRow, live.triggerMode.get()));
    menu.addItem (modeSubmenu (pitchModeRow, live.pitchMode.get()));

    const auto count = channelCount();
    const auto channel = live.channelAssignment.get();
    // For display only, nothing is written back: an unassigned channel (0 or less) ticks 1, and
    // one above the range ticks the last, so channel 20 ticks 8 when eight are offered.
    const auto tickedChannel = channel <= 0 ? 1 : juce::jmin (channel, count);
    juce::PopupMenu channels;
    channels.setLookAndFeel (&looks->submenu);
    for (int c = 1; c <= count; ++c)
        channels.addItem (firstChannel + c - 1, juce::String (c), true, c == tickedChannel);
    menu.addItem (makeSubmenuItem ("Channel", channelRowColour, std::move (channels)));

    menu.addSeparator();
    menu.addItem (makeItem (mute, actions.isPadMuted (pad) ? "Un-mute" : "Mute", true, muteIcon));
    menu.addItem (makeItem (solo, actions.isPadSoloed (pad) ? "Un-solo" : "Solo", true, soloIcon));
    menu.addSeparator();

    // Covers the functions that rework the sound itself. "Edit Waveform..." has its own condition
    // below because it stays available in multi mode.
    const bool soundEditable = hasSound && ! multiMode && ! hasInstrument;
    menu.addItem (makeItem (loadSound, "Load Sound...", ! multiMode && ! hasInstrument, loadIcon));
    menu.addItem (makeItem (renamePad, "Rename Pad...", hasSound, renameIcon));
    menu.addItem (makeItem (assignMidi, "Assign MIDI...", true, editIcon));
    menu.addItem (makeItem (midiNote, "MIDI Note...", true, editIcon));
    // Both entries stand for one flag, so exactly one is ticked. A pad that MIDI does not reach
    // gets no submenu.
    if (hasSound && offersMidiVelocity (pad))
    {
        juce::PopupMenu velocity;
        velocity.setLookAndFeel (&looks->submenu);
        velocity.addItem (velocityEnabled, "Enabled", true, live.padMidiVelocityIn.get());
        velocity.addItem (velocityFullLevel, "Full-Level", true, ! live.padMidiVelocityIn.get());
        // Id 0 is what a popup reports when nothing was chosen, so this row serves only to open
        // its submenu.
        auto item = makeItem (0, "MIDI Velocity", true, editIcon);
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (velocity));
        menu.addItem (std::move (item));
    }
    menu.addItem (makeItem (resamplePad, "Resample Pad...", soundEditable, resampleIcon));
    menu.addItem (makeItem (normalizeSound, "Normalize Sound", soundEditable, normalizeIcon));
    menu.addItem (makeItem (reverseSound, "Reverse Sound", soundEditable, reverseIcon));
    menu.addItem (makeItem (editWaveform, "Edit Waveform...", hasSound && ! hasInstrument, editIcon));
    menu.addSeparator();

    // A pad with a sound does not list the load and open items. "Clear Instrument" stands outside
    // this block, so it is listed either way.
    if (! hasSound)
    {
        menu.addItem (makeItem (loadInstrument, "Load Instrument...", ! hasInstrument && ! multiMode, loadIcon));
        // Readiness is asked only when there is an instrument. One that is not ready keeps its
        // item disabled, with its status, if it has one, in brackets after the name.
        const bool ready = hasInstrument && actions.isInstrumentReady (pad);
        const auto status = hasInstrument && ! ready ? actions.instrumentStatusText (pad) : juce::String();
        const auto text = status.isNotEmpty() ? "Open Instrument (" + status + ")" : juce::String ("Open Instrument...");
        menu.addItem (makeItem (openInstrument, text, ready, editIcon));
    }
    menu.addItem (makeItem (clearInstrument, "Clear Instrument", hasInstrument, deleteIcon));
    menu.addSeparator();

    auto deleteItem = makeItem (deleteSound, "Delete Sound", hasSound && ! multiMode, deleteIcon);
    deleteItem.colour = deleteColour;
    menu.addItem (std::move (deleteItem));
    return menu;
}

//==============================================================================
int PadContextMenu::measureWidth (const juce::PopupMenu& menu)
{
    // Adds up what the popup will need, because the position has to be chosen before its window
    // exists. Only the top level is walked, so the submenus' entries do not count; a custom row
    // reports its own size.
    int widest = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        int width = 0, height = 0;
        if (item.customComponent != nullptr)
            item.customComponent->getIdealSize (width, height);
        else
            looks->main.getIdealPopupMenuItemSize (item.text, item.isSeparator, -1, width, height);
        widest = juce::jmax (widest, width);
    }
    return widest + 2 * looks->main.getPopupMenuBorderSize();
}

juce::PopupMenu::Options PadContextMenu::menuOptions (const juce::PopupMenu& menu, juce::Component* padComponent)
{
    auto options = juce::PopupMenu::Options();
    // Default options make the popup appear at the mouse.
    if (padComponent == nullptr)
        return options;

    const auto bounds = padComponent->getScreenBounds();
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (padComponent);
    // The measured width is in the component's own units while the bounds are screen units, hence
    // the scale. A pad at x 200, 80 wide, with a menu 180 wide at scale 1 gives 200 + 40 - 90 =
    // 150, so the menu is centred on 240. The area is set after the target component, which would
    // otherwise replace it with the pad's full bounds.
    const auto width = juce::roundToInt (static_cast<float> (measureWidth (menu)) * scale);
    // A target one pixel wide is what the look draws its pointer for.
    return options.withTargetComponent (padComponent)
        .withTargetScreenArea ({ bounds.getX() + bounds.getWidth() / 2 - width / 2, bounds.getY(), 1, bounds.getHeight() });
}

void PadContextMenu::open (int pad, juce::Component* padComponent)
{
    auto menu = buildMenu (pad);
    const auto options = menuOptions (menu, padComponent);
    menu.showMenuAsync (options,
                        [weak = juce::WeakReference<PadContextMenu> (this), pad, keepLooks = looks] (int result)
                        {
                            // The framework drops this callback only after the menu's window,
                            // so the looks it draws with outlive it.
                            juce::ignoreUnused (keepLooks);
                            // The menu object may be gone by the time a choice is made, and the
                            // choice is then dropped. The captured index names a pad across all
                            // banks, so a bank switch meanwhile does not redirect it.
                            if (auto* self = weak.get())
                                self->handleResult (result, pad);
                        });
}

//==============================================================================
void PadContextMenu::handleResult (int itemId, int pad)
{
    // The choice arrives after `open` has returned, so the pad is checked and its parameters are
    // fetched again instead of being carried over from `buildMenu`.
    if (! tulo::validPad (pad))
        return;
    auto* parameters = pads.getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return;

    const auto count = channelCount();
    // Only the first channel has an enumerator, so the range is tested ahead of the switch: id 107
    // becomes channel 8.
    if (itemId >= firstChannel && itemId < firstChannel + count)
    {
        assignChannel (pad, itemId - firstChannel + 1, sp1200ModeSource && sp1200ModeSource() != 0, count);
        return;
    }

    // Modes are written as the offset from their row's first id, so `pitchClean` (21) writes 1. A
    // dismissed menu reports 0 and ends in the default case.
    switch (itemId)
    {
        case stereo:
        case monoSum:
        case monoLeft:
        case monoRight: parameters->setAudioMode (itemId - stereo); break;
        case oneShot:
        case gate: parameters->setTriggerMode (itemId - oneShot); break;
        case pitchSp1200:
        case pitchClean: parameters->setPitchMode (itemId - pitchSp1200); break;
        case velocityEnabled: parameters->setPadMidiVelocityIn (true); break;
        case velocityFullLevel: parameters->setPadMidiVelocityIn (false); break;
        case mute: actions.toggleMute (pad); break;
        case solo: actions.toggleSolo (pad); break;
        case loadSound: actions.loadSound (pad); break;
        case resamplePad: actions.resamplePad (pad); break;
        case normalizeSound: actions.normalizeSound (pad); break;
        case reverseSound: actions.reverseSound (pad); break;
        case editWaveform: actions.editWaveform (pad); break;
        case deleteSound: actions.deleteSound (pad); break;
        case renamePad: actions.renamePad (pad); break;
        case assignMidi: actions.assignMidi (pad); break;
        case midiNote: actions.editMidiNote (pad); break;
        case loadInstrument: actions.loadInstrument (pad); break;
        case openInstrument: actions.openInstrument (pad); break;
        case clearInstrument: actions.clearInstrument (pad); break;
        default: break;
    }
}

void PadContextMenu::assignChannel (int pad, int channel, bool applyStrip, int count)
{
    auto* parameters = tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return;

    // The inner `jmax` keeps the upper limit from falling below the lower one when the count is 0.
    channel = juce::jlimit (1, juce::jmax (1, count), channel);
    const auto& live = parameters->getLiveSnapshot();
    // Channel and group are copied before the write, because `live` is a reference and the undo
    // step needs the old values.
    const auto oldChannel = live.channelAssignment.get();
    const auto oldGroup = live.mixGroup.get();

    // Written at once, so the pad routes anew even without a history.
    parameters->setChannelAssignment (channel);
    // Read after the write, so if the channel change moved the group as well, the undo step covers
    // both.
    const auto newGroup = live.mixGroup.get();
    if (history == nullptr || (channel == oldChannel && newGroup == oldGroup))
        return;

    // The context and the voicing flag go on before `perform`, since `release` gives up this
    // method's ownership of the command.
    auto command = std::make_unique<tulo::ChannelParamCommand> (&pads, pad, oldChannel, channel, oldGroup, newGroup);
    groupResetContext.applyTo (*command);
    command->setApplyChannelVoicing (applyStrip);
    history->perform (command.release(), pad, "Channel Assign");
}

// A reach check that says no does not settle it: a controller binding on the pad, under either of
// its two addresses, is enough.
bool PadContextMenu::offersMidiVelocity (int pad) const
{
    if (! tulo::validPad (pad))
        return false;
    if (midiReachCheck && midiReachCheck (pad))
        return true;
    if (assignController == nullptr)
        return false;

    const auto desk = tulo::assignTargets::padAssignTarget (assignController, pad % tulo::padsPerBank, pad);
    const auto named = tulo::ControlAddress::makeNamed (tulo::controlIds::padId (pad), "pad");
    // Comparing the addresses first avoids asking about the same one twice.
    return assignController->hasBindings (desk) || (desk != named && assignController->hasBindings (named));
}
