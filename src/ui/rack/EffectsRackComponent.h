#pragma once

#include "edit/MidiAssignController.h"
#include "edit/effects/EffectsController.h"
#include "hosting/PluginBrowserModel.h"
#include "state/BankSwitchListener.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/rack/EffectFaceplateComponent.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/rack/HostedFaceplateComponent.h"
#include "ui/rack/MixOverlayView.h"
#include "ui/rack/RackSliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class ButtonComponent;
class Effect;

namespace help
{
    class HelpToggleButton;
}

/** The popup menus of the rack: the machine's menu look with its own section headers. */
class RackMenuLookAndFeel : public PadMenuLookAndFeel
{
public:
    RackMenuLookAndFeel() : PadMenuLookAndFeel (false) {}

    /** The id of a section header item; it is disabled, so no menu ever returns it. */
    static constexpr int sectionHeaderId = -0x5ec7;

    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    /** JUCE 7 sizes its own section headers as items half again as high; ours are the menu
        font's height plus 12. */
    void getIdealSectionHeaderSize (const juce::String& text, int standardMenuItemHeight, int& idealWidth, int& idealHeight);

    /** A section header drawn and sized as above: a custom item, since JUCE 7 gives its own
        headers a fixed size. */
    static void addSectionHeader (juce::PopupMenu& menu, const juce::String& title);
    static bool isSectionHeader (const juce::PopupMenu::Item& item) noexcept;
};

/** The view in which the user builds and tweaks one effect chain (a pad's, a group's or the
    master's): the chain's first eight slots as eight bays in a scrolling strip, each holding a
    faceplate, a compact row of buttons, or an add zone. It owns no chain data: every read goes
    to the effects controller's tree and every change to the controller, as undoable steps;
    while a stored mix plays in place of the project's chains it shows that mix's chain,
    read-only. Message thread only. */
class EffectsRackComponent : public juce::Component, public BankSwitchListener, public EffectsController::ChainListener, public help::HelpTargetProvider, public juce::Timer
{
public:
    static constexpr int numBays = 8;
    static constexpr int timerIntervalMs = 66;
    static constexpr int flashTicks = 4;
    static constexpr int hostedType = 22;
    static constexpr int reverbType = 19;

    /** One open knob drag of a faceplate: which effect, the value it started from, and what it
        edits, so that a drag given up can put that value back. */
    struct PendingGesture
    {
        enum Edit
        {
            parameter = 0,
            wetDry = 1,
            dryWet = 2
        };

        bool active = false;
        juce::int64 instanceId = 0;
        float startValue = 0.0f;
        int edit = parameter;
        juce::String paramId;
    };

    /** A small LCD chip that runs its callback on a left click released inside it. */
    class LcdChipButton : public juce::Component
    {
    public:
        explicit LcdChipButton (const juce::String& chipText) : text (chipText) {}

        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

        juce::String text;
        std::function<void()> onClick;
    };

    /** The content of the rack's viewport: the eight bays; it hands its drawing, layout and
        mouse handling to the rack. */
    class SlotStrip : public juce::Component, public help::HelpTargetProvider
    {
    public:
        explicit SlotStrip (EffectsRackComponent& owner) : rack (&owner) {}

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    private:
        EffectsRackComponent* rack;
    };

    /** The controls of one bay, all children of the strip. */
    struct SlotControls
    {
        explicit SlotControls (int bay);
        ~SlotControls();

        juce::Label indexLabel;
        juce::TextButton nameButton, bypassButton { "Byp" }, removeButton { "X" }, upButton { juce::CharPointer_UTF8 ("\xe2\x96\xb2") },
            downButton { juce::CharPointer_UTF8 ("\xe2\x96\xbc") }, presetButton { "Pre" };
        juce::Slider wetDrySlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
        juce::Label wetDryLabel;
        EffectFaceplateComponent faceplate;
        juce::String choiceText;
        HostedFaceplateComponent hostedFaceplate;
        std::unique_ptr<ButtonComponent> faceUp, faceDown, faceRemove;
        LcdChipButton presetChip { "Preset" };
    };

    explicit EffectsRackComponent (PluginProcessor& processor);
    ~EffectsRackComponent() override;

    //==============================================================================
    void open();
    /** Ends any open edit, switches the target (0 pad 0..31, 1 group 1..32, 2 master), clears
        the selection, scrolls to the top and opens. */
    void openForTarget (int kind, int index);
    void close();
    /** Selects, scrolls to and flashes the bay of the effect; nothing when it is not in 0..7. */
    void revealEffect (juce::int64 instanceId);
    void rebuild();
    void setMidiAssignController (MidiAssignController* controller);

    std::function<void (int kind, int index, juce::int64 instanceId)> onOpenPluginEditor;
    std::function<void (int kind, int index)> onToggleSolo;
    std::function<void()> onUndo;
    std::function<void()> onRedo;

    //==============================================================================
    juce::ValueTree shownSlotTree (int slot) const;
    juce::int64 slotInstanceId (int slot) const;
    int slotEffectType (int slot) const;
    void selectSlot (int slot);
    void showPadChain (int pad);
    void scrollToSlot (int slot);
    bool isTargetSoloed() const;
    bool canSoloTarget() const;
    void closePicker();

    int getTargetKind() const noexcept { return targetKind; }
    int getTargetIndex() const noexcept { return targetIndex; }
    int getSelectedSlot() const noexcept { return selectedSlot; }
    int getFlashBay() const noexcept { return flashBay; }
    int getFlashCountdown() const noexcept { return flashCountdown; }
    int getPendingInsertSlot() const noexcept { return pendingInsertSlot; }
    int getHoveredBay() const noexcept { return hoveredBay; }
    const PendingGesture& getPendingGesture() const noexcept { return pendingGesture; }
    /** A knob, row slider or inspector slider of the rack is being dragged. */
    bool isDragInProgress() const noexcept { return pendingGesture.active || sliderDrag.isOpen(); }
    const RackSliderDrag& getSliderDrag() const noexcept { return sliderDrag; }
    const MixOverlayView& getMixOverlay() const noexcept { return mixOverlay; }
    SlotControls& getSlotControls (int bay) { return *slots[static_cast<size_t> (bay)]; }
    SlotStrip& getStrip() noexcept { return strip; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    EffectPickerComponent& getPicker() noexcept { return picker; }
    juce::ComboBox& getSidechainBox() noexcept { return sidechainBox; }
    const std::vector<std::unique_ptr<juce::Slider>>& getInspectorSliders() const noexcept { return inspectorSliders; }
    juce::Rectangle<int> getBayBounds (int bay) const { return bayBounds[static_cast<size_t> (bay)]; }
    juce::Rectangle<int> getSoloButtonArea() const noexcept { return soloArea; }
    juce::Rectangle<int> getTransportButtonArea() const noexcept { return transportArea; }
    juce::Rectangle<int> getCloseBoxArea() const noexcept { return closeArea; }
    juce::Rectangle<int> getDspMeterArea() const noexcept { return dspArea; }
    juce::Rectangle<int> getTargetChipArea() const noexcept { return targetChip; }
    juce::Rectangle<int> getIndexChipArea() const noexcept { return indexChip; }
    juce::Rectangle<int> getChainPresetChipArea() const noexcept { return presetChip; }
    help::HelpToggleButton& getHelpButton() noexcept { return *helpButton; }
    RackMenuLookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

    /** The DSP load the meter shows (1 = full); the timer hands it the engine's reading. */
    void showDspLoad (float load);
    float getDspLoadShown() const noexcept { return dspLoadShown; }

    //==============================================================================
    // Layout and painting.

    juce::Rectangle<int> headerArea() const;
    juce::Rectangle<int> closeBoxArea() const;
    juce::Rectangle<int> dspMeterArea() const;
    void layoutContent();
    int layoutBays (int width);
    void layoutSlotRows();
    void paintSlotBays (juce::Graphics& g);
    int emptyBayAt (juce::Point<int> point, bool hover) const;
    void setHoveredBay (juce::Point<int> point);

    static void paintLcdChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool dimmed);
    static juce::String targetKindLabel (int kind);
    static juce::String targetIndexWord (int kind);
    static juce::String dspMeterText (float load);
    static juce::Colour dspBarColour (float load);
    /** What the inspector asks for, and what it gets of `rest` pixels below the chips. */
    static int inspectorHeightWanted (bool sidechainShown, int sliders);
    static int inspectorHeightGiven (int wanted, int rest);
    /** A faceplate of width/height `aspect` in bay `bay` of the area, as laid out there. */
    static juce::Rectangle<int> faceplateBoundsIn (juce::Rectangle<int> bayArea, int bay, float aspect);

    //==============================================================================
    // Menus and dialogs. Each menu is built by a function the tests can read and acted on by
    // another; the show functions open it asynchronously below the control it belongs to.

    /** A built menu and the actions of its numbered items: id r runs action r - 1. */
    struct MenuWithActions
    {
        juce::PopupMenu menu;
        std::shared_ptr<std::vector<std::function<void()>>> actions = std::make_shared<std::vector<std::function<void()>>>();

        void addAction (const juce::String& text, std::function<void()> action);
        void run (int result) const;
    };

    /** Where the rack's dialogs go; tests replace them to answer. `askName` ends with the
        button's result (1 save) and the entered text; `askConfirm` with true for OK. */
    struct PromptHooks
    {
        std::function<void (const juce::String& title, const juce::String& initialText, std::function<void (int, juce::String)> done)> askName;
        std::function<void (const juce::String& title, const juce::String& message, std::function<void (bool)> done)> askConfirm;
    };
    PromptHooks prompts;

    void showTargetMenu();
    void showIndexMenu();
    void showChainPresetMenu();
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

    /** The choice the faceplate's LCD shows: the label of the stored choice parameter. */
    juce::String faceplateEnumText (int bay) const;
    juce::String sidechainSourceLabel (int itemId) const;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void bankSwitched (int) override {}
    void selectedPadChanged (int pad) override;
    void chainChanged (EffectChainTarget target, int index) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    /** The slot rows' and empty bays' help target at a point of the strip. */
    help::HelpTarget slotHelpTargetAt (juce::Point<int> position);
    void timerCallback() override;

private:
    friend class SlotStrip;

    EffectChainTarget target() const noexcept { return static_cast<EffectChainTarget> (targetKind); }
    EffectsController& effects();
    EditHistory& history();
    int overlayMixId();
    void followPad (int pad);
    void bindSlot (int bay);
    void rebuildBay (int bay, bool readOnly);
    void rebuildInspector (bool readOnly);
    /** Deletes the inspector's sliders, ending a drag on one of them first as its release
        would: a deleted slider never reports its own end. */
    void clearInspector();
    RackSliderDrag::Edit sliderEdit (juce::int64 instanceId, const juce::String& paramId) const;
    void repaintBay (int bay);
    void bindPicker();

    // Bay and faceplate actions.
    void toggleBypass (int bay);
    void removeSlot (int bay);
    void moveSlot (int bay, int delta);
    bool faceButtonsLive() const noexcept { return ! mixOverlay.active; }
    void beginGesture (int bay, bool faceplateDisabled, int edit, const juce::String& paramId, float value);
    void changeGesture (bool faceplateDisabled, float value);
    void endGesture (int bay, bool faceplateDisabled, float value);
    void cancelGesture();
    void applyLive (juce::int64 id, int edit, const juce::String& paramId, float value);
    void applySidechainFromBox();
    void builtInChosen (EffectType type);
    void pluginChosen (const juce::String& pluginId);
    juce::String sidechainText (int bay) const;
    int modeIndexOf (int bay) const;
    void modeSelected (int bay, int mode);
    void retarget (int kind, int index);
    void confirmAndRun (const juce::String& title, const juce::String& message, std::function<void()> action);
    void showMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (EffectsRackComponent&, int)> onResult);
    juce::PopupMenu::Options optionsAtChip (juce::Rectangle<int> chip);
    const Effect* liveEffectOf (int slot);

    PluginProcessor& processor;
    int targetKind = 2;
    int targetIndex = 0;
    int selectedSlot = -1;
    int flashBay = -1, flashCountdown = 0;
    int hoveredBay = -1;
    int pickerBay = -1, pendingInsertSlot = -1;
    juce::Rectangle<int> transportArea, soloArea, closeArea, dspArea, targetChip, indexChip, presetChip;
    bool transportShownRunning = false;
    bool soloShown = false;
    int lastTriggeredPadSeen = -1;
    bool closeHovered = false;
    float dspLoadShown = 0.0f;
    PendingGesture pendingGesture;
    /** The open row or inspector slider drag; it blocks the pad follow too. Declared before
        the sliders, so it outlives them. */
    RackSliderDrag sliderDrag;
    MixOverlayView mixOverlay;
    MidiAssignController* assignController = nullptr;

    juce::LookAndFeel_V4 rackLookAndFeel;
    RackMenuLookAndFeel menuLookAndFeel;
    std::unique_ptr<help::HelpToggleButton> helpButton;
    SlotStrip strip { *this };
    juce::Viewport viewport { "rackViewport" };
    std::array<std::unique_ptr<SlotControls>, numBays> slots;
    std::array<juce::Rectangle<int>, numBays> bayBounds;
    std::array<ui::ScaledImageCache, numBays> bayImages;
    juce::Label sidechainLabel { "scLabel", "Sidechain" };
    juce::ComboBox sidechainBox { "sidechainBox" };
    bool sidechainShown = false;
    std::vector<std::unique_ptr<juce::Label>> inspectorLabels;
    std::vector<std::unique_ptr<juce::Slider>> inspectorSliders;
    PluginBrowserModelCache pickerPlugins;
    EffectPickerComponent picker;
    bool namePromptOpen = false;
    std::unique_ptr<juce::AlertWindow> nameDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsRackComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsRackComponent)
};
} // namespace tulo
