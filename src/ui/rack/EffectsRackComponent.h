#pragma once

#include "edit/MidiAssignController.h"
#include "edit/effects/EffectsController.h"
#include "hosting/PluginBrowserModel.h"
#include "state/BankSwitchListener.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/rack/MixOverlayView.h"
#include "ui/rack/RackBayHost.h"
#include "ui/rack/RackMenuHost.h"
#include "ui/rack/RackSliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class Effect;
class RackBay;
class RackInspector;
class RackMenus;

namespace help
{
    class HelpToggleButton;
}

/** The view in which the user builds and tweaks one effect chain (a pad's, a group's or the
    master's): the chain's first eight slots as eight bays in a scrolling strip, each holding a
    faceplate, a compact row of buttons, or an add zone. It owns no chain data: every read goes
    to the effects controller's tree and every change to the controller, as undoable steps;
    while a stored mix plays in place of the project's chains it shows that mix's chain,
    read-only. Message thread only. */
class EffectsRackComponent : public juce::Component, public BankSwitchListener, public EffectsController::ChainListener, public help::HelpTargetProvider, public juce::Timer, private RackMenuHost, private RackBayHost
{
public:
    static constexpr int numBays = RackMenuHost::numBays;
    static constexpr int timerIntervalMs = 66;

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

    /** The content of the rack's viewport: the eight bays; it hands its drawing, layout and
        mouse handling to the rack. */
    class SlotStrip : public juce::Component, public help::HelpTargetProvider
    {
    public:
        explicit SlotStrip (EffectsRackComponent& owner) : rack (owner) {}

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseExit (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    private:
        EffectsRackComponent& rack;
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

    /** What the rack asks of the view around it; set once by the builder. */
    struct Services
    {
        std::function<void (int kind, int index, juce::int64 instanceId)> openPluginEditor;
        std::function<void (int kind, int index)> toggleSolo;
        std::function<void()> undo;
        std::function<void()> redo;
    };
    void setServices (Services newServices) { services = std::move (newServices); }

    //==============================================================================
    juce::ValueTree shownSlotTree (int slot) const override;
    juce::int64 slotInstanceId (int slot) const override;
    int slotEffectType (int slot) const;
    void selectSlot (int slot) override;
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
    /** A knob, row slider or inspector slider of the rack is being dragged. */
    bool isDragInProgress() const noexcept { return pendingGesture.active || sliderDrag.isOpen(); }
    const MixOverlayView& getMixOverlay() const noexcept { return mixOverlay; }
    RackBay& getBay (int bay) { return *slots[static_cast<size_t> (bay)]; }
    SlotStrip& getStrip() noexcept { return strip; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    EffectPickerComponent& getPicker() noexcept { return picker; }
    RackInspector& getInspector() noexcept { return *inspector; }
    juce::Rectangle<int> getBayBounds (int bay) const { return bayBounds[static_cast<size_t> (bay)]; }
    /** Where the header's buttons, meter and chips were last painted. */
    struct HeaderAreas
    {
        juce::Rectangle<int> transport, solo, close, dspMeter, targetChip, indexChip, presetChip;
    };
    const HeaderAreas& getHeaderAreas() const noexcept { return headerAreas; }
    help::HelpToggleButton& getHelpButton() noexcept { return *helpButton; }
    RackMenus& getMenus() noexcept { return *menus; }

    /** The DSP load the meter shows (1 = full); the timer hands it the engine's reading. */
    void showDspLoad (float load);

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

    //==============================================================================
    // Menus and dialogs: the rack's menus part builds and opens them below their controls.

    void showTargetMenu();
    void showIndexMenu();
    void showChainPresetMenu();
    void showPresetMenuForSlot (int slot) override;
    void showFaceplateSidechainMenu (int slot, juce::Rectangle<int> screenArea) override;
    void showFaceplateEnumMenu (int slot, juce::Rectangle<int> screenArea) override;
    void showHostedKnobParamMenu (int slot, int knob, juce::Rectangle<int> screenArea) override;
    void applySidechainChoice (int slot, int result);
    void applyFaceplateEnumChoice (int slot, int result);
    void assignHostedKnobParam (int slot, int knob, const juce::String& paramId);
    void promptForPresetName (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onName);
    juce::String faceplateEnumText (int bay) const override;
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
    void timerCallback() override;

private:
    friend class SlotStrip;

    static constexpr int flashTicks = 4;

    /** The slot rows' and empty bays' help target at a point of the strip. */
    help::HelpTarget slotHelpTargetAt (juce::Point<int> position);
    static juce::Colour dspBarColour (float load);

    EffectChainTarget target() const noexcept { return static_cast<EffectChainTarget> (targetKind); }
    EffectsController& effects();
    EditHistory& history();
    int overlayMixId();
    void followPad (int pad);
    void rebuildInspector (bool readOnly);
    RackSliderDrag::Edit sliderEdit (juce::int64 instanceId, const juce::String& paramId) const;
    void repaintBay (int bay);
    void bindPicker();

    // Bay and faceplate actions.
    RackSliderDrag::Edit chainEdit() const override { return sliderEdit (0, {}); }
    void toggleBypass (int bay) override;
    void removeSlot (int bay) override;
    void moveSlot (int bay, int delta) override;
    bool faceButtonsLive() const override { return ! mixOverlay.isActive(); }
    void beginGesture (int bay, bool faceplateDisabled, int edit, const juce::String& paramId, float value) override;
    void changeGesture (bool faceplateDisabled, float value) override;
    void endGesture (int bay, bool faceplateDisabled, float value) override;
    void cancelGesture() override;
    float gainReductionDb (int bay) override;
    const Effect* liveEffectOf (int bay) override;
    void openPluginEditor (int bay) override;
    void applyLive (juce::int64 id, int edit, const juce::String& paramId, float value);
    void applySidechainChoiceFromInspector (int itemId);
    void builtInChosen (EffectType type);
    void pluginChosen (const juce::String& pluginId);
    juce::String sidechainText (int bay) const override;
    int modeIndexOf (int bay) const override;
    void modeSelected (int bay, int mode) override;

    // What the menus read of the rack and ask of it.
    int shownKind() const override { return targetKind; }
    int shownIndex() const override { return targetIndex; }
    void retarget (int kind, int index) override;
    const FaceplateSpec* faceplateSpecOf (int bay) const override;
    void showFaceplateChoice (int bay, const juce::String& text) override;
    void repaintFaceplate (int bay) override;
    juce::Component& presetMenuAnchor (int bay) override;

    PluginProcessor& processor;
    int targetKind = 2;
    int targetIndex = 0;
    int selectedSlot = -1;
    int flashBay = -1, flashCountdown = 0;
    int hoveredBay = -1;
    int pickerBay = -1, pendingInsertSlot = -1;
    HeaderAreas headerAreas;
    bool transportShownRunning = false;
    bool soloShown = false;
    int lastTriggeredPadSeen = -1;
    bool closeHovered = false;
    float dspLoadShown = 0.0f;
    PendingGesture pendingGesture;
    /** The open row or inspector slider drag; it blocks the pad follow too. Declared before
        the bays and the inspector, so it outlives their sliders. */
    RackSliderDrag sliderDrag;
    MixOverlayView mixOverlay;

    juce::LookAndFeel_V4 rackLookAndFeel;
    std::unique_ptr<RackMenus> menus;
    Services services;
    std::unique_ptr<help::HelpToggleButton> helpButton;
    SlotStrip strip { *this };
    juce::Viewport viewport { "rackViewport" };
    std::array<std::unique_ptr<RackBay>, numBays> slots;
    std::array<juce::Rectangle<int>, numBays> bayBounds;
    std::array<ui::ScaledImageCache, numBays> bayImages;
    std::unique_ptr<RackInspector> inspector;
    PluginBrowserModelCache pickerPlugins;
    EffectPickerComponent picker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsRackComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectsRackComponent)
};
} // namespace tulo
