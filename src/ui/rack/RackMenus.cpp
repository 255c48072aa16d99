/*
 * Builds the rack's popup menus from slot trees, presets and names, and turns the item picked into
 * an edit through EffectsController or a call on the host. A build step and an apply step are
 * joined by showMenu(), which opens the menu asynchronously, so the rack may have changed before
 * the result arrives. The preset menus therefore capture the chain, and for a slot its instance
 * id, when built, while the other slot menus look the slot up again on applying. Selectable ids
 * start at 1, because JUCE reports a dismissed menu as 0.
 */
#include "ui/rack/RackMenus.h"

#include "edit/effects/EffectPresetStore.h"
#include "edit/effects/EffectsController.h"
#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"
#include "hosting/HostedEffect.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadGroupModel.h"
#include "ui/rack/FaceplateSpec.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackPresets.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

    constexpr int hostedParamsPerSubMenu = 40;

    // The host's kind number is cast straight to the enum, so the two numberings must stay in
    // step.
    EffectChainTarget targetOf (const RackMenuHost& host) { return static_cast<EffectChainTarget> (host.shownKind()); }

    /** The stored choice of an enumerated parameter: rounded half to even, within the choices. */
    int storedChoice (const juce::ValueTree& slot, const EffectParamDescriptor& descriptor)
    {
        // The default also stands in when the slot has no effectParams child at all.
        const auto value = static_cast<double> (slot.getChildWithName (ids::effectParams).getProperty (juce::Identifier (descriptor.id), descriptor.defaultValue));
        // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        const auto rounded = static_cast<int> (std::nearbyint (value));
        // Without the inner max, a parameter with no choices would give jlimit an upper bound of
        // -1, below its lower one.
        return juce::jlimit (0, std::max (0, descriptor.choices.size() - 1), rounded);
    }
} // namespace

RackMenus::RackMenus (RackMenuHost& hostToUse, EffectsController& effectsToUse, const IPadManager& padsToUse, const PadGroupModel& groupsToUse)
    : host (hostToUse), effects (effectsToUse), pads (padsToUse), groups (groupsToUse)
{
}

RackMenus::~RackMenus()
{
    // From here on the pending menu and dialog callbacks see null, before members such as
    // nameDialog are destroyed.
    masterReference.clear();
}

//==============================================================================
void RackMenus::MenuWithActions::addAction (const juce::String& text, std::function<void()> action)
{
    // Stored first, so that the new size is the item's id: the first action gets id 1 and sits at
    // index 0. Headers and separators add no action and so do not disturb the count.
    actions->push_back (std::move (action));
    menu.addItem (static_cast<int> (actions->size()), text, true, false);
}

void RackMenus::MenuWithActions::run (int result) const
{
    // A dismissed menu gives 0 and runs nothing.
    if (result >= 1 && result <= static_cast<int> (actions->size()))
        (*actions)[static_cast<size_t> (result - 1)]();
}

// The result callback is handed the object instead of capturing it. The weak reference is tested
// once here, so callers need no lifetime check of their own for the menu's result.
void RackMenus::showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (RackMenus&, int)> onResult)
{
    menu.setLookAndFeel (&lookAndFeel);
    juce::WeakReference<RackMenus> safe (this);
    menu.showMenuAsync (options, [safe, onResult] (int result)
                        {
        if (safe != nullptr)
            onResult (*safe, result); });
}

// 0 stands for an empty slot as well as for one without an id; callers take it as nothing to act
// on.
juce::int64 RackMenus::slotInstanceId (int slot) const
{
    const auto tree = host.shownSlotTree (slot);
    return tree.isValid() ? static_cast<juce::int64> (tree.getProperty (ids::effectInstanceId, 0)) : 0;
}

// Returns 0 for an empty slot, which buildPresetMenuForSlot() takes as nothing to offer.
int RackMenus::slotEffectType (int slot) const
{
    const auto tree = host.shownSlotTree (slot);
    return tree.isValid() ? static_cast<int> (effectCatalogue::typeForKey (tree.getProperty (ids::effectType).toString())) : 0;
}

//==============================================================================
juce::PopupMenu RackMenus::buildTargetMenu() const
{
    // The ids are not the host's kinds: items 1, 2 and 3 stand for kinds 2, 1 and 0.
    // applyTargetChoice() maps them back.
    juce::PopupMenu menu;
    menu.addItem (1, "Master", true, host.shownKind() == 2);
    menu.addItem (2, "Group", true, host.shownKind() == 1);
    menu.addItem (3, "Per-Pad", true, host.shownKind() == 0);
    return menu;
}

void RackMenus::applyTargetChoice (int result)
{
    if (result <= 0)
        return;
    // Groups count from 1, so the group view opens on group 1. The pad view opens on the selected
    // pad, and the master has just index 0.
    if (result == 2)
        host.retarget (1, 1);
    else if (result == 3)
        host.retarget (0, pads.getSelectedPad());
    else
        host.retarget (2, 0);
}

void RackMenus::showTargetMenu (juce::Rectangle<int> screenArea)
{
    showMenu (buildTargetMenu(), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [] (RackMenus& rack, int result)
              { rack.applyTargetChoice (result); });
}

juce::PopupMenu RackMenus::buildIndexMenu() const
{
    juce::PopupMenu menu;
    // Both lists use ids 1 to 32, but a group's index equals its id while a pad's is one lower,
    // hence the two different tick tests.
    for (int i = 0; i < 32; ++i)
    {
        if (host.shownKind() == 1)
            menu.addItem (i + 1, "Group " + juce::String (i + 1), true, i + 1 == host.shownIndex());
        else
            menu.addItem (i + 1, padLabels::padCode (i), true, i == host.shownIndex());
    }
    return menu;
}

void RackMenus::applyIndexChoice (int result, int kindAtOpening)
{
    // The same id means a group or a pad depending on the kind shown at opening. If the rack has
    // changed kind since, the result is dropped rather than read as the wrong thing. The master
    // has no index to choose.
    if (result <= 0 || result > 32 || host.shownKind() != kindAtOpening || host.shownKind() == 2)
        return;
    // Item 5 is group 5, but pad index 4.
    host.retarget (host.shownKind(), host.shownKind() == 1 ? result : result - 1);
}

void RackMenus::showIndexMenu (juce::Rectangle<int> screenArea)
{
    if (host.shownKind() == 2)
        return;
    // Remembered so that applyIndexChoice() can tell whether the list still fits the chain shown.
    const auto kind = host.shownKind();
    showMenu (buildIndexMenu(), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [kind] (RackMenus& rack, int result)
              { rack.applyIndexChoice (result, kind); });
}

//==============================================================================
RackMenus::MenuWithActions RackMenus::buildPresetMenuForSlot (int slot)
{
    MenuWithActions result;
    const auto type = slotEffectType (slot);
    const auto id = slotInstanceId (slot);
    // The menu stays empty, and showPresetMenuForSlot() then opens nothing.
    if (type == 0 || id == 0)
        return result;

    // Taken now and captured by value: the preset goes to the chain and instance the menu was
    // opened for, even if the rack shows another chain by the time an item is picked.
    const auto kind = targetOf (host);
    const auto index = host.shownIndex();
    const auto effectType = static_cast<EffectType> (type);
    juce::WeakReference<RackMenus> safe (this);

    RackMenuLookAndFeel::addSectionHeader (result.menu, "Factory");
    for (const auto& row : rackPresets::factoryEffectPresets())
        if (row.effectType == type)
        {
            const auto tree = rackPresets::effectPresetTree (row);
            result.addAction (row.name, [safe, kind, index, id, tree]
                              {
                if (safe != nullptr)
                    safe->effects.applyEffectPreset (kind, index, id, tree); });
        }

    // One list serves both the apply items here and the delete items at the end, so the two match.
    const auto userNames = effects.presetStore().collectTypedPresets (effectType);
    if (! userNames.isEmpty())
    {
        RackMenuLookAndFeel::addSectionHeader (result.menu, "User");
        for (const auto& name : userNames)
            result.addAction (name, [safe, kind, index, id, name, effectType]
                              {
                if (safe == nullptr)
                    return;
                // A preset deleted since the menu opened is an invalid tree: nothing changes.
                if (const auto preset = safe->effects.presetStore().findTypedPreset (name, effectType); preset.isValid())
                    safe->effects.applyEffectPreset (kind, index, id, preset); });
    }

    result.menu.addSeparator();
    // The name prompt and the overwrite question each answer later, so every stage tests the weak
    // reference again before it uses the object.
    result.addAction (juce::String (juce::CharPointer_UTF8 ("Save as\xe2\x80\xa6")), [safe, kind, index, id, effectType]
                      {
        if (safe == nullptr)
            return;
        safe->promptForPresetName ("Save effect preset", effectCatalogue::displayName (effectType), [safe, kind, index, id, effectType] (const juce::String& name)
                                   {
            if (safe == nullptr)
                return;
            // Shared by both ways below: run at once for a new name, or after the user has
            // confirmed an overwrite.
            const auto save = [safe, name, kind, index, id]
            {
                if (safe != nullptr)
                    safe->effects.saveEffectPreset (name, kind, index, id);
            };
            // Asked of the store once the name is known; the names collected at opening may be out
            // of date by then.
            if (safe->effects.presetStore().findTypedPreset (name, effectType).isValid())
                safe->confirmAndRun ("Overwrite preset?", "A preset named " + quoted (name) + " already exists. Overwrite it?", save);
            else
                save(); }); });

    // Deletion goes by name and type through a confirmation. It changes the store and leaves the
    // slot's settings as they are.
    for (const auto& name : userNames)
        result.addAction ("Delete " + quoted (name), [safe, name, effectType]
                          {
            if (safe == nullptr)
                return;
            safe->confirmAndRun ("Delete preset?", "Delete the preset " + quoted (name) + "? This cannot be undone.", [safe, name, effectType]
                                 {
                if (safe != nullptr)
                    safe->effects.presetStore().deleteTypedPreset (name, effectType); }); });
    return result;
}

void RackMenus::showPresetMenuForSlot (int slot)
{
    // Only the bays 0 to 7 have a control to anchor the menu to.
    if (! juce::isPositiveAndBelow (slot, RackMenuHost::numBays))
        return;
    auto built = buildPresetMenuForSlot (slot);
    if (built.isEmpty())
        return;
    auto& anchor = host.presetMenuAnchor (slot);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&anchor).withTargetScreenArea (anchor.getScreenBounds());
    // The action list has to outlast this call, while the menu itself moves into showMenu(). The
    // callback puts the list into a fresh MenuWithActions and lets run() find the action by id.
    const auto actions = built.actions;
    showMenu (std::move (built.menu), options, [actions] (RackMenus&, int result)
              {
        MenuWithActions chosen;
        chosen.actions = actions;
        chosen.run (result); });
}

// The whole chain's counterpart of buildPresetMenuForSlot(). Its edits carry only the chain's kind
// and index, with no instance id, and its user presets come from the store's untyped calls.
RackMenus::MenuWithActions RackMenus::buildChainPresetMenu()
{
    MenuWithActions result;
    const auto kind = targetOf (host);
    const auto index = host.shownIndex();
    juce::WeakReference<RackMenus> safe (this);

    RackMenuLookAndFeel::addSectionHeader (result.menu, "Factory");
    for (const auto& row : rackPresets::factoryChainPresets())
    {
        const auto tree = rackPresets::chainPresetTree (row);
        result.addAction (row.name, [safe, kind, index, tree]
                          {
            if (safe != nullptr)
                safe->effects.applyChainPreset (kind, index, tree); });
    }

    const auto userNames = effects.presetStore().collectPresets();
    if (! userNames.isEmpty())
    {
        RackMenuLookAndFeel::addSectionHeader (result.menu, "User");
        for (const auto& name : userNames)
            result.addAction (name, [safe, kind, index, name]
                              {
                // The menu kept just the name, so a preset deleted in the meantime is found
                // invalid and the chain stays as it is.
                if (safe == nullptr)
                    return;
                if (const auto preset = safe->effects.presetStore().findPreset (name); preset.isValid())
                    safe->effects.applyChainPreset (kind, index, preset); });
    }

    result.menu.addSeparator();
    // Follows the same steps as saving a slot's preset: ask for a name, look for that name in the
    // store, then save directly or after a confirmation.
    result.addAction (juce::String (juce::CharPointer_UTF8 ("Save chain as\xe2\x80\xa6")), [safe, kind, index]
                      {
        if (safe == nullptr)
            return;
        safe->promptForPresetName ("Save chain preset", "My Chain", [safe, kind, index] (const juce::String& name)
                                   {
            if (safe == nullptr)
                return;
            const auto save = [safe, name, kind, index]
            {
                if (safe != nullptr)
                    safe->effects.saveChainPreset (name, kind, index);
            };
            if (safe->effects.presetStore().findPreset (name).isValid())
                safe->confirmAndRun ("Overwrite chain preset?", "A chain preset named " + quoted (name) + " already exists. Overwrite it?", save);
            else
                save(); }); });

    for (const auto& name : userNames)
        result.addAction ("Delete " + quoted (name), [safe, name]
                          {
            if (safe == nullptr)
                return;
            safe->confirmAndRun ("Delete chain preset?", "Delete the chain preset " + quoted (name) + "? This cannot be undone.", [safe, name]
                                 {
                if (safe != nullptr)
                    safe->effects.presetStore().deletePreset (name); }); });
    return result;
}

void RackMenus::showChainPresetMenu (juce::Rectangle<int> screenArea)
{
    // No test for an empty menu is needed: the save item is added whatever presets exist.
    auto built = buildChainPresetMenu();
    const auto actions = built.actions;
    showMenu (std::move (built.menu), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [actions] (RackMenus&, int result)
              {
        MenuWithActions chosen;
        chosen.actions = actions;
        chosen.run (result); });
}

//==============================================================================
void RackMenus::promptForPresetName (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onName)
{
    // One prompt at a time: a second would replace nameDialog while the first is still modal. A
    // request made meanwhile is dropped, and its onName is never called.
    if (namePromptOpen)
        return;
    namePromptOpen = true;
    juce::WeakReference<RackMenus> safe (this);
    auto done = [safe, onName] (int result, juce::String text)
    {
        if (safe == nullptr)
            return;
        // Cleared on cancel as well as on saving, and before onName runs, so that onName may
        // itself open another prompt.
        safe->namePromptOpen = false;
        // " Warm " is saved as "Warm", and a name of nothing but spaces counts as a cancel.
        const auto name = text.trim();
        if (result == 1 && name.isNotEmpty() && onName != nullptr)
            onName (name);
    };

    // A prompt supplied here replaces the window. It has to call `done` for a cancel too, or
    // namePromptOpen stays set and later prompts are dropped.
    if (prompts.askName != nullptr)
    {
        prompts.askName (title, initialText, std::move (done));
        return;
    }

    nameDialog = std::make_unique<juce::AlertWindow> (title, "Name:", juce::MessageBoxIconType::NoIcon);
    nameDialog->addTextEditor ("name", initialText, {}, false);
    nameDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The final false keeps JUCE from deleting the window when it is dismissed, since nameDialog
    // owns it. JUCE takes over the callback object.
    nameDialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe, done] (int result)
                                                                            {
        if (safe == nullptr)
            return;
        // The text has to be read before the window is deleted, because the editor goes with it.
        const auto text = safe->nameDialog != nullptr ? safe->nameDialog->getTextEditorContents ("name") : juce::String();
        // Deleting the window inside its own modal callback is safe: JUCE calls this after the
        // modal state has ended and holds no reference to it.
        safe->nameDialog.reset();
        done (result, text); }),
                                 false);
}

void RackMenus::confirmAndRun (const juce::String& title, const juce::String& message, std::function<void()> action)
{
    // This callback holds no reference to the object, so an action that needs one must carry and
    // test its own, as the preset menus' actions do.
    auto done = [action] (bool ok)
    {
        if (ok && action != nullptr)
            action();
    };
    if (prompts.askConfirm != nullptr)
    {
        prompts.askConfirm (title, message, std::move (done));
        return;
    }
    // Given a callback, the box returns at once and answers later; result 1 is the OK button.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, "OK", "Cancel", nullptr,
                                        juce::ModalCallbackFunction::create ([done] (int result)
                                                                             { done (result == 1); }));
}

//==============================================================================
juce::PopupMenu RackMenus::buildSidechainMenu (int slot) const
{
    juce::PopupMenu menu;
    const auto tree = host.shownSlotTree (slot);
    // Covers an invalid tree as well, since slotInstanceId() gives 0 for that.
    if (slotInstanceId (slot) == 0)
        return menu;
    if (! effectCatalogue::usesSidechain (effectCatalogue::typeForKey (tree[ids::effectType].toString())))
        return menu;

    const auto code = parseSidechainSource (tree[ids::sidechainSource].toString());
    // Same numbering as the inspector's box: code 0 is item 2, code 31 is item 33, the last pad,
    // and code 32 is item 34, the first group. A negative code ticks "None".
    const auto ticked = code < 0 ? 1 : code + 2;
    menu.addItem (1, "None", true, ticked == 1);
    // The ids run on across both submenus, so the result alone tells a pad from a group.
    juce::PopupMenu padItems, groupItems;
    for (int item = 2; item <= 33; ++item)
        padItems.addItem (item, sidechainSourceLabel (item), true, item == ticked);
    for (int item = 34; item <= 65; ++item)
        groupItems.addItem (item, sidechainSourceLabel (item), true, item == ticked);
    menu.addSubMenu ("Pad", padItems);
    menu.addSubMenu ("Group", groupItems);
    return menu;
}

void RackMenus::showFaceplateSidechainMenu (int slot, juce::Rectangle<int> screenArea)
{
    auto menu = buildSidechainMenu (slot);
    if (menu.getNumItems() == 0)
        return;
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [slot] (RackMenus& rack, int result)
              { rack.applySidechainChoice (slot, result); });
}

void RackMenus::applySidechainChoice (int slot, int result)
{
    // Read afresh, because the slot may have been emptied or refilled while the menu was open. The
    // sidechain test is repeated below for the same reason.
    const auto id = slotInstanceId (slot);
    if (result <= 0 || id == 0)
        return;
    if (! effectCatalogue::usesSidechain (effectCatalogue::typeForKey (host.shownSlotTree (slot)[ids::effectType].toString())))
        return;
    effects.setSidechainSource (targetOf (host), host.shownIndex(), id, sidechainSourceForChoice (result));
    // Has the bay's faceplate drawn again after the change of source.
    host.repaintFaceplate (slot);
}

//==============================================================================
juce::PopupMenu RackMenus::buildEnumMenu (int slot) const
{
    juce::PopupMenu menu;
    // The bay range is tested before the host is asked for a faceplate.
    if (! juce::isPositiveAndBelow (slot, RackMenuHost::numBays) || slotInstanceId (slot) == 0)
        return menu;
    const auto* spec = host.faceplateSpecOf (slot);
    // Without a choice parameter on the faceplate there is nothing to list, and the empty menu is
    // never shown.
    if (spec == nullptr || spec->choiceParamId.isEmpty())
        return menu;
    const auto tree = host.shownSlotTree (slot);
    const auto* descriptor = effectCatalogue::findParamDescriptor (effectCatalogue::typeForKey (tree[ids::effectType].toString()), spec->choiceParamId);
    if (descriptor == nullptr || descriptor->choices.isEmpty())
        return menu;
    // Rounded and limited to the list, so a stored value that is off the grid or out of range
    // still ticks an item.
    const auto current = storedChoice (tree, *descriptor);
    for (int i = 0; i < descriptor->choices.size(); ++i)
        menu.addItem (i + 1, descriptor->choices[i], true, i == current);
    return menu;
}

void RackMenus::showFaceplateEnumMenu (int slot, juce::Rectangle<int> screenArea)
{
    auto menu = buildEnumMenu (slot);
    if (menu.getNumItems() == 0)
        return;
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [slot] (RackMenus& rack, int result)
              { rack.applyFaceplateEnumChoice (slot, result); });
}

void RackMenus::applyFaceplateEnumChoice (int slot, int result)
{
    if (result < 1 || ! juce::isPositiveAndBelow (slot, RackMenuHost::numBays))
        return;
    // Everything buildEnumMenu() checked is checked again, since the slot may hold another effect
    // by now.
    const auto id = slotInstanceId (slot);
    const auto* spec = host.faceplateSpecOf (slot);
    if (id == 0 || spec == nullptr || spec->choiceParamId.isEmpty())
        return;
    const auto* descriptor = effectCatalogue::findParamDescriptor (effectCatalogue::typeForKey (host.shownSlotTree (slot)[ids::effectType].toString()), spec->choiceParamId);
    if (descriptor == nullptr || descriptor->choices.isEmpty())
        return;
    // Item 3 stores choice 2, as the float 2.0. The limit matters if the slot now holds an effect
    // with fewer choices than the menu listed.
    const auto choice = juce::jlimit (0, descriptor->choices.size() - 1, result - 1);
    effects.setParam (targetOf (host), host.shownIndex(), id, descriptor->id, static_cast<float> (choice));
    // The text comes from the limited choice, so the LCD shows what was stored and not the raw
    // menu result.
    host.showFaceplateChoice (slot, descriptor->choices[choice]);
}

juce::String RackMenus::faceplateEnumText (int bay) const
{
    const auto* spec = host.faceplateSpecOf (bay);
    if (spec == nullptr || spec->choiceParamId.isEmpty())
        return {};
    const auto tree = host.shownSlotTree (bay);
    const auto* descriptor = effectCatalogue::findParamDescriptor (effectCatalogue::typeForKey (tree[ids::effectType].toString()), spec->choiceParamId);
    if (descriptor == nullptr)
        return {};
    // A parameter without named choices is shown as its rounded number: 3.7 reads "4".
    if (descriptor->choices.isEmpty())
    {
        const auto value = static_cast<double> (tree.getChildWithName (ids::effectParams).getProperty (juce::Identifier (descriptor->id), descriptor->defaultValue));
        return juce::String (static_cast<int> (std::nearbyint (value)));
    }
    // storedChoice() has already limited the index to the list.
    return descriptor->choices[storedChoice (tree, *descriptor)];
}

juce::String RackMenus::sidechainSourceLabel (int itemId) const
{
    // Item 2 is pad 0 and item 33 is pad 31. A pad without a loaded name is shown by its code
    // alone.
    if (itemId >= 2 && itemId <= 33)
    {
        const auto name = padLabels::loadedPadName (pads, itemId - 2).trim();
        return "Pad " + padLabels::padCode (itemId - 2) + (name.isNotEmpty() ? " - " + name : juce::String());
    }
    if (itemId >= 34 && itemId <= 65)
    {
        const auto group = itemId - 33;
        const auto label = "Group " + juce::String (group);
        // An unnamed group is shown by its number alone.
        if (! groups.hasGroupName (group))
            return label;
        const auto name = groups.getGroupDisplayName (group).trim();
        // A group whose name is just its own label is not written twice: "Group 3" stays as it is,
        // while "Drums" gives "Group 3 - Drums".
        return name.isNotEmpty() && name != label ? label + " - " + name : label;
    }
    // Item 1 ends here, and so does an id outside both ranges.
    return "None";
}

//==============================================================================
const Effect* RackMenus::liveEffectOf (int slot)
{
    // Looked up by instance id on each call and not kept, so a removed effect's pointer does not
    // linger here.
    const auto id = slotInstanceId (slot);
    return id != 0 ? effects.findEffect (targetOf (host), host.shownIndex(), id) : nullptr;
}

juce::PopupMenu RackMenus::buildHostedKnobParamMenu (int slot, int knob, juce::StringArray& itemParams)
{
    juce::PopupMenu menu;
    // itemParams runs parallel to the ids: item i + 1 is entry i. Clearing it first leaves it
    // empty when the method returns early.
    itemParams.clear();
    const auto* hosted = dynamic_cast<const HostedEffect*> (liveEffectOf (slot));
    // The cast gives null both for a missing effect and for one that is not hosted.
    if (hosted == nullptr || ! juce::isPositiveAndBelow (knob, HostedEffect::numKnobParams) || hosted->getPluginInstance() == nullptr)
        return menu;
    // The smallest of the three bounds, so that indexing the descriptors by knob stays within
    // them.
    const auto knobs = juce::jmin (HostedEffect::numKnobParams, hosted->knobCount(), static_cast<int> (hosted->descriptors.size()));
    if (knob >= knobs)
        return menu;
    // Two lists are in play: the effect's own descriptors hold what the knobs show, in knob order,
    // while parameters().descriptors holds the parameters to pick from.
    const auto current = hosted->descriptors[static_cast<size_t> (knob)].id;

    const auto& params = hosted->parameters().descriptors;
    const auto n = static_cast<int> (params.size());
    const auto itemOf = [&params, &current] (juce::PopupMenu& into, int i)
    {
        const auto& p = params[static_cast<size_t> (i)];
        into.addItem (i + 1, p.name.isNotEmpty() ? p.name : p.id, true, p.id == current);
    };
    // Filled in list order before any splitting, so an id finds its parameter whichever submenu
    // the item sits in.
    for (const auto& p : params)
        itemParams.add (p.id);

    if (n <= hostedParamsPerSubMenu)
    {
        for (int i = 0; i < n; ++i)
            itemOf (menu, i);
        return menu;
    }
    // 100 parameters give "Parameters 1-40", "41-80" and "81-100". The ids continue across the
    // submenus, and the one holding the knob's current parameter is ticked itself, so it can be
    // found without opening each.
    for (int first = 0; first < n; first += hostedParamsPerSubMenu)
    {
        const auto last = std::min (n, first + hostedParamsPerSubMenu);
        juce::PopupMenu sub;
        auto holdsCurrent = false;
        for (int i = first; i < last; ++i)
        {
            itemOf (sub, i);
            holdsCurrent = holdsCurrent || params[static_cast<size_t> (i)].id == current;
        }
        menu.addSubMenu ("Parameters " + juce::String (first + 1) + "-" + juce::String (last), sub, true, nullptr, holdsCurrent);
    }
    return menu;
}

void RackMenus::showHostedKnobParamMenu (int slot, int knob, juce::Rectangle<int> screenArea)
{
    juce::StringArray itemParams;
    auto menu = buildHostedKnobParamMenu (slot, knob, itemParams);
    if (menu.getNumItems() == 0)
        return;
    // The parameter ids are captured as strings, so a pick means the parameter the user read, even
    // if the plug-in's list has changed since. assignHostedKnobParam() then checks that it still
    // exists.
    showMenu (std::move (menu), juce::PopupMenu::Options().withTargetScreenArea (screenArea), [slot, knob, itemParams] (RackMenus& rack, int result)
              {
        if (result >= 1 && result <= itemParams.size())
            rack.assignHostedKnobParam (slot, knob, itemParams[result - 1]); });
}

void RackMenus::assignHostedKnobParam (int slot, int knob, const juce::String& paramId)
{
    const auto id = slotInstanceId (slot);
    if (id == 0 || paramId.isEmpty() || ! juce::isPositiveAndBelow (knob, HostedEffect::numKnobParams))
        return;
    // Fetched again, as the effect or its plug-in may have gone while the menu was open.
    const auto* hosted = dynamic_cast<const HostedEffect*> (liveEffectOf (slot));
    if (hosted == nullptr || hosted->getPluginInstance() == nullptr)
        return;

    const auto assigned = juce::jmin (HostedEffect::numKnobParams, hosted->knobCount(), static_cast<int> (hosted->descriptors.size()));
    juce::StringArray knobIds;
    // The list gets one entry per knob, numKnobParams in all, with an empty string for a knob that
    // has no parameter.
    for (int k = 0; k < HostedEffect::numKnobParams; ++k)
        knobIds.add (k < assigned ? hosted->descriptors[static_cast<size_t> (k)].id : juce::String());
    // Picking the parameter the knob already shows makes no edit.
    if (knob >= assigned || knobIds[knob] == paramId)
        return;
    const auto& params = hosted->parameters().descriptors;
    // An id the plug-in no longer offers is refused before it reaches the stored assignment.
    if (std::none_of (params.begin(), params.end(), [&paramId] (const EffectParamDescriptor& p)
                      { return p.id == paramId; }))
        return;

    // The knob that already shows the parameter takes this knob's old one: the two swap.
    if (const auto other = knobIds.indexOf (paramId); other >= 0)
        knobIds.set (other, knobIds[knob]);
    // Must follow the swap, which still reads this knob's old id. With knobs A, B, C, putting C on
    // the first gives C, B, A.
    knobIds.set (knob, paramId);
    // The whole list goes in one call, so both halves of a swap arrive together.
    effects.setHostedKnobParams (targetOf (host), host.shownIndex(), id, knobIds);
}
} // namespace tulo
