// The effect slot pages of the Master FX and Per-Pad FX modes: one slot of the chain with its
// effect, parameters, sidechain and wet/dry as the faders set them, the Add effect list and
// the Remove effect question.

#include "ui/face/MasterControlEffectPages.h"

#include "edit/EditHistory.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"

#include "edit/PadLookup.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectCatalogue.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "ui/face/PerformanceModeManager.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    using enum LcdNavKeys::Key;
    // The number of slots in a chain, shown in the title line and used as the upper limit for
    // choosing a slot by digit.
    constexpr int slotCount = 8;
    // Sources are numbered from 1 to this value, the pads first and the "GR" entries after them; 0
    // means no sidechain.
    constexpr int sidechainSources = 64;
    constexpr int lcdColumns = LCDDisplayComponent::columnCount;

    juce::String signedOneDecimal (float value)
    {
        // Negative values bring their own minus sign, so a plus is added just for zero and above:
        // 2.5 becomes "+2.5".
        return (value >= 0.0f ? "+" : "") + juce::String (value, 1);
    }

    juce::String sidechainSourceName (int faderValue)
    {
        // Spreads the fader's 0 to 127 over 0 to 64 with rounding. Fader 64 gives 32.25, so source
        // 32, and 127 gives 64. Fader 1 gives 0.504, which rounds up to source 1, so "None" is
        // found at fader 0 alone.
        const auto source = juce::jlimit (0, sidechainSources, static_cast<int> (std::lround (faderValue / 127.0 * sidechainSources)));
        if (source == 0)
            return "None";
        // Sources count from 1 and pads from 0, hence the minus one. The first source past the
        // pads is "GR 1".
        if (source <= numPads)
            return padLabel (source - 1);
        return "GR " + juce::String (source - numPads);
    }
} // namespace

MasterControlEffectPages::MasterControlEffectPages (const MasterControlPageContext& context)
    : screen (context.screen), pages (context.pages), links (context.links), host (context.host)
{
}

MasterControlEffectPages::~MasterControlEffectPages()
{
    // The history must drop its pointer to the listener before the member that owns the listener
    // is destroyed.
    watchHistory (false);
}

juce::String MasterControlEffectPages::effectNameForType (int type, const juce::String& key)
{
    if (type != 0)
        return effectCatalogue::displayName (static_cast<EffectType> (type));
    return key.isNotEmpty() ? key : juce::String ("?");
}

// Tells the editing methods which chain the keys act on. It returns false outside the two effect
// modes, with target, index and title untouched, so callers must not use them then.
bool MasterControlEffectPages::fxTarget (int& target, int& index, juce::String& title, bool& multi) const
{
    const auto mode = links.performanceMode();
    multi = false;
    if (mode == Mode::masterEffects)
    {
        target = static_cast<int> (EffectChainTarget::master);
        index = 0;
        title = "Master FX";
        return true;
    }
    if (mode != Mode::padEffects)
        return false;
    target = static_cast<int> (EffectChainTarget::pad);
    // Without a pad manager the page falls back to pad 0 and a title with no pad label.
    if (links.padManager() == nullptr)
    {
        index = 0;
        title = "Pad FX";
        return true;
    }
    index = links.selectedPadForEdit();
    // True when the pad being edited is not the selected one; fxTitleLine() marks this with a "*".
    multi = index != links.padManager()->getSelectedPad();
    title = "Pad " + padLabel (index) + " FX";
    return true;
}

juce::ValueTree MasterControlEffectPages::fxSlotNode (int target, int index) const
{
    // A missing controller or mode manager gives an invalid tree, the same as an empty slot, so
    // callers need a single isValid() test. The slot number comes from the mode manager, which
    // keeps the pages and the edits on the same slot.
    if (links.effectsController() == nullptr || links.performanceModes() == nullptr)
        return {};
    return links.effectsController()->slotTree (static_cast<EffectChainTarget> (target), index, links.performanceModes()->getFxSlot());
}

void MasterControlEffectPages::showMasterFxPage()
{
    showFxSlotPage (static_cast<int> (EffectChainTarget::master), 0, "Master FX", false);
}

void MasterControlEffectPages::showPadFxPage()
{
    // Target 0 is the pad chain. The method fills in the pad itself instead of asking fxTarget(),
    // so it does not depend on the current mode.
    int target = 0, index = 0;
    juce::String title = "Pad FX";
    bool multi = false;
    if (links.padManager() != nullptr)
    {
        index = links.selectedPadForEdit();
        multi = index != links.padManager()->getSelectedPad();
        title = "Pad " + padLabel (index) + " FX";
    }
    showFxSlotPage (target, index, title, multi);
}

juce::String MasterControlEffectPages::fxTitleLine (const juce::String& title, bool multi) const
{
    // Slots count from 0 inside and from 1 on the LCD: slot 2 of the master chain reads "Master FX
    // Slot 3/8".
    const auto slot = links.performanceModes() != nullptr ? links.performanceModes()->getFxSlot() : 0;
    return title + (multi ? "*" : "") + "  Slot " + juce::String (slot + 1) + "/" + juce::String (slotCount);
}

void MasterControlEffectPages::showFxSlotPage (int target, int index, const juce::String& title, bool multi)
{
    if (pages.fxPickerOpen)
    {
        showFxPickerPage (fxTitleLine (title, multi));
        return;
    }
    if (pages.fxRemovePending)
    {
        showFxRemovePage (target, index, fxTitleLine (title, multi));
        return;
    }
    const auto slot = fxSlotNode (target, index);
    // Enter on this page opens the Add effect list; see handleNavKey().
    if (! slot.isValid())
    {
        screen.writePage (juce::StringArray { fxTitleLine (title, multi), "-- empty --", "Enter = add fx", "or use FX rack" }, 0);
        return;
    }
    const auto key = slot[ids::effectType].toString();
    const auto type = static_cast<int> (effectCatalogue::typeForKey (key));
    // The preview effect is rebuilt when the type changes, not at each redraw. The type is stored
    // even if no effect could be created, so the code below has to allow for a null preview.
    if (type != fxPreviewType)
    {
        fxPreviewEffect = effectCatalogue::createEffect (static_cast<EffectType> (type));
        fxPreviewType = type;
    }
    // Loaded at each redraw, because the slot's state can change while its type stays the same.
    if (fxPreviewEffect != nullptr)
        fxPreviewEffect->loadState (slot);

    const auto bypassed = static_cast<bool> (slot.getProperty (ids::bypass, false));
    const auto& params = effectCatalogue::paramDescriptors (static_cast<EffectType> (fxPreviewType));
    // The parameter count also sets the fader layout: faders 0 to n-1 are the parameters, fader n
    // is the sidechain if the effect uses one, and the next is the wet/dry.
    const auto n = static_cast<int> (params.size());
    const auto sidechain = fxPreviewEffect != nullptr && fxPreviewEffect->usesSidechain();
    const auto focus = links.performanceModes() != nullptr ? links.performanceModes()->getFxParamFocus() : 0;
    // A fader that does not exist, or a missing mode manager, reads as 0.
    const auto fader = [this] (int i)
    { return i >= 0 && i < PerformanceModeManager::numFaders && links.performanceModes() != nullptr ? links.performanceModes()->faderValue (i) : 0; };

    // A focused sidechain comes first; then a single parameter is written in full and several are
    // abbreviated side by side. An effect with no parameters leaves the line empty.
    juce::String paramLine;
    if (sidechain && focus == n)
        paramLine = "Sidechain: " + sidechainSourceName (fader (n));
    else if (n == 1)
        paramLine = fxParamText (0);
    else if (n >= 2)
    {
        juce::StringArray items;
        for (int i = 0; i < n; ++i)
        {
            const auto& d = params[static_cast<size_t> (i)];
            // Fader 0 gives the minimum and 127 the maximum. With a range of -12 to 12, fader 64
            // gives about 0.09, shown as "+0.1".
            const auto value = d.minValue + (d.maxValue - d.minValue) * static_cast<float> (fader (i)) / 127.0f;
            items.add (d.name.substring (0, 3) + ":" + signedOneDecimal (value));
        }
        paramLine = items.joinIntoString ("  ");
        // If the abbreviated list is wider than the LCD, one parameter is shown in full instead.
        if (paramLine.length() > lcdColumns)
        {
            // The focus can lie past the last parameter, for instance on the wet/dry fader, so it
            // is limited to a valid index.
            auto shown = juce::jlimit (0, n - 1, focus);
            if (fxPreviewEffect != nullptr && ! fxPreviewEffect->isParamEnabled (shown))
            {
                // A focused parameter that is switched off gives way to the first one that is on.
                // If none is on, parameter 0 stays.
                shown = 0;
                for (int i = 0; i < n; ++i)
                    if (fxPreviewEffect->isParamEnabled (i))
                    {
                        shown = i;
                        break;
                    }
            }
            paramLine = fxParamText (shown);
        }
    }

    // With no fader left for it, the wet/dry is the stored one.
    const auto wetFader = n + (sidechain ? 1 : 0);
    // With three parameters and a sidechain, the sidechain is fader 3 and the wet/dry fader 4. An
    // effect with neither gives 0, which the test rejects, so the stored value is shown there too.
    // A slot that stores none counts as fully wet.
    const auto mix = wetFader >= 1 && wetFader < PerformanceModeManager::numFaders
                         ? static_cast<double> (fader (wetFader)) / 127.0
                         : juce::jlimit (0.0, 1.0, static_cast<double> (slot.getProperty (ids::wetDry, 1.0)));
    // The mix is rounded to a whole percentage: fader 64 is 50.4 and shows as 50%.
    screen.writePage (juce::StringArray { fxTitleLine (title, multi), effectNameForType (type, key) + (bypassed ? "  (BYP)" : ""), paramLine,
                                          "Wet/Dry: " + juce::String (static_cast<int> (std::lround (mix * 100.0))) + "%" },
                      0);
}

juce::String MasterControlEffectPages::fxParamText (int parameter) const
{
    // Reads the type last set by showFxSlotPage(), so the text belongs to the slot drawn last. A
    // parameter the type does not have gives an empty string.
    const auto& params = effectCatalogue::paramDescriptors (static_cast<EffectType> (fxPreviewType));
    if (parameter < 0 || parameter >= static_cast<int> (params.size()))
        return {};
    const auto& d = params[static_cast<size_t> (parameter)];
    // A parameter with an index past the last fader is read as fader 0 and so shows its minimum.
    const auto faderValue = parameter < PerformanceModeManager::numFaders && links.performanceModes() != nullptr ? links.performanceModes()->faderValue (parameter) : 0;
    const auto value = d.minValue + (d.maxValue - d.minValue) * static_cast<float> (faderValue) / 127.0f;
    juce::String text;
    if (const auto count = d.choices.size(); count > 0)
    {
        // Turns the value back into a position in the list of choices. With five choices, fader 64
        // gives 2.02, so index 2, the third choice. An empty range takes the first choice, which
        // avoids a division by zero.
        const auto position = d.minValue < d.maxValue ? static_cast<int> (std::lround ((count - 1) * (value - d.minValue) / (d.maxValue - d.minValue))) : 0;
        text = d.choices[juce::jlimit (0, count - 1, position)];
    }
    else if (d.unit.isNotEmpty())
        text = signedOneDecimal (value) + " " + d.unit;
    else
        text = juce::String (value, 2);
    return d.name + ": " + text;
}

void MasterControlEffectPages::showFxPickerPage (const juce::String& titleLine)
{
    const auto& order = effectCatalogue::pickerOrder();
    // The index is limited for display and the stored one is left as it is; addPickedEffect()
    // refuses an index out of range instead of limiting it.
    const auto name = order.empty() ? juce::String ("(none)")
                                    : effectCatalogue::displayName (order[static_cast<size_t> (juce::jlimit (0, static_cast<int> (order.size()) - 1, pages.fxPickerIndex))]);
    screen.writePage (juce::StringArray { titleLine, "Add effect:", juce::String::fromUTF8 ("\xe2\x97\x80 ") + name + juce::String::fromUTF8 (" \xe2\x96\xb6"), "Enter=add  7=No" }, { 0, 0, 1, 0 });
}

void MasterControlEffectPages::showFxRemovePage (int target, int index, const juce::String& titleLine)
{
    const auto slot = fxSlotNode (target, index);
    const auto key = slot[ids::effectType].toString();
    // Reading the key above does no harm on an empty slot, since an invalid ValueTree returns an
    // empty value. The page then names "(empty)".
    const auto name = slot.isValid() ? effectNameForType (static_cast<int> (effectCatalogue::typeForKey (key)), key) : juce::String ("(empty)");
    screen.writePage (juce::StringArray { titleLine, "Remove effect?", juce::String::fromUTF8 ("\xe2\x96\xb6 ") + name, "Enter=yes  7=No" }, { 0, 0, 1, 0 });
}

void MasterControlEffectPages::closeFxPicker()
{
    pages.fxPickerOpen = false;
}

void MasterControlEffectPages::cancelFxRemove()
{
    // The question is noted in two places, here and in the mode manager. Both must be cleared
    // together, or the manager would go on treating a prompt as open.
    pages.fxRemovePending = false;
    if (links.performanceModes() != nullptr)
        links.performanceModes()->setTruncatePromptOpen (false);
}

void MasterControlEffectPages::addPickedEffect()
{
    // Cleared before the checks, so the list closes even when nothing can be added.
    pages.fxPickerOpen = false;
    int target = 0, index = 0;
    juce::String title;
    bool multi = false;
    if (links.effectsController() == nullptr || links.performanceModes() == nullptr || ! fxTarget (target, index, title, multi))
        return;
    const auto& order = effectCatalogue::pickerOrder();
    // The pad range applies to a pad chain only; the master chain has index 0. An empty catalogue
    // fails the last test, so the list is not indexed.
    if ((target == static_cast<int> (EffectChainTarget::pad) && (index < 0 || index >= numPads)) || pages.fxPickerIndex < 0
        || pages.fxPickerIndex >= static_cast<int> (order.size()))
        return;
    const auto slot = links.performanceModes()->getFxSlot();
    // A result of 0 skips the reselection. Otherwise the same slot is selected again, now that its
    // contents have changed.
    if (links.effectsController()->addEffect (static_cast<EffectChainTarget> (target), index, order[static_cast<size_t> (pages.fxPickerIndex)], slot) != 0)
        links.performanceModes()->selectFxSlot (slot);
}

void MasterControlEffectPages::removeSlotEffect()
{
    // Closes the question first, so it is gone whichever way the method ends.
    cancelFxRemove();
    int target = 0, index = 0;
    juce::String title;
    bool multi = false;
    if (links.performanceModes() == nullptr || ! fxTarget (target, index, title, multi))
        return;
    const auto slotIndex = links.performanceModes()->getFxSlot();
    const auto padOk = target != static_cast<int> (EffectChainTarget::pad) || (index >= 0 && index < numPads);
    // The effect is removed by its instance id, read from the slot at this moment, and not by its
    // position. An empty slot removes nothing.
    if (links.effectsController() != nullptr && padOk)
        if (const auto slot = fxSlotNode (target, index); slot.isValid())
            links.effectsController()->removeEffect (static_cast<EffectChainTarget> (target), index, static_cast<juce::int64> (slot[ids::effectInstanceId]));
    // Runs whether or not an effect was removed, so the mode manager takes up the slot as it now
    // is.
    links.performanceModes()->selectFxSlot (slotIndex);
}

void MasterControlEffectPages::handleNavKey (int key)
{
    // The keys belong to the open list first, then to the remove question, and to the slots when
    // neither is up. The last case uses the mode manager without a null test, so a manager must be
    // attached when keys arrive.
    const auto count = static_cast<int> (effectCatalogue::pickerOrder().size());
    if (pages.fxPickerOpen)
    {
        // Wraps at both ends. In a list of five, Left from index 0 gives -1, and adding the count
        // before the second remainder turns it into 4. The test on count prevents a remainder by
        // zero.
        if ((key == left || key == right) && count > 0)
            pages.fxPickerIndex = ((pages.fxPickerIndex + (key == left ? -1 : 1)) % count + count) % count;
        else if (key == enter)
            addPickedEffect();
    }
    else if (pages.fxRemovePending)
    {
        // Left and Right do nothing while the question is up, so the slot it asks about cannot
        // change.
        if (key == enter)
            removeSlotEffect();
    }
    else if (key == left || key == right)
        links.performanceModes()->stepFxSlot (key == left ? -1 : 1);
    else if (key == enter)
    {
        int target = 0, index = 0;
        juce::String title;
        bool multi = false;
        // fxTarget() has to run before the pad test, because it fills in the target and index
        // tested there.
        const auto reachable = links.effectsController() != nullptr && fxTarget (target, index, title, multi)
                               && (target != static_cast<int> (EffectChainTarget::pad) || (index >= 0 && index < numPads));
        if (reachable)
        {
            // Enter asks about removal on an occupied slot and opens the list, from its first
            // entry, on an empty one.
            if (fxSlotNode (target, index).isValid())
            {
                pages.fxRemovePending = true;
                links.performanceModes()->setTruncatePromptOpen (true);
            }
            else
            {
                pages.fxPickerOpen = true;
                pages.fxPickerIndex = 0;
            }
        }
    }
    host.refreshLcdPage();
}

void MasterControlEffectPages::handleDigit (int digit)
{
    // In both prompts 9 means yes and 7 means no. Another digit returns without redrawing and
    // leaves the prompt open.
    if (pages.fxPickerOpen)
    {
        if (digit == 9)
            addPickedEffect();
        else if (digit == 7)
            closeFxPicker();
        else
            return;
    }
    else if (pages.fxRemovePending)
    {
        if (digit == 9)
            removeSlotEffect();
        else if (digit == 7)
            cancelFxRemove();
        else
            return;
    }
    else if (digit >= 1 && digit <= slotCount)
        links.performanceModes()->selectFxSlot (digit - 1);
    else
        return;
    host.refreshLcdPage();
}

//==============================================================================
void MasterControlEffectPages::watchHistory (bool watch)
{
    // Asking for the state already in force does nothing, so repeated calls cannot register a
    // second listener.
    if (watch == (historyWatch != nullptr))
        return;
    if (watch)
    {
        historyWatch = std::make_unique<HistoryWatch> (*this);
        links.history().addChangeListener (historyWatch.get());
        return;
    }
    // The listener is taken off the history before it is destroyed, because the broadcaster keeps
    // a plain pointer to it.
    links.history().removeChangeListener (historyWatch.get());
    historyWatch.reset();
}

void MasterControlEffectPages::HistoryWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The mode is checked when the callback runs, since watching goes on outside the effect modes
    // and the manager may be gone.
    auto* modes = owner.links.performanceModes();
    if (modes == nullptr || (modes->getMode() != Mode::masterEffects && modes->getMode() != Mode::padEffects))
        return;
    // Selecting the slot that is already selected makes the manager take up its contents again
    // after the edit, before the page is redrawn.
    modes->selectFxSlot (modes->getFxSlot());
    owner.host.refreshLcdPage();
}
} // namespace tulo
