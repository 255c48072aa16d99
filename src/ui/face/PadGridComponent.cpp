/*
 * Shows the eight pads of the active bank, turns their presses into trigger and selection calls,
 * and mirrors the engine's activity in their lights. A slot (0 to 7) is a place on the screen; the
 * pad index is the slot plus eight times the bank, worked out when it is needed, so the same
 * components serve every bank. Collaborators may arrive in any order: the setters keep them and
 * pass them on to the pads or the context menu. While the grid is showing, a timer compares the
 * engine's counters with remembered ones, and `resetActivity` has to renew those whenever the bank
 * or the source changes.
 */
#include "ui/face/PadGridComponent.h"

#include "engine/interfaces/IPadActivitySource.h"
#include "engine/interfaces/IPadTrigger.h"
#include "state/IPadManager.h"
#include "ui/face/PadContextMenu.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/IPadContextActions.h"

PadGridLayout defaultPadGridLayout()
{
    return {};
}

PadGridComponent::PadGridComponent (tulo::IPadManager* pads_, tulo::ISampleLoader* loader, tulo::IPadTrigger* trigger_)
    : layout (defaultPadGridLayout()), padManager (pads_), sampleLoader (loader), trigger (trigger_)
{
    // -1 means no held pad here and no hit yet below; 0 would not do, being a real pad index and a
    // real time.
    heldPad.fill (-1);
    lastHitTime.fill (-1);
    setComponentID ("padGrid");
    createPadComponents();
    if (padManager != nullptr)
        padManager->addListener (this);
}

PadGridComponent::~PadGridComponent()
{
    stopTimer();
    // Ancestors may have been deleted before the grid, in which case their reference reads null.
    // The others would go on calling a destroyed listener if it stayed registered.
    for (auto& ancestor : watchedAncestors)
        if (auto* component = ancestor.get())
            component->removeComponentListener (this);
    if (padManager != nullptr)
        padManager->removeListener (this);
}

int PadGridComponent::activeBank() const
{
    return padManager != nullptr ? padManager->getActiveBank() : 0;
}

int PadGridComponent::padKeyCode (int physicalKey)
{
    // The leading `::` picks the free function; without it this method would call itself.
    return ::padKeyCode (physicalKey);
}

void PadGridComponent::createPadComponents()
{
    // Without a manager no pads are made, and a slot whose parameters are missing stays empty,
    // which is why code elsewhere checks each entry for null.
    if (padManager == nullptr)
        return;
    const auto bank = activeBank();
    for (int i = 0; i < 8; ++i)
    {
        auto* parameters = padManager->getPad (bank, i);
        if (parameters == nullptr)
            continue;
        auto pad = std::make_unique<PadComponent> (*parameters, i, bank, sampleLoader, padManager);
        pad->setLoadUI (loadUI);
        pad->shortcutHint().keyCode = i;
        pad->shortcutHint().enabled = true;
        // The pad reports its slot, not its index, so `pressSlot` can apply the bank that is
        // active at that moment.
        pad->onPress = [this] (int slot, float velocity)
        { pressSlot (slot, velocity); };
        pad->onRelease = [this] (int slot)
        { releaseSlot (slot); };
        pad->onSourcePadChanged = [this]
        { refreshPads(); };
        // Taken before the pad is moved into the array. The callback that captures it belongs to
        // that same pad, so the pointer does not outlive its target. The menu is looked up at each
        // call, because it may be created or replaced later.
        auto* raw = pad.get();
        pad->onContextMenu = [this, raw] (int index)
        {
            if (contextMenu != nullptr)
                contextMenu->open (index, raw);
        };
        // With no handler set the answer is false, which the pad treats as a refused drop.
        pad->onHostedEffectDropped = [this] (int index, const juce::String& pluginId)
        { return onHostedEffectDropped && onHostedEffectDropped (index, pluginId); };
        pad->onHostedInstrumentDropped = [this] (int index, const juce::String& pluginId)
        { return onHostedInstrumentDropped && onHostedInstrumentDropped (index, pluginId); };
        pad->onLibrarySamplesDropped = [this] (int index, const std::vector<juce::int64>& sampleIds)
        { return onLibrarySamplesDropped && onLibrarySamplesDropped (index, sampleIds); };
        pad->onPadDropped = [this] (int fromPad, int toPad)
        {
            if (onPadDroppedOnPad)
                onPadDroppedOnPad (fromPad, toPad);
        };
        if (assignController != nullptr)
            pad->setAssignController (assignController);
        pad->isInputCaptured = [this]
        { return isPadInputCaptured ? isPadInputCaptured() : false; };
        addAndMakeVisible (*pad);
        pads[static_cast<size_t> (i)] = std::move (pad);
    }
}

//==============================================================================
void PadGridComponent::setSampleLoadUI (tulo::ISampleLoadUI* ui)
{
    loadUI = ui;
    for (auto& pad : pads)
        if (pad != nullptr)
            pad->setLoadUI (ui);
}

void PadGridComponent::setPadContextActions (tulo::IPadContextActions* actions)
{
    contextActions = actions;
    // The menu holds references to both, so it cannot exist without them. Replacing or dropping it
    // while its popup is open also discards a choice made afterwards.
    if (actions == nullptr || padManager == nullptr)
    {
        contextMenu.reset();
        return;
    }
    contextMenu = std::make_unique<PadContextMenu> (*padManager, *actions);
    // A new menu starts with none of the collaborators, so all those received so far are handed
    // over again.
    contextMenu->setAnalysisController (analysisController);
    contextMenu->setEditHistory (editHistory);
    contextMenu->setGroupResetContext (groupResetContext);
    contextMenu->setMidiAssignController (assignController);
    // The provider is looked up at each call, so it may be set after the menu is made; until then
    // the mode counts as 0.
    contextMenu->sp1200ModeSource = [this]
    { return sp1200ModeProvider ? sp1200ModeProvider() : 0; };
    contextMenu->midiReachCheck = [this] (int pad)
    { return isPadReachedByMidi && isPadReachedByMidi (pad); };
}

void PadGridComponent::forEachService (const tulo::ServiceVisitor& visit) const
{
    const auto expectedService = [] (const char*)
    { return true; };
    TULO_PAD_GRID_SERVICES (TULO_VISIT_SERVICE)
}

void PadGridComponent::setAnalysisController (tulo::PadAnalysisController* controller)
{
    analysisController = controller;
    if (contextMenu != nullptr)
        contextMenu->setAnalysisController (controller);
}

void PadGridComponent::setAssignController (tulo::MidiAssignController* controller)
{
    assignController = controller;
    if (contextMenu != nullptr)
        contextMenu->setMidiAssignController (controller);
    for (auto& pad : pads)
        if (pad != nullptr)
            pad->setAssignController (controller);
}

void PadGridComponent::setEditHistory (tulo::EditHistory* history)
{
    editHistory = history;
    if (contextMenu != nullptr)
        contextMenu->setEditHistory (history);
}

void PadGridComponent::setGroupResetContext (tulo::GroupResetContext context)
{
    groupResetContext = std::move (context);
    if (contextMenu != nullptr)
        contextMenu->setGroupResetContext (groupResetContext);
}

void PadGridComponent::setPadInputCapturedQuery (std::function<bool()> query)
{
    isPadInputCaptured = std::move (query);
}

void PadGridComponent::setActivitySource (tulo::IPadActivitySource* source)
{
    // Setting the same source again must not reset the counters, or hits since the last tick would
    // be lost.
    if (source == activitySource)
        return;
    activitySource = source;
    // Needed here as well as in `updateActivityTimer`, which returns early when the timer is
    // already running, as it is when one source replaces another.
    resetActivity();
    updateActivityTimer();
}

void PadGridComponent::setLayout (PadGridLayout newLayout)
{
    layout = newLayout;
    // The component's size has not changed, so the framework would not call this by itself.
    resized();
    repaint();
}

//==============================================================================
void PadGridComponent::pressSlot (int slot, float velocity)
{
    // Erase comes first, then the modifier. Either can consume the press, which then neither
    // sounds nor selects, and records no held pad.
    if (onErasePadPress && onErasePadPress (slot))
        return;
    if (onModifierPadPress && onModifierPadPress (slot))
        return;
    // Slot 3 in bank 2 is pad 19. It is recorded before the repeat check, so a press taken over by
    // the repeat is remembered for its release too.
    const auto pad = slot + 8 * activeBank();
    if (juce::isPositiveAndBelow (slot, 8))
        heldPad[static_cast<size_t> (slot)] = pad;
    if (onRepeatPadPress && onRepeatPadPress (slot))
    {
        // The repeat plays the pad; the press only selects it.
        if (padManager != nullptr)
            padManager->selectPad (pad);
        return;
    }
    if (trigger != nullptr)
        trigger->triggerPad (pad, velocity);
    if (padManager != nullptr)
        padManager->selectPad (pad);
}

void PadGridComponent::releaseSlot (int slot)
{
    // Both release callbacks run on every release, whichever path the press took.
    if (onErasePadRelease)
        onErasePadRelease (slot);
    if (onRepeatPadRelease)
        onRepeatPadRelease (slot);
    // Used only when no press was recorded for the slot. Otherwise the held pad wins: press slot 3
    // in bank 0, switch to bank 1, and the release still goes to pad 3, not 11.
    auto pad = slot + 8 * activeBank();
    if (juce::isPositiveAndBelow (slot, 8))
    {
        // The pad the press started, so a bank switch while holding does not strand a note.
        auto& held = heldPad[static_cast<size_t> (slot)];
        if (held >= 0)
            pad = held;
        held = -1;
    }
    if (trigger != nullptr)
        trigger->releasePad (pad);
}

void PadGridComponent::pressSlotFromKey (int slot, float velocity)
{
    if (! juce::isPositiveAndBelow (slot, 8))
        return;
    // A key gives the pad component no mouse event, so its pressed state is set here alongside the
    // normal press path.
    pressSlot (slot, velocity);
    if (auto* pad = getPad (slot))
        pad->setPressed (true);
}

void PadGridComponent::releaseSlotFromKey (int slot)
{
    if (! juce::isPositiveAndBelow (slot, 8))
        return;
    releaseSlot (slot);
    if (auto* pad = getPad (slot))
        pad->setPressed (false);
}

void PadGridComponent::refreshPads()
{
    for (auto& pad : pads)
        if (pad != nullptr)
        {
            pad->updateDisplayName();
            pad->repaint();
        }
}

void PadGridComponent::flashPad (int pad)
{
    // The sign is tested first because integer division rounds toward zero: -3 / 8 is 0 and would
    // pass for bank 0. Pad 13 belongs to bank 1, slot 5.
    if (pad < 0 || pad / 8 != activeBank())
        return;
    if (auto* component = getPad (pad % 8))
        component->flashHighlight();
}

//==============================================================================
void PadGridComponent::repointPads (int bank)
{
    if (padManager == nullptr)
        return;
    for (int i = 0; i < 8; ++i)
        if (auto* parameters = padManager->getPad (bank, i); parameters != nullptr && pads[static_cast<size_t> (i)] != nullptr)
            pads[static_cast<size_t> (i)]->setPad (*parameters, bank);
    // The counters are taken for the manager's active bank, not for the argument, so the manager
    // must have switched by now. `heldPad` is left alone, so notes held across the switch can
    // still be released.
    resetActivity();
}

void PadGridComponent::bankSwitched (int bank)
{
    repointPads (bank);
}

void PadGridComponent::banksWillReload()
{
    // The components point at pad objects that are about to be replaced, so they must let go
    // before the reload; `banksReloaded` then gives them the new ones.
    for (auto& pad : pads)
        if (pad != nullptr)
            pad->detachParameters();
}

void PadGridComponent::banksReloaded (int bank)
{
    repointPads (bank);
}

//==============================================================================
void PadGridComponent::resetActivity()
{
    const auto base = 8 * activeBank();
    for (size_t i = 0; i < 8; ++i)
    {
        const auto pad = base + static_cast<int> (i);
        // The current counts become the baseline, so hits made before a bank switch, or while the
        // grid was hidden, neither light a pad nor change the selection. Start counts drive the
        // light, hit counts the selection.
        lastHitCount[i] = activitySource != nullptr ? activitySource->padStartCount (pad) : 0;
        lastLiveHitCount[i] = activitySource != nullptr ? activitySource->padHitCount (pad) : 0;
        lastHitTime[i] = -1;
        if (std::exchange (litState[i], false) && pads[i] != nullptr)
            pads[i]->setEngineLit (false);
    }
}

void PadGridComponent::updateActivityTimer()
{
    const auto wanted = activitySource != nullptr && isShowing();
    // Visibility callbacks can come repeatedly without a real change; returning here keeps them
    // from resetting the counters of a running timer.
    if (wanted == isTimerRunning())
        return;
    if (wanted)
    {
        resetActivity();
        startTimer (activityIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void PadGridComponent::watchAncestors()
{
    // The old chain is unregistered before the new one is walked, so a former ancestor stops
    // reporting and one that remains is registered once.
    for (auto& ancestor : watchedAncestors)
        if (auto* component = ancestor.get())
            component->removeComponentListener (this);
    watchedAncestors.clear();
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        parent->addComponentListener (this);
        watchedAncestors.emplace_back (parent);
    }
}

void PadGridComponent::visibilityChanged()
{
    updateActivityTimer();
}

void PadGridComponent::parentHierarchyChanged()
{
    // A component is not told when an ancestor is merely hidden or shown, though that decides
    // `isShowing`, so the grid listens to its whole parent chain and renews that whenever the
    // chain changes.
    watchAncestors();
    updateActivityTimer();
}

void PadGridComponent::componentVisibilityChanged (juce::Component&)
{
    updateActivityTimer();
}

void PadGridComponent::timerCallback()
{
    const auto base = 8 * activeBank();
    // Without the pad actions the engine's own switches say which pads are muted.
    if (contextActions != nullptr || activitySource != nullptr)
        for (size_t i = 0; i < 8; ++i)
            if (pads[i] != nullptr)
            {
                const auto pad = base + static_cast<int> (i);
                // The pad actions take precedence over the engine when both are there.
                pads[i]->setMuted (contextActions != nullptr ? contextActions->isPadMuted (pad) : activitySource->isPadMuted (pad));
            }

    if (activitySource == nullptr)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    for (size_t i = 0; i < 8; ++i)
    {
        if (pads[i] == nullptr)
            continue;
        const auto pad = base + static_cast<int> (i);
        // Compared for inequality rather than growth, so a counter that starts over still
        // registers as a hit.
        if (const auto hits = activitySource->padStartCount (pad); hits != lastHitCount[i])
        {
            lastHitCount[i] = hits;
            lastHitTime[i] = now;
        }
        if (const auto live = activitySource->padHitCount (pad); live != lastLiveHitCount[i])
        {
            lastLiveHitCount[i] = live;
            // A pad played from a controller becomes the selected pad.
            if (padManager != nullptr && pad != padManager->getSelectedPad())
                padManager->selectPad (pad);
            // Called on each new hit, even if the pad was already selected. When several pads are
            // hit within one tick, the highest slot is handled last and ends up selected.
            if (onSelectedPadChanged)
                onSelectedPadChanged (pad);
        }
        // Keeps a short hit visible even if its hold level has dropped again before the tick. The
        // subtraction is unsigned and 32 bits wide, so it survives the counter's wrap: a hit at
        // 4294967290 seen at 10 is 16 ms old.
        const auto recentlyHit = lastHitTime[i] >= 0 && now - static_cast<std::uint32_t> (lastHitTime[i]) < minimumLitMs;
        const auto lit = activitySource->padHoldLevel (pad) > 0 || recentlyHit;
        if (lit != litState[i])
        {
            litState[i] = lit;
            pads[i]->setEngineLit (lit);
        }
    }
}

//==============================================================================
void PadGridComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto e = static_cast<int> (layout.padSize);
    const auto t = static_cast<int> (layout.top);
    // Two rows of four, with slot k + 4 under slot k. At width 400 and pad size 80 a column is 100
    // wide and the margin 10, so slots 2 and 6 start at x 210.
    if (layout.columns == 4)
    {
        const auto col = w / 4;
        const auto y0 = juce::jmin (t, h);
        const auto y1 = y0 + e + static_cast<int> (layout.rowGap);
        const auto g = (col - e) / 2;
        for (int k = 0; k < 4; ++k)
        {
            if (pads[static_cast<size_t> (k)] != nullptr)
                pads[static_cast<size_t> (k)]->setBounds (g + k * col, y0, e, e);
            if (pads[static_cast<size_t> (k + 4)] != nullptr)
                pads[static_cast<size_t> (k + 4)]->setBounds (g + k * col, y1, e, e);
        }
        return;
    }
    // One row of eight that leaves 32 pixels free at the right. Width 832 gives cells of 100, so
    // pads of 80 start at 10, 110, 210 and so on.
    const auto usable = juce::jmax (0, w - 32);
    const auto cell = usable / 8;
    const auto a = juce::jmax (0, h - t);
    int x = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        const auto cw = juce::jmin (usable - x, cell);
        if (pads[i] != nullptr)
            pads[i]->setBounds (x + (cw - e) / 2, t + (juce::jmin (a, e) - e) / 2, e, e);
        x += cw;
    }
}

void PadGridComponent::paint (juce::Graphics& g)
{
    // A label height of 0 or less turns the numbers off.
    if (layout.labelFontHeight <= 0.0f)
        return;
    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (MachineAssets::europaFont (layout.labelFontHeight));
    const auto e = static_cast<int> (layout.padSize);
    const auto t = static_cast<int> (layout.top);
    // Repeats the column arithmetic of the one-row branch in `resized`; the two must stay alike
    // for the numbers to sit under their pads.
    const auto usable = juce::jmax (0, getWidth() - 32);
    const auto cell = usable / 8;
    const auto a = juce::jmax (0, getHeight() - t);
    const auto gap = static_cast<int> (layout.labelGap);
    // With height 120, top 10, pad size 80 and gap 4, the labels start at 94 and have the
    // remaining 26 pixels. Too little room gives a height of 0, not a negative one.
    const auto y = t + juce::jmin (a, e) + gap;
    const auto height = juce::jmax (0, a - juce::jmin (a, e) - gap);
    int x = 0;
    for (int i = 0; i < 8; ++i)
    {
        const auto cw = juce::jmin (usable - x, cell);
        // Numbers the slots 1 to 8, whichever bank is showing.
        g.drawText (juce::String (i + 1), x, y, cw, height, juce::Justification::centredTop, false);
        x += cw;
    }
}
