/*
 * Lays out the mixer desk and keeps its strips in step with the view model. A pool holds as many
 * strips as fit across, and refreshStrips, the central path, reads the channel list, settles the
 * scroll offset, computes the layout, sizes the pool and points each visible strip at a channel.
 * Strip and header callbacks go out through the services, any of which may be unset, and model
 * changes come back as listener calls that refresh again. The channel list, layout and scroll
 * offset are shared by drawing, scrolling and hit tests, so a change of offset has to be followed
 * by a refresh. Menus are asynchronous, and their handlers test the state again when a choice
 * arrives.
 */
#include "ui/mixer/MixerDeskComponent.h"

#include "effects/EffectCatalogue.h"
#include "effects/EffectType.h"
#include "state/Identifiers.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpModeHost.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tulo
{
namespace
{
    // Item ids are unique within one menu only: 100 is "all pads" in the bank menu and the first
    // chain position in the effects menu. Id 0 stays free because JUCE reports it for a dismissed
    // menu.
    constexpr int allPadsId = 100;
    constexpr int groupsId = 101;
    constexpr int openRackId = 1;
    constexpr int firstEffectId = 100;
    // Groups count from 1, so group 1 gets id 1001 and id 1000 itself stands for no group.
    constexpr int firstGroupId = 1000;
    constexpr juce::uint32 thumbColour = 0xff2796dd;

    bool sameTarget (const MixerStripRef& a, const MixerStripRef& b) noexcept { return a.kind == b.kind && a.index == b.index; }

    int lookOf (const MixerStripRef& ref) noexcept
    {
        // Any kind other than master or group falls through to the pad look.
        return ref.kind == MixerStripRef::master  ? MixerStripComponent::masterLook
               : ref.kind == MixerStripRef::group ? MixerStripComponent::groupLook
                                                  : MixerStripComponent::padLook;
    }

    /** The chain's effect slot at a position with a known type; invalid otherwise. */
    juce::ValueTree knownSlotAt (const juce::ValueTree& chain, int position)
    {
        // A position past the end gives an invalid tree, which has no type, so a chain that has
        // shrunk is answered like an unknown effect.
        const auto child = chain.getChild (position);
        if (! child.hasType (ids::effectSlot) || effectCatalogue::typeForKey (child.getProperty (ids::effectType).toString()) == EffectType::none)
            return {};
        return child;
    }

    juce::String slotName (const juce::ValueTree& slot)
    {
        const auto type = effectCatalogue::typeForKey (slot.getProperty (ids::effectType).toString());
        // A hosted plug-in shows its stored name. If the child tree or the name is missing the
        // text is empty, and the catalogue's name for the type is used instead.
        if (type == EffectType::hostedPlugin)
        {
            const auto name = slot.getChildWithName (ids::hostedPlugin).getProperty (ids::pluginName).toString();
            if (name.isNotEmpty())
                return name;
        }
        return effectCatalogue::brandedName (type);
    }

    MeterTap::Reading zeroReading() { return {}; }
} // namespace

//==============================================================================
MixerDeskComponent::DeskLayout MixerDeskComponent::computeLayout (float width, float height, int channelCount)
{
    // Goes back as it stands when there is no room below the header; refreshStrips then stops at
    // its test for a scale of zero or less.
    DeskLayout result;
    if (width <= 0.0f || height <= headerHeight)
        return result;

    constexpr auto narrowest = leftPanelWidth + masterWidth + stripWidth + rightPanelWidth; // 741
    constexpr auto fixedWidth = leftPanelWidth + masterWidth + rightPanelWidth; // 443
    // The height sets the scale first. If both panels, the master and one strip would then be too
    // wide, the width sets it instead and the desk is shorter than the space it has.
    auto s = (height - headerHeight) / designHeight;
    if (width < narrowest * s)
    {
        s = width / narrowest;
        result.widthLimited = true;
    }
    const auto n = juce::jmax (channelCount, 0);
    result.scale = s;
    // At scale 0.5 and width 1000 this is (1000 - 221.5) / 149 = 5.2, so five strips fit. When the
    // width set the scale the quotient is 1 but may round to just below it, hence the minimum of
    // one.
    result.stripsThatFit = juce::jmax (1, static_cast<int> (std::floor ((width - fixedWidth * s) / (stripWidth * s))));
    result.visibleStrips = juce::jmin (n, result.stripsThatFit);
    result.scrollNeeded = n > result.stripsThatFit;
    result.contentWidth = static_cast<float> (n) * stripWidth * s;

    const auto fit = static_cast<float> (result.stripsThatFit);
    // Centres the desk in the space left over, with the margin floored to a whole unit.
    const auto top = headerHeight + std::floor ((height - (designHeight * s + headerHeight)) * 0.5f);
    const auto left = std::floor ((width - (fit * stripWidth * s + fixedWidth * s)) * 0.5f);
    const auto panelHeight = designHeight * s;
    result.headerArea = { 0.0f, 0.0f, width, headerHeight };
    result.leftPanelArea = { left, top, leftPanelWidth * s, panelHeight };
    result.masterArea = { left + leftPanelWidth * s, top, masterWidth * s, panelHeight };
    result.stripsArea = { left + (leftPanelWidth + masterWidth) * s, top, fit * stripWidth * s, panelHeight };
    // The right panel closes up behind the last strip shown: with room for five strips 149 wide
    // and two channels, it starts 298 from the left of the strips area, not 745. With no channels
    // the full area stays open for the empty text.
    const auto shown = static_cast<float> (result.visibleStrips > 0 ? result.visibleStrips : result.stripsThatFit);
    result.rightPanelArea = { result.stripsArea.getX() + shown * stripWidth * s, top, rightPanelWidth * s, panelHeight };
    return result;
}

int MixerDeskComponent::targetKey (const MixerStripRef& ref) noexcept
{
    // Keys for the meter settings must not collide: the master is 0, groups are 1001 to 1032 and
    // pads 2000 to 2031. All invalid targets share -1.
    if (! isValidTarget (ref))
        return -1;
    return ref.kind == MixerStripRef::master ? 0 : ref.kind == MixerStripRef::group ? ref.index + 1000
                                                                                    : ref.index + 2000;
}

bool MixerDeskComponent::isValidTarget (const MixerStripRef& ref) noexcept
{
    // Groups run from 1 to 32 but pads from 0 to 31. The master's index is ignored, so its usual
    // -1 passes.
    switch (ref.kind)
    {
        case MixerStripRef::master: return true;
        case MixerStripRef::group: return ref.index >= 1 && ref.index <= 32;
        case MixerStripRef::pad: return ref.index >= 0 && ref.index < 32;
        default: return false;
    }
}

//==============================================================================
juce::PopupMenu MixerDeskComponent::buildBankMenu (int bankView, bool groupsListed)
{
    juce::PopupMenu menu;
    for (int bank = 0; bank < 4; ++bank)
        menu.addItem (bank + 1, "Bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)), true, bankView == bank);
    menu.addItem (allPadsId, "All (32 pads)", true, bankView == MixerViewModel::allPadsView);
    // The current view stays listed even when no group is in use, so the menu still has an item to
    // tick.
    if (groupsListed || bankView == MixerViewModel::groupsView)
        menu.addItem (groupsId, "Groups", true, bankView == MixerViewModel::groupsView);
    return menu;
}

juce::PopupMenu MixerDeskComponent::buildExportMenu (bool hasMixdown)
{
    juce::PopupMenu menu;
    // The third argument enables the item: without a mixdown service it is shown greyed out.
    menu.addItem (1, "Master Mixdown", hasMixdown);
    menu.addItem (2, "Stems");
    return menu;
}

juce::PopupMenu MixerDeskComponent::buildMeterMenu (int channelMode, bool preFader, bool clipped)
{
    juce::PopupMenu menu;
    // Ids 1 to 3 are the channel mode plus one, which handleMeterMenuResult undoes; 4 and 5 pick
    // the tap, and 6 clears the clip.
    menu.addItem (1, "Sum", true, channelMode == 0);
    menu.addItem (2, "Left", true, channelMode == 1);
    menu.addItem (3, "Right", true, channelMode == 2);
    menu.addSeparator();
    menu.addItem (4, "Post-fader", true, ! preFader);
    menu.addItem (5, "Pre-fader", true, preFader);
    menu.addSeparator();
    menu.addItem (6, "Clear Clip", clipped);
    return menu;
}

juce::PopupMenu MixerDeskComponent::buildGroupMenu (const MixerViewModel* model, int pad, int groupCount)
{
    juce::PopupMenu menu;
    // A null model gives an empty menu, which openGroupMenu recognises by its item count and does
    // not show.
    if (model == nullptr)
        return menu;
    const auto current = model->padGroup (pad);
    for (int group = 1; group <= groupCount; ++group)
    {
        juce::PopupMenu::Item item (model->groupLabel (group));
        item.itemID = firstGroupId + group;
        item.isTicked = group == current;
        item.colour = juce::Colour (model->groupColour (group));
        menu.addItem (std::move (item));
    }
    return menu;
}

juce::PopupMenu MixerDeskComponent::buildEffectsMenu (const juce::ValueTree& chain, std::map<int, EffectEntry>& entries)
{
    // The entries describe the menu built last, so ids from an earlier menu cannot be looked up by
    // mistake.
    entries.clear();
    juce::PopupMenu menu;
    for (int position = 0; position < chain.getNumChildren(); ++position)
        if (const auto slot = knownSlotAt (chain, position); slot.isValid())
        {
            // The id keeps the position in the chain, not in the menu. If the middle one of three
            // slots is unknown, the items get 100 and 102.
            const auto id = firstEffectId + position;
            menu.addItem (id, slotName (slot));
            // Type and instance id are noted with the position so that the handler can tell
            // whether the slot is still the one listed here.
            entries[id] = { position, static_cast<int> (effectCatalogue::typeForKey (slot.getProperty (ids::effectType).toString())),
                            static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0)) };
        }
    if (! entries.empty())
        menu.addSeparator();
    menu.addItem (openRackId, "Open Effects Rack");
    return menu;
}

juce::String MixerDeskComponent::chainSummary (const juce::ValueTree& chain)
{
    juce::StringArray names;
    // Slots of unknown type are left out, as in the effects menu, so the text and the menu name
    // the same effects. An invalid chain has no children and gives an empty string.
    for (int position = 0; position < chain.getNumChildren(); ++position)
        if (const auto slot = knownSlotAt (chain, position); slot.isValid())
            names.add (slotName (slot));
    return names.joinIntoString (" > ");
}

//==============================================================================
MixerDeskComponent::MixerDeskComponent()
{
    // Without this the desk would not be given the focus that keyPressed depends on.
    setWantsKeyboardFocus (true);
    menuLookAndFeel = std::make_unique<PadMenuLookAndFeel> (false);
    // The container ignores clicks itself but lets its strips have theirs, so a click beside a
    // strip reaches the desk.
    stripContainer.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (stripContainer);

    masterStrip = std::make_unique<MixerStripComponent>();
    // The callbacks read the strip's target when they fire, so the strip can be wired before it
    // has one. The master strip is made once and is not part of the pool.
    wireStrip (*masterStrip);
    masterStrip->setTarget (MixerStripComponent::masterLook, { MixerStripRef::master, -1 });
    addAndMakeVisible (*masterStrip);

    header = std::make_unique<MixerHeaderComponent>();
    header->onCloseClicked = [this]
    { close(); };
    header->onBankClicked = [this]
    { openBankMenu(); };
    // The service is looked up at the click, not here, so setServices can supply or replace it
    // later.
    header->onMixStep = [this] (int delta)
    {
        if (services.stepMix)
            services.stepMix (delta);
    };
    header->onMixNameClicked = [this]
    {
        if (services.renameMix)
            services.renameMix();
    };
    header->onLoadClicked = [this]
    {
        if (services.loadMix)
            services.loadMix();
    };
    header->onAbClicked = [this]
    {
        if (services.compareMix)
            services.compareMix();
    };
    header->onSaveClicked = [this]
    {
        if (services.defineMix)
            services.defineMix();
    };
    header->onExportClicked = [this]
    { openExportMenu(); };
    addAndMakeVisible (*header);
    // Started last, because the callback uses the header and the master strip.
    startTimer (timerMs);
}

MixerDeskComponent::~MixerDeskComponent()
{
    // Whatever could still call back into the desk is cut off first: the timer, open menus, the
    // two listener lists and the meters, whose callbacks capture this desk.
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    if (assignController != nullptr)
        assignController->removeListener (this);
    releaseMeter (*masterStrip);
    for (auto& strip : pool)
        releaseMeter (*strip);
}

void MixerDeskComponent::releaseMeter (MixerStripComponent& strip)
{
    auto& meter = strip.getMeter();
    // All three callbacks reach into the desk, and isOnScreen into the strip as well. They are
    // cleared before a strip is destroyed, both here at shutdown and when the pool shrinks.
    meter.setLevelSource ({});
    meter.onClipCleared = {};
    meter.isOnScreen = {};
}

void MixerDeskComponent::setServices (Services newServices)
{
    services = std::move (newServices);
    // The theme button works only if the choice can be handed on. The new theme is applied first,
    // because the service is given the flag that applyDarkMode has just set, and the refresh then
    // replaces the pictures it dropped.
    if (services.setDarkMode)
        header->onThemeClicked = [this]
        {
            applyDarkMode (! darkMode);
            services.setDarkMode (darkMode);
            refreshStrips();
        };
    else
        header->onThemeClicked = {};
    // Takes over the stored theme without reporting it back through setDarkMode. With no service
    // to ask, the desk is light.
    applyDarkMode (services.isDarkMode ? services.isDarkMode() : false);
    refreshStrips();
}

void MixerDeskComponent::setViewModel (MixerViewModel* model)
{
    // Setting the same model again must not add the desk as a listener twice.
    if (model == viewModel)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    refreshStrips();
}

void MixerDeskComponent::setMidiAssignController (MidiAssignController* controller)
{
    // Old and new pointers are compared so that passing the same controller again neither removes
    // nor adds the listener; the strips are still given it again below.
    if (assignController != nullptr && assignController != controller)
        assignController->removeListener (this);
    if (controller != nullptr && controller != assignController)
        controller->addListener (this);
    assignController = controller;
    // The button and the desk keep the bare pointer, so null has to be set here before the
    // controller is destroyed.
    if (controller != nullptr)
        header->onMidiLearnClicked = [controller]
        { controller->setAssignMode (! controller->isAssignMode()); };
    else
        header->onMidiLearnClicked = {};
    midiAssignStateChanged();
    masterStrip->setMidiAssignController (controller);
    for (auto& strip : pool)
        strip->setMidiAssignController (controller);
}

void MixerDeskComponent::setHelpModeViewModel (help::HelpModeViewModel* model)
{
    auto& button = header->getHelpToggle();
    button.setHelpModeViewModel (model);
    // Shows the mode without a notification, so that setting the picture of the button does not
    // act like a click on it.
    button.setToggleState (model != nullptr && model->isEnabled(), juce::dontSendNotification);
    button.repaint();
}

//==============================================================================
void MixerDeskComponent::wireStrip (MixerStripComponent& strip)
{
    // Pooled strips are pointed at other channels as the desk scrolls, so the target is asked for
    // at each call; a captured copy would go on editing the old channel.
    const auto target = [&strip]
    { return strip.getTarget(); };
    strip.onKnobGestureStart = [this, target] (StripField field, float value)
    {
        const auto ref = target();
        if (! isValidTarget (ref))
            return;
        // Remembers the control touched last, which the up and down keys then move. This happens
        // whether or not a gesture service is set.
        keyboardFocus = { true, ref, field };
        if (services.beginStripGesture)
            services.beginStripGesture (ref, field, value);
    };
    strip.onKnobValue = [this, target] (StripField field, float value)
    {
        if (const auto ref = target(); isValidTarget (ref) && services.setStripParamLive)
            services.setStripParamLive (ref, field, value);
    };
    strip.onKnobGestureEnd = [this, target] (StripField field, float value)
    {
        if (const auto ref = target(); isValidTarget (ref) && services.endStripGesture)
            services.endStripGesture (ref, field, value);
        // mixerChanged leaves the desk alone while a strip is in use, so changes from that time
        // are caught up here. The refresh is posted so that it runs after the strip's own callback
        // has returned.
        postRefresh();
    };
    strip.onFaderGestureStart = [this, target] (float value)
    {
        const auto ref = target();
        if (! isValidTarget (ref))
            return;
        keyboardFocus = { true, ref, StripField::fader };
        if (services.beginStripGesture)
            services.beginStripGesture (ref, StripField::fader, value);
    };
    strip.onFaderValue = [this, target] (float value)
    {
        if (const auto ref = target(); isValidTarget (ref) && services.setStripParamLive)
            services.setStripParamLive (ref, StripField::fader, value);
    };
    strip.onFaderGestureEnd = [this, target] (float value)
    {
        if (const auto ref = target(); isValidTarget (ref) && services.endStripGesture)
            services.endStripGesture (ref, StripField::fader, value);
        postRefresh();
    };
    strip.onCommitPendingEdits = [this]
    {
        if (services.commitPendingStripEdits)
            services.commitPendingStripEdits();
    };
    strip.onFxClicked = [this, target] (juce::Rectangle<int> area)
    { openEffectsMenu (target(), area); };
    strip.onMeterClicked = [this, &strip] (juce::Rectangle<int> area)
    { openMeterMenu (strip, area); };
    strip.onRunStopClicked = [this]
    {
        if (services.toggleRunStop)
            services.toggleRunStop();
        // Shows the new transport state at once, without waiting for the next timer tick.
        updateStrip (*masterStrip);
    };
    strip.onGroupStep = [this, target] (int delta)
    {
        const auto ref = target();
        // Asks the model whether the pad is still on the desk, since the strip may be showing a
        // channel that has gone since the last refresh.
        if (ref.kind != MixerStripRef::pad || ! isListed (ref) || ! services.stepPadGroup)
            return;
        // A new group may move the pad within the list. The anchor keeps its strip in the same
        // column, so repeated clicks hit the same pad.
        withPositionAnchor (ref.index, [this, ref, delta]
                            { services.stepPadGroup (ref.index, delta); });
    };
    strip.onGroupMenu = [this, target] (juce::Rectangle<int> area)
    {
        if (const auto ref = target(); ref.kind == MixerStripRef::pad && isListed (ref))
            openGroupMenu (ref.index, area);
    };
    // Shared guard for rename, mute and solo: the master is excluded, the channel must still be
    // listed, and an unset service is skipped. The service is passed in at the click, so a later
    // setServices takes effect.
    const auto listedChannel = [this, target] (const std::function<void (const MixerStripRef&)>& action)
    {
        const auto ref = target();
        if (ref.kind != MixerStripRef::master && isListed (ref) && action)
            action (ref);
    };
    strip.onRenameClicked = [this, listedChannel]
    { listedChannel (services.renameStrip); };
    strip.onMuteClicked = [this, listedChannel]
    { listedChannel (services.toggleStripMute); };
    strip.onSoloClicked = [this, listedChannel]
    { listedChannel (services.toggleStripSolo); };

    // The desk also hears mouse events on the strip, so a drag that starts on its bare surface
    // scrolls. With false, events of components nested in the strip are not included.
    strip.addMouseListener (this, false);
    strip.setMidiAssignController (assignController);
}

bool MixerDeskComponent::isListed (const MixerStripRef& target) const
{
    if (! isValidTarget (target))
        return false;
    // The master counts as listed even without a model; channels do not.
    if (target.kind == MixerStripRef::master)
        return true;
    if (viewModel == nullptr)
        return false;
    // Asks the model, not stripList, which can lag behind while a gesture holds refreshes back.
    const auto refs = viewModel->stripTargets().refs;
    return std::any_of (refs.begin(), refs.end(), [&target] (const auto& ref)
                        { return sameTarget (ref, target); });
}

int MixerDeskComponent::stripIndexOf (const MixerStripRef& target) const
{
    // Entry 0 of the list is the master, so the search starts at 1 and the result is the channel
    // position that scrollOffset counts in: entry 1 gives 0.
    for (std::size_t i = 1; i < stripList.size(); ++i)
        if (sameTarget (stripList[i], target))
            return static_cast<int> (i) - 1;
    return -1;
}

void MixerDeskComponent::postRefresh()
{
    // The desk may be destroyed before the message is delivered; the weak reference then reads
    // null and nothing happens.
    juce::MessageManager::callAsync ([desk = juce::WeakReference<MixerDeskComponent> (this)]
                                     {
                                         if (desk != nullptr)
                                             desk->refreshStrips(); });
}

void MixerDeskComponent::withPositionAnchor (int pad, const std::function<void()>& change)
{
    const auto previous = anchor;
    const MixerStripRef ref { MixerStripRef::pad, pad };
    // The anchor stores the column on screen. A pad at position 9 with offset 6 is in column 3; if
    // the change moves it to position 12, the refresh scrolls to 9. It applies only to refreshes
    // that run inside change().
    anchor = { ref, true, stripIndexOf (ref) - scrollOffset };
    change();
    // Restores the outer anchor instead of clearing it, so nested calls work.
    anchor = previous;
}

//==============================================================================
void MixerDeskComponent::refreshStrips()
{
    const auto bank = viewModel != nullptr ? viewModel->getBankView() : -1;
    const auto previousCount = juce::jmax (0, static_cast<int> (stripList.size()) - 1);
    // Notes the channel at the left edge before the list is replaced, so that channels added or
    // removed before it do not shift the view. A change of bank starts from the left instead.
    std::optional<MixerStripRef> firstShown;
    if (bank == lastBankView)
    {
        if (scrollOffset >= 0 && scrollOffset < previousCount)
            firstShown = stripList[static_cast<std::size_t> (scrollOffset + 1)];
    }
    else
        scrollOffset = 0;
    lastBankView = bank;

    if (viewModel != nullptr)
    {
        auto list = viewModel->stripTargets();
        stripList = std::move (list.refs);
        anySoloed = list.anySoloed;
        hiddenChannelCount = list.hiddenChannelCount;
    }
    else
    {
        stripList.clear();
        anySoloed = false;
        hiddenChannelCount = 0;
    }
    const auto n = juce::jmax (0, static_cast<int> (stripList.size()) - 1);

    // The anchor takes precedence over the channel at the left edge. If that channel moved from
    // position 4 to 5, the offset follows to 5. If neither is in the new list, the old offset
    // stays and is clamped below.
    if (anchor.set && stripIndexOf (anchor.target) >= 0)
        scrollOffset = juce::jmax (0, stripIndexOf (anchor.target) - anchor.position);
    else if (firstShown.has_value() && stripIndexOf (*firstShown) >= 0)
        scrollOffset = stripIndexOf (*firstShown);

    layout = computeLayout (static_cast<float> (getWidth()), static_cast<float> (getHeight()), n);
    // Too small to show anything: the header is hidden and the strips stay as they were until a
    // refresh with more room.
    if (layout.scale <= 0.0f)
    {
        header->setVisible (false);
        return;
    }

    const auto fit = static_cast<std::size_t> (layout.stripsThatFit);
    // The pool follows the strips that fit, not the channels. It shrinks from the back, so the
    // remaining strips keep their index and with it their desk slot.
    while (pool.size() > fit)
    {
        releaseMeter (*pool.back());
        pool.pop_back();
    }
    while (pool.size() < fit)
    {
        auto strip = std::make_unique<MixerStripComponent>();
        // The slot equals the index the strip is about to get in the pool and is set once. It
        // names the place on the desk, not the channel.
        strip->setDeskSlot (static_cast<int> (pool.size()));
        wireStrip (*strip);
        // Added hidden; the loop below shows it once it has a channel.
        stripContainer.addChildComponent (*strip);
        pool.push_back (std::move (strip));
    }

    // Needs the new scale, and has to come before the strips are handed their pictures.
    rescaleBackgrounds();
    // With 20 channels and room for five, the last valid offset is 15. This has to follow the
    // layout, which says how many fit.
    scrollOffset = juce::jlimit (0, juce::jmax (0, n - layout.stripsThatFit), scrollOffset);
    stripContainer.setBounds (layout.stripsArea.toNearestInt());

    header->setBounds (layout.headerArea.toNearestInt());
    header->setBankLabel (bank == MixerViewModel::allPadsView  ? juce::String ("All")
                          : bank == MixerViewModel::groupsView ? juce::String ("Groups")
                                                               : juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)));
    refreshHeader();
    header->setVisible (true);
    header->toFront (false);

    masterStrip->setBackgroundImage (masterBackground);
    masterStrip->setBounds (layout.masterArea.toNearestInt());
    pointStrip (*masterStrip, { MixerStripRef::master, -1 });
    masterStrip->setVisible (true);

    const auto s = layout.scale;
    const auto stripHeight = juce::roundToInt (layout.stripsArea.getHeight());
    for (std::size_t i = 0; i < pool.size(); ++i)
    {
        auto& strip = *pool[i];
        // Strip i shows the channel i places after the offset; the list entry is one further
        // because of the master.
        const auto position = scrollOffset + static_cast<int> (i);
        if (static_cast<int> (i) < layout.visibleStrips && position < n)
        {
            const auto& target = stripList[static_cast<std::size_t> (position + 1)];
            strip.setBackgroundImage (target.kind == MixerStripRef::group ? groupBackground : padBackground);
            strip.setDarkMode (darkMode);
            // Rounds both edges instead of the width, so neighbours share an edge. At a width of
            // 99.83 the edges are 0, 100, 200 and 299: strips of 100, 100 and 99 with no gap or
            // overlap.
            const auto x0 = juce::roundToInt (static_cast<float> (i) * stripWidth * s);
            const auto x1 = juce::roundToInt (static_cast<float> (i + 1) * stripWidth * s);
            strip.setBounds (x0, 0, x1 - x0, stripHeight);
            pointStrip (strip, target);
            strip.setVisible (true);
        }
        else
            strip.setVisible (false);
    }
    repaint();
}

void MixerDeskComponent::pointStrip (MixerStripComponent& strip, const MixerStripRef& target)
{
    const auto look = lookOf (target);
    // Compared before setTarget overwrites the old target.
    const auto changed = ! sameTarget (strip.getTarget(), target) || strip.getLook() != look;
    strip.setTarget (look, target);

    auto& meter = strip.getMeter();
    // Meter settings belong to the channel, not to the strip, so they come back when the channel
    // scrolls into view on another strip.
    const auto mode = meterChannelMode (target);
    if (mode != meter.getChannelMode())
        meter.setChannelMode (mode);
    const auto pre = isMeterPreFader (target);

    const auto isMaster = &strip == masterStrip.get();
    // A pooled strip counts as on screen when it lies wholly inside the container, with one unit
    // allowed for the rounding of edges. The master sits outside the container and skips that
    // test.
    meter.isOnScreen = [this, &strip, isMaster]
    {
        if (! isShowing() || ! strip.isVisible())
            return false;
        if (isMaster)
            return true;
        const auto b = strip.getBounds();
        return b.getWidth() > 0 && b.getHeight() > 0 && b.getX() >= -1 && b.getY() >= -1
               && b.getRight() <= stripContainer.getWidth() + 1 && b.getBottom() <= stripContainer.getHeight() + 1;
    };
    meter.onClipCleared = [this, target, pre]
    {
        if (services.clearMeterClip)
            services.clearMeterClip (target, pre);
    };
    // A refresh that leaves the channel as it was keeps the running level source; a strip with
    // another channel must stop reading the old one.
    if (changed || ! meter.hasLevelSource())
        meter.setLevelSource (levelSourceFor (target, pre));
    updateStrip (strip);
}

std::function<MeterTap::Reading()> MixerDeskComponent::levelSourceFor (const MixerStripRef& target, bool pre)
{
    // The service is looked up at each reading, so replacing the services needs no new source.
    // Without one the meter reads zero.
    return [this, target, pre]
    { return services.readMeter ? services.readMeter (target, pre) : zeroReading(); };
}

void MixerDeskComponent::updateStrip (MixerStripComponent& strip)
{
    // With no model there is nothing to read, and the strip keeps its last state.
    if (viewModel == nullptr)
        return;
    const auto ref = strip.getTarget();
    const auto i = ref.index;
    const auto values = viewModel->stripValues (ref);

    MixerStripComponent::StripState state;
    state.gainDb = values.get (StripField::gain);
    state.eqHiDb = values.get (StripField::eqHi);
    state.eqHiMidDb = values.get (StripField::eqHiMid);
    state.eqLoMidDb = values.get (StripField::eqLoMid);
    state.eqLowDb = values.get (StripField::eqLow);
    state.comp = values.get (StripField::comp);
    state.faderField = values.get (StripField::fader);
    // Groups and the master have no pad volume and use 1.
    state.padGain = ref.kind == MixerStripRef::pad ? viewModel->padVolume (i) : 1.0f;
    state.faderGain = state.faderField;
    // The master is not dimmed by a solo. anySoloed comes from the last refresh, so the strips of
    // one refresh agree with each other.
    state.dimmed = ref.kind != MixerStripRef::master && viewModel->isStripSilenced (ref, anySoloed);
    state.muted = viewModel->isStripMuted (ref);
    state.soloed = viewModel->isStripSoloed (ref);
    // A group strip carries its own colour, a pad that of its group and only when
    // isPadInSharedGroup says so; otherwise the state's default colour stands.
    if (ref.kind == MixerStripRef::group)
        state.groupColour = juce::Colour (viewModel->groupColour (i));
    else if (ref.kind == MixerStripRef::pad && viewModel->isPadInSharedGroup (i))
        state.groupColour = juce::Colour (viewModel->groupColour (viewModel->padGroup (i)));
    state.running = services.isTransportRunning ? services.isTransportRunning() : false;
    state.numberText = MixerViewModel::stripNumberText (ref);
    state.nameText = viewModel->stripName (ref);
    state.chainText = effectChainSummary (ref);
    if (ref.kind == MixerStripRef::pad)
        state.groupText = viewModel->groupLabel (viewModel->padGroup (i));
    strip.setState (state);
}

juce::String MixerDeskComponent::effectChainSummary (const MixerStripRef& target) const
{
    if (! services.effectChainFor || ! isValidTarget (target))
        return {};
    return chainSummary (services.effectChainFor (MixerViewModel::chainTargetOf (target), MixerViewModel::chainIndexOf (target)));
}

MixerStripComponent* MixerDeskComponent::getPoolStrip (int index) const noexcept
{
    return index >= 0 && index < static_cast<int> (pool.size()) ? pool[static_cast<std::size_t> (index)].get() : nullptr;
}

MixerStripComponent* MixerDeskComponent::findStrip (const MixerStripRef& target) const
{
    if (sameTarget (masterStrip->getTarget(), target))
        return masterStrip.get();
    // Hidden strips in the pool still hold their last target, so they are skipped; a channel
    // scrolled out of view gives null.
    for (const auto& strip : pool)
        if (strip->isVisible() && sameTarget (strip->getTarget(), target))
            return strip.get();
    return nullptr;
}

int MixerDeskComponent::meterChannelMode (const MixerStripRef& target) const
{
    const auto found = meterChannelModes.find (targetKey (target));
    // A channel without an entry shows the sum, mode 0.
    return found != meterChannelModes.end() ? found->second : 0;
}

bool MixerDeskComponent::isMeterPreFader (const MixerStripRef& target) const
{
    const auto found = meterPreFader.find (targetKey (target));
    // A channel without an entry is metered post-fader.
    return found != meterPreFader.end() && found->second;
}

void MixerDeskComponent::close()
{
    // Menus go first so that no late choice arrives, then pending edits are committed. The desk is
    // hidden, not destroyed, and drags are forgotten so that none carries on when it is shown
    // again.
    juce::PopupMenu::dismissAllActiveMenus();
    if (services.commitPendingStripEdits)
        services.commitPendingStripEdits();
    dragStates.clear();
    setVisible (false);
}

void MixerDeskComponent::setDarkMode (bool dark)
{
    // An unchanged theme is not sent to the service again.
    if (dark == darkMode)
        return;
    applyDarkMode (dark);
    if (services.setDarkMode)
        services.setDarkMode (dark);
    refreshStrips();
}

void MixerDeskComponent::applyDarkMode (bool dark)
{
    // rescaleBackgrounds compares sizes only, so a picture of the other theme with the same size
    // would be kept if it were not dropped here.
    if (dark != darkMode)
    {
        padBackground = {};
        groupBackground = {};
        masterBackground = {};
    }
    darkMode = dark;
    header->setDarkMode (dark);
    header->repaint();
    masterStrip->setDarkMode (dark);
    for (auto& strip : pool)
        strip->setDarkMode (dark);
}

void MixerDeskComponent::rescaleBackgrounds()
{
    const auto s = layout.scale;
    // With a scale of zero there is no size to scale to, and without assets no source.
    if (! MachineAssets::loaded() || s <= 0.0f)
        return;
    // A desk its parent keeps hidden is laid out with the machine's window: its strip pictures
    // (decoded, several megabytes) wait until it is shown.
    backgroundsWaiting = getParentComponent() != nullptr && ! isVisible();
    if (backgroundsWaiting)
        return;
    const auto display = ui::effectiveScaleFor (*this);
    backgroundScale = display;
    const auto scaled = [display] (juce::Image& target, const juce::Image& source, float w, float h)
    {
        // Pictures are made in display pixels: a strip 149 wide on a display scaled by 2 gets one
        // of 298 pixels.
        const auto pw = juce::roundToInt (w * display);
        const auto ph = juce::roundToInt (h * display);
        if (pw <= 0 || ph <= 0 || ! source.isValid())
            return;
        // High-quality rescaling is slow and refreshes are frequent, so a picture that already has
        // the right size is kept.
        if (target.isValid() && target.getWidth() == pw && target.getHeight() == ph)
            return;
        target = source.rescaled (pw, ph, juce::Graphics::highResamplingQuality);
    };
    scaled (padBackground, MachineAssets::mixerStrip (darkMode), stripWidth * s, designHeight * s);
    scaled (groupBackground, MachineAssets::mixerStripGroup (darkMode), stripWidth * s, designHeight * s);
    scaled (masterBackground, MachineAssets::mixerMasterStrip (darkMode), masterWidth * s, designHeight * s);
}

void MixerDeskComponent::refreshHeader()
{
    header->setAbState (services.currentMixInfo ? services.currentMixInfo() : MixerHeaderComponent::AbState {});
    header->repaint();
}

//==============================================================================
void MixerDeskComponent::setMeterPreFader (const MixerStripRef& target, bool pre)
{
    // Stored even if the channel is not on screen; pointStrip reads it when a strip is given that
    // channel. A visible strip has to be switched here, because pointStrip keeps the source of an
    // unchanged channel.
    meterPreFader[targetKey (target)] = pre;
    if (auto* strip = findStrip (target))
    {
        strip->getMeter().setLevelSource (levelSourceFor (target, pre));
        // The clip callback holds its own copy of the tap, so it is replaced together with the
        // source; otherwise it would clear the clip of the tap just left.
        strip->getMeter().onClipCleared = [this, target, pre]
        {
            if (services.clearMeterClip)
                services.clearMeterClip (target, pre);
        };
    }
}

void MixerDeskComponent::setScrollOffset (int offset)
{
    const auto n = juce::jmax (0, static_cast<int> (stripList.size()) - 1);
    const auto clamped = juce::jlimit (0, juce::jmax (0, n - layout.stripsThatFit), offset);
    if (clamped == scrollOffset)
        return;
    // Set before the refresh, which reads it to find the channel to keep at the left edge.
    scrollOffset = clamped;
    refreshStrips();
}

juce::Rectangle<float> MixerDeskComponent::scrollTrackBounds() const
{
    const auto& area = layout.stripsArea;
    // An empty rectangle means there is no scroll bar; painting, hit tests and help rely on that.
    if (! layout.scrollNeeded || area.isEmpty())
        return {};
    const auto e = designHeight * layout.scale;
    const auto thickness = juce::jmax (3.0f, e * 0.0115f);
    // The inset is one percent of the width, at most 12: an area 745 wide gives 7.45 on each side.
    const auto inset = juce::jmin (12.0f, area.getWidth() * 0.01f);
    return { area.getX() + inset, area.getBottom() - e * 0.012f - thickness, juce::jmax (1.0f, area.getWidth() - 2.0f * inset), thickness };
}

juce::Rectangle<float> MixerDeskComponent::scrollThumbBounds() const
{
    const auto track = scrollTrackBounds();
    if (track.isEmpty())
        return {};
    const auto d = static_cast<float> (juce::jmax (1, static_cast<int> (stripList.size()) - 1));
    const auto fit = layout.stripsThatFit;
    const auto v = fit <= 0 ? 1.0f : juce::jmin (d, static_cast<float> (fit));
    // The thumb covers the share of channels in view: five of 20 give a quarter of the track. It
    // is kept at least three times as wide as the track is high, so it can still be grabbed with
    // many channels.
    const auto width = juce::jmax (v * track.getWidth() / d, 3.0f * track.getHeight());
    // The share of the scroll range passed: offset 6 out of 20 - 5 = 15 puts the thumb at 0.4 of
    // its free travel. The lower limit avoids a division by zero.
    const auto p = juce::jlimit (0.0f, 1.0f, static_cast<float> (scrollOffset) / juce::jmax (1.0f, d - v));
    return { track.getX() + (track.getWidth() - width) * p, track.getY(), width, track.getHeight() };
}

void MixerDeskComponent::scrollToTrackPosition (float x)
{
    const auto track = scrollTrackBounds();
    const auto thumb = scrollThumbBounds();
    if (track.isEmpty())
        return;
    const auto n = juce::jmax (0, static_cast<int> (stripList.size()) - 1);
    // Puts the middle of the thumb under the pointer. With a track of 700 and a thumb of 175, a
    // click at 350 gives (350 - 87.5) / 525 = 0.5, and a range of 15 leads to offset 8.
    const auto b = (x - track.getX() - thumb.getWidth() * 0.5f) / juce::jmax (track.getWidth() - thumb.getWidth(), 1.0f);
    const auto range = juce::jmax (0, n - layout.stripsThatFit);
    const auto offset = juce::jlimit (0, range, juce::roundToInt (static_cast<float> (range) * juce::jlimit (0.0f, 1.0f, b)));
    if (offset != scrollOffset)
    {
        scrollOffset = offset;
        refreshStrips();
    }
}

//==============================================================================
void MixerDeskComponent::showMenu (juce::PopupMenu menu, juce::Rectangle<int> screenArea, std::function<void (int)> handler)
{
    menu.setLookAndFeel (menuLookAndFeel.get());
    // Returns at once and calls the handler later, provided the desk still exists. A dismissed
    // menu delivers 0, which none of the handlers acts on.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                        [desk = juce::WeakReference<MixerDeskComponent> (this), handler = std::move (handler)] (int result)
                        {
                            if (desk != nullptr && handler)
                                handler (result);
                        });
}

void MixerDeskComponent::openBankMenu()
{
    if (viewModel == nullptr)
        return;
    const auto area = header->itemBounds (MixerHeaderComponent::bank);
    showMenu (buildBankMenu (viewModel->getBankView(), viewModel->anyGroupInUse()), header->localAreaToGlobal (area), [this] (int result)
              { handleBankMenuResult (result); });
}

void MixerDeskComponent::handleBankMenuResult (int result)
{
    // The model may have been unset while the menu was open.
    if (viewModel == nullptr)
        return;
    if (result == allPadsId)
        viewModel->setBankView (MixerViewModel::allPadsView);
    else if (result == groupsId)
        viewModel->setBankView (MixerViewModel::groupsView);
    else if (result >= 1 && result <= 4)
        viewModel->setBankView (result - 1);
}

void MixerDeskComponent::openExportMenu()
{
    // Without a stems service the mixdown is the one choice left, so it starts directly with no
    // menu.
    if (! services.exportStems)
    {
        if (services.exportMixdown)
            services.exportMixdown();
        return;
    }
    const auto area = header->localAreaToGlobal (header->itemBounds (MixerHeaderComponent::exportItem));
    showMenu (buildExportMenu (static_cast<bool> (services.exportMixdown)), area, [this] (int result)
              { handleExportMenuResult (result); });
}

void MixerDeskComponent::handleExportMenuResult (int result)
{
    if (result == 1 && services.exportMixdown)
        services.exportMixdown();
    else if (result == 2 && services.exportStems)
        services.exportStems();
}

void MixerDeskComponent::openMeterMenu (MixerStripComponent& strip, juce::Rectangle<int> screenArea)
{
    const auto target = strip.getTarget();
    if (! isListed (target))
        return;
    auto& meter = strip.getMeter();
    // A click on a clipped meter clears the clip and opens no menu; the next click opens it,
    // unless the meter has clipped again.
    if (meter.isClipped())
    {
        meter.clearClip();
        return;
    }
    showMenu (buildMeterMenu (meter.getChannelMode(), isMeterPreFader (target), meter.isClipped()), screenArea, [this, target] (int result)
              { handleMeterMenuResult (target, result); });
}

void MixerDeskComponent::handleMeterMenuResult (const MixerStripRef& target, int result)
{
    // Null if the channel has scrolled away while the menu was open. The choice of mode or tap is
    // then stored and takes effect when the channel is shown again.
    auto* strip = findStrip (target);
    if (result >= 1 && result <= 3)
    {
        meterChannelModes[targetKey (target)] = result - 1;
        if (strip != nullptr)
            strip->getMeter().setChannelMode (result - 1);
    }
    else if (result == 4 || result == 5)
        setMeterPreFader (target, result == 5);
    else if (result == 6 && strip != nullptr)
        strip->getMeter().clearClip();
}

void MixerDeskComponent::openGroupMenu (int pad, juce::Rectangle<int> screenArea)
{
    // A mode other than 0 offers eight groups instead of 32. The handler works the limit out
    // again, so a mode changed while the menu was open is respected.
    const auto count = services.sp1200Mode && services.sp1200Mode() != 0 ? 8 : 32;
    auto menu = buildGroupMenu (viewModel, pad, count);
    if (menu.getNumItems() == 0)
        return;
    showMenu (std::move (menu), screenArea, [this, pad] (int result)
              { handleGroupMenuResult (pad, result); });
}

void MixerDeskComponent::handleGroupMenuResult (int pad, int result)
{
    const auto count = services.sp1200Mode && services.sp1200Mode() != 0 ? 8 : 32;
    // Id 1003 means group 3. This rejects a dismissed menu, groups above the current limit and
    // pads outside 0 to 31.
    if (result <= firstGroupId || result > firstGroupId + count || ! services.setPadGroup || pad < 0 || pad >= 32)
        return;
    withPositionAnchor (pad, [this, pad, result]
                        { services.setPadGroup (pad, result - firstGroupId); });
}

void MixerDeskComponent::openEffectsMenu (const MixerStripRef& target, juce::Rectangle<int> screenArea)
{
    if (! isListed (target))
        return;
    // Without the service the chain is an invalid tree, and the menu holds just the item for the
    // rack.
    const auto chain = services.effectChainFor ? services.effectChainFor (MixerViewModel::chainTargetOf (target), MixerViewModel::chainIndexOf (target))
                                               : juce::ValueTree();
    // Building the menu also fills effectsMenuEntries, which the handler needs to translate the
    // id.
    showMenu (buildEffectsMenu (chain, effectsMenuEntries), screenArea, [this, target] (int result)
              { handleEffectsMenuResult (target, result); });
}

void MixerDeskComponent::handleEffectsMenuResult (const MixerStripRef& target, int result)
{
    if (! isValidTarget (target))
        return;
    const auto chainTarget = MixerViewModel::chainTargetOf (target);
    const auto index = MixerViewModel::chainIndexOf (target);
    // The rack belongs to the channel, so it opens even if the chain has changed since.
    if (result == openRackId)
    {
        if (services.openEffectsRack)
            services.openEffectsRack (chainTarget, index);
        return;
    }
    const auto found = effectsMenuEntries.find (result);
    if (result < firstEffectId || found == effectsMenuEntries.end() || ! services.effectChainFor)
        return;
    // The chain may have changed while the menu was open: only the very slot chosen counts.
    const auto entry = found->second;
    const auto slot = knownSlotAt (services.effectChainFor (chainTarget, index), entry.slot);
    // The type alone would not do: another effect of the same type may have moved to this
    // position, so the instance id has to match too.
    if (! slot.isValid() || static_cast<int> (effectCatalogue::typeForKey (slot.getProperty (ids::effectType).toString())) != entry.type
        || static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0)) != entry.instanceId)
        return;
    if (entry.type == static_cast<int> (EffectType::hostedPlugin))
    {
        // A hosted plug-in is addressed by its instance id, not its position. An id of 0 is what a
        // slot without that property reads as, so it opens nothing.
        if (entry.instanceId != 0 && services.openHostedEffectEditor)
            services.openHostedEffectEditor (chainTarget, index, entry.instanceId);
    }
    else if (services.openEffectFaceplate)
        services.openEffectFaceplate (chainTarget, index, entry.slot);
}

//==============================================================================
void MixerDeskComponent::mixerChanged()
{
    // A refresh could put another channel under a control that is being dragged. It is left out
    // while any strip is in use, and the end of a knob or fader gesture posts one.
    if (masterStrip->isInteracting())
        return;
    for (const auto& strip : pool)
        if (strip->isInteracting())
            return;
    refreshStrips();
}

void MixerDeskComponent::mixerReset()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // Unlike mixerChanged, a reset does not wait for a gesture to end: edits still pending are
    // committed and drags dropped before the strips are refreshed.
    if (services.commitPendingStripEdits)
        services.commitPendingStripEdits();
    dragStates.clear();
    if (services.resetMixSelection)
        services.resetMixSelection();
    scrollOffset = 0;
    const auto restart = [this] (MixerStripComponent& strip)
    {
        const auto target = strip.getTarget();
        // A strip with a valid target gets a new level source even though its channel may be the
        // same, which pointStrip would not do. One without a target has nothing to read and just
        // clears its display.
        if (isValidTarget (target))
            strip.getMeter().setLevelSource (levelSourceFor (target, isMeterPreFader (target)));
        else
            strip.getMeter().resetDisplay();
    };
    restart (*masterStrip);
    for (auto& strip : pool)
        restart (*strip);
    refreshStrips();
}

void MixerDeskComponent::bankChanged (int bank)
{
    // With all channels in view there is nothing to scroll to.
    if (! layout.scrollNeeded || viewModel == nullptr)
        return;
    for (std::size_t i = 1; i < stripList.size(); ++i)
        if (stripList[i].kind == MixerStripRef::pad && stripList[i].index / 8 == bank)
        {
            setScrollOffset (static_cast<int> (i) - 1);
            return;
        }
}

void MixerDeskComponent::midiAssignStateChanged()
{
    header->setLearnActive (assignController != nullptr && assignController->isAssignMode());
    header->repaint();
}

void MixerDeskComponent::timerCallback()
{
    if (! isShowing())
        return;
    // The transport state and the mix in the header are polled here; the channel strips are
    // updated by refreshes.
    if (viewModel != nullptr)
        updateStrip (*masterStrip);
    refreshHeader();
}

help::HelpTarget MixerDeskComponent::helpTargetAt (juce::Point<int> position)
{
    const auto track = scrollTrackBounds();
    if (track.isEmpty())
        return {};
    const auto p = position.toFloat();
    // The thin track can be hit from 4 units above to 4 below it, but the area reported is the
    // track itself.
    if (p.x >= track.getX() && p.x <= track.getRight() && p.y >= track.getY() - 4.0f && p.y <= track.getBottom() + 4.0f)
        return { "mixer.scroll", track.getSmallestIntegerContainer() };
    return {};
}

//==============================================================================
void MixerDeskComponent::mouseDown (const juce::MouseEvent& event)
{
    // The event may come from a strip as well as from the desk, so it is converted to desk
    // coordinates before it is compared with the track.
    const auto here = event.getEventRelativeTo (this);
    DragState state;
    state.startScrollOffset = scrollOffset;
    state.startX = here.position.x;
    const auto track = scrollTrackBounds();
    if (! track.isEmpty() && track.contains (here.position))
    {
        state.inScrollTrack = true;
        // A press on the track acts at once, with no threshold to pass.
        state.moved = true;
        // Drags are kept per input source, so that several fingers do not disturb one another.
        dragStates[event.source.getIndex()] = state;
        scrollToTrackPosition (here.position.x);
        return;
    }
    // A press on a knob, fader or button belongs to that control, and mouseDrag leaves it alone.
    if (auto* strip = dynamic_cast<MixerStripComponent*> (event.eventComponent))
        state.onControl = strip->hitTestControl (event.getEventRelativeTo (strip).getPosition()) != MixerStripComponent::none;
    dragStates[event.source.getIndex()] = state;
}

void MixerDeskComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto found = dragStates.find (event.source.getIndex());
    if (found == dragStates.end() || found->second.onControl || ! layout.scrollNeeded)
        return;
    auto& state = found->second;
    const auto x = event.getEventRelativeTo (this).position.x;
    if (state.inScrollTrack)
    {
        scrollToTrackPosition (x);
        return;
    }
    const auto dx = x - state.startX;
    // Small movements of a click do not scroll. Once past the threshold the drag stays active,
    // even when the pointer returns to where it began.
    if (! state.moved)
    {
        if (std::abs (dx) < dragThreshold)
            return;
        state.moved = true;
    }
    const auto step = juce::jmax (stripWidth * layout.scale, 1.0f);
    // Measured from the start of the drag, so rounding does not add up. With strips 149 wide, 300
    // to the left gives -300 / 149, cut to -2, and the offset grows by two.
    setScrollOffset (state.startScrollOffset - static_cast<int> (dx / step));
}

void MixerDeskComponent::mouseUp (const juce::MouseEvent& event)
{
    dragStates.erase (event.source.getIndex());
}

void MixerDeskComponent::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! layout.scrollNeeded)
        return;
    // The axis with the larger movement counts, so wheels and sideways swipes both scroll.
    const auto d = std::abs (wheel.deltaX) >= std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    if (d == 0.0f)
        return;
    // A notched wheel moves one strip per event, whatever the size of its delta; a positive delta
    // goes towards the first channel.
    if (! wheel.isSmooth)
    {
        wheelRemainder = 0.0f;
        setScrollOffset (scrollOffset + (d > 0.0f ? -1 : 1));
        return;
    }
    if ((wheelRemainder > 0.0f) != (d > 0.0f))
        wheelRemainder = 0.0f;
    wheelRemainder += d;
    int steps = 0;
    while (std::abs (wheelRemainder) >= 0.25f)
    {
        steps += wheelRemainder > 0.0f ? -1 : 1;
        wheelRemainder += wheelRemainder > 0.0f ? -0.25f : 0.25f;
    }
    const auto before = scrollOffset;
    setScrollOffset (scrollOffset + steps);
    if (scrollOffset == before)
        wheelRemainder = 0.0f;
}

bool MixerDeskComponent::keyPressed (const juce::KeyPress& key)
{
    // Help gets the Escape key first, so leaving help does not close the desk as well.
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        close();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain)
    {
        if (services.toggleRunStop)
            services.toggleRunStop();
        // The space key is taken even without a transport service, so it does not travel on to a
        // parent.
        return true;
    }
    // If all channels fit, the arrows are left for the parent. While scrolling is possible they
    // are taken even at either end.
    if (layout.scrollNeeded && mods.getRawFlags() == 0)
    {
        if (key.getKeyCode() == juce::KeyPress::leftKey)
        {
            setScrollOffset (scrollOffset - 1);
            return true;
        }
        if (key.getKeyCode() == juce::KeyPress::rightKey)
        {
            setScrollOffset (scrollOffset + 1);
            return true;
        }
    }
    if ((key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey) && keyboardFocus.valid)
    {
        // The control touched last can be moved only while its channel is on screen; otherwise the
        // key is passed on.
        auto* strip = findStrip (keyboardFocus.target);
        if (strip == nullptr)
            return false;
        const auto hasControl = keyboardFocus.field == StripField::fader || strip->findKnob (keyboardFocus.field) != nullptr;
        // A strip may lack the remembered knob, for instance after its channel was given another
        // look, and a control being dragged must not be moved by the keys at the same time.
        if (! hasControl || strip->isInteracting())
            return false;
        strip->nudge (keyboardFocus.field, key.getKeyCode() == juce::KeyPress::upKey ? 1 : -1, mods.isShiftDown());
        return true;
    }
    return false;
}

void MixerDeskComponent::resized()
{
    refreshStrips();
}

void MixerDeskComponent::visibilityChanged()
{
    // Makes up for the strip pictures that rescaleBackgrounds put off while the desk was hidden.
    if (isVisible() && backgroundsWaiting)
        refreshStrips();
}

//==============================================================================
juce::String MixerDeskComponent::emptyText() const
{
    // The list includes the master, so more than one entry means at least one channel.
    if (stripList.size() > 1)
        return {};
    // With no hidden channels either, no channel exists in any view, so the hint is to load a
    // sample rather than to look elsewhere.
    if (viewModel == nullptr || hiddenChannelCount < 1)
        return "Load a sample onto a pad to see its channel";
    if (viewModel->getBankView() == MixerViewModel::groupsView)
        return "No group channels";
    return "No channels in bank " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + viewModel->getBankView()));
}

void MixerDeskComponent::paint (juce::Graphics& g)
{
    const auto s = layout.scale;
    if (s <= 0.0f || ! MachineAssets::loaded())
        return;
    const auto scale = ui::effectiveScaleFor (*this);
    if (std::abs (scale - backgroundScale) > 0.01f)
        rescaleBackgrounds();
    leftPanelArt.drawVisiblePart (g, MachineAssets::mixerLeft(), layout.leftPanelArea, layout.leftPanelArea.getSmallestIntegerContainer(), scale);
    rightPanelArt.drawVisiblePart (g, MachineAssets::mixerRight(), layout.rightPanelArea, layout.rightPanelArea.getSmallestIntegerContainer(), scale);
    if (const auto text = emptyText(); text.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x8c)));
        g.setFont (juce::jmax (11.0f, designHeight * s * 0.022f));
        g.drawFittedText (text, layout.stripsArea.toNearestInt(), juce::Justification::centred, 2);
    }
}

void MixerDeskComponent::paintOverChildren (juce::Graphics& g)
{
    // The bar lies over the foot of the strips; drawn in paint, it would be covered by them.
    const auto track = scrollTrackBounds();
    if (track.isEmpty())
        return;
    const auto corner = track.getHeight() * 0.5f;
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73)));
    g.fillRoundedRectangle (track, corner);
    g.setColour (juce::Colour (thumbColour));
    g.fillRoundedRectangle (scrollThumbBounds(), corner);
}
} // namespace tulo
