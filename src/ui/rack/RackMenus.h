#pragma once

#include "ui/rack/RackMenuHost.h"
#include "ui/rack/RackMenuLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EffectsController;
class Effect;
class PadGroupModel;
class IPadManager;

/** The rack's popup menus and name and confirm dialogs: the target and index chips, the chain
    and effect presets, and the faceplates' sidechain, choice and hosted-knob menus. Each menu
    is built by a function the tests can read and acted on by another; the show functions open
    it asynchronously at the area given. Message thread only. */
class RackMenus
{
public:
    RackMenus (RackMenuHost& host, EffectsController& effects, const IPadManager& pads, const PadGroupModel& groups);
    ~RackMenus();

    /** A built menu and the actions of its numbered items: id r runs action r - 1. */
    class MenuWithActions
    {
    public:
        void addAction (const juce::String& text, std::function<void()> action);
        void run (int result) const;
        juce::PopupMenu& getMenu() noexcept { return menu; }
        const juce::PopupMenu& getMenu() const noexcept { return menu; }
        bool isEmpty() const noexcept { return actions->empty(); }
        int size() const noexcept { return static_cast<int> (actions->size()); }

    private:
        friend class RackMenus;
        juce::PopupMenu menu;
        std::shared_ptr<std::vector<std::function<void()>>> actions = std::make_shared<std::vector<std::function<void()>>>();
    };

    /** Where the dialogs go; tests set them to answer. `askName` ends with the button's result
        (1 save) and the entered text; `askConfirm` with true for OK. */
    struct PromptHooks
    {
        std::function<void (const juce::String& title, const juce::String& initialText, std::function<void (int, juce::String)> done)> askName;
        std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)> done)> askConfirm;
    };
    void setPromptHooks (PromptHooks hooks) { prompts = std::move (hooks); }

    void showTargetMenu (juce::Rectangle<int> screenArea);
    void showIndexMenu (juce::Rectangle<int> screenArea);
    void showChainPresetMenu (juce::Rectangle<int> screenArea);
    void showPresetMenuForSlot (int slot);
    void showFaceplateSidechainMenu (int slot, juce::Rectangle<int> screenArea);
    void showFaceplateEnumMenu (int slot, juce::Rectangle<int> screenArea);
    void showHostedKnobParamMenu (int slot, int knob, juce::Rectangle<int> screenArea);

    juce::PopupMenu buildTargetMenu() const;
    void applyTargetChoice (int result);
    juce::PopupMenu buildIndexMenu() const;
    /** Ignored when the target kind is no longer the one the menu was opened for. */
    void applyIndexChoice (int result, int kindAtOpening);
    /** Empty (no items) when the slot gets no menu. */
    MenuWithActions buildPresetMenuForSlot (int slot);
    MenuWithActions buildChainPresetMenu();
    juce::PopupMenu buildSidechainMenu (int slot) const;
    void applySidechainChoice (int slot, int result);
    juce::PopupMenu buildEnumMenu (int slot) const;
    void applyFaceplateEnumChoice (int slot, int result);
    /** The parameter ids of the items, by item id - 1, are written to `itemParams`. */
    juce::PopupMenu buildHostedKnobParamMenu (int slot, int knob, juce::StringArray& itemParams);
    void assignHostedKnobParam (int slot, int knob, const juce::String& paramId);

    /** At most one name dialog at a time; the callback gets a trimmed, non-empty name. */
    void promptForPresetName (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onName);
    bool isNamePromptOpen() const noexcept { return namePromptOpen; }
    juce::AlertWindow* getNameDialog() const noexcept { return nameDialog.get(); }
    void confirmAndRun (const juce::String& title, const juce::String& message, std::function<void()> action);

    /** The choice the faceplate's LCD shows: the label of the stored choice parameter. */
    juce::String faceplateEnumText (int bay) const;
    juce::String sidechainSourceLabel (int itemId) const;

    RackMenuLookAndFeel& getLookAndFeel() noexcept { return lookAndFeel; }

private:
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (RackMenus&, int)> onResult);
    juce::int64 slotInstanceId (int slot) const;
    int slotEffectType (int slot) const;
    const Effect* liveEffectOf (int slot);

    RackMenuHost& host;
    EffectsController& effects;
    const IPadManager& pads;
    const PadGroupModel& groups;
    RackMenuLookAndFeel lookAndFeel;
    PromptHooks prompts;
    bool namePromptOpen = false;
    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RackMenus)
    JUCE_DECLARE_NON_COPYABLE (RackMenus)
};
} // namespace tulo
