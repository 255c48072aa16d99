#pragma once

#include "edit/GroupResetContext.h"
#include "effects/chain/EffectChainTarget.h"
#include "engine/meter/MeterTap.h"
#include "ui/machine/MachineViewTable.h"
#include "ui/mixer/DeskControlTargets.h"
#include "ui/mixer/MixerHeaderComponent.h"
#include "ui/mixer/MixerStripRef.h"

#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class HostedEditorWindowManager;
class MixerDeskComponent;
class MixerViewModel;
class ToastComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The mixer desk's hookups to the machine and the desk's verbs: stored mixes and A/B
    compare, mute, solo and pad groups, strip edits and meters, and the desk's assignable
    buttons and slots. Every change is one step in the processor's history; the steps reach
    this binder only through a weak reference, so they stay harmless after the view is gone.
    Message thread. */
class MixerDeskBinder
{
public:
    /** What the desk reaches of the machine; every reference outlives the binder. */
    struct Machine
    {
        PluginProcessor& processor;
        ToastComponent& toast;
        help::HelpModeViewModel& helpMode;
        /** Whether the view has its name dialog, and the dialog with its title, text and commit. */
        std::function<bool()> hasNameDialog;
        std::function<void (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit)> askName;
        /** The rename dialog for the pad, starting from its name or its sample's. */
        std::function<void (int pad)> renamePad;
        ViewRow::FitToView fit;
        std::function<void (EffectChainTarget target, int index)> openEffectsRack;
        std::function<void (EffectChainTarget target, int index, int slot)> openEffectFaceplate;
        /** The hosted editors' windows; null before they exist. */
        std::function<HostedEditorWindowManager*()> hostedEditors;
        std::function<void()> exportMixdown, exportStems;
        /** The view table takes the desk in once it is built. */
        std::function<void (MixerDeskComponent& desk)> adopt;
    };

    explicit MixerDeskBinder (Machine machine);
    ~MixerDeskBinder();

    /** Makes the desk and its model afresh and hands the desk its services. */
    void build();
    /** Hands the desk the assign controller and attaches its assignable buttons and slots. */
    void attachControls();
    void detachControls();
    /** The desk's row of the view table. The desk is built after the table, so the row asks
        for it each time; it lets the Bank key through. */
    ViewRow row (ViewRow::MenuEntry menu);
    /** The desk's opening: fitted to the view, its strips read again, in front with the keyboard. */
    void open();
    /** After a change of the engine: the desk's master strip follows. */
    void refreshMasterStrip();
    /** The context the pad grid's group resets run in: the mix is published, the desk follows. */
    GroupResetContext makeGroupResetContext();

    MixerDeskComponent* getDesk() noexcept { return desk.get(); }
    const MixerDeskComponent* getDesk() const noexcept { return desk.get(); }
    MixerViewModel* getModel() noexcept { return model.get(); }
    DeskButtonRegistrar& getDeskButtonRegistrar() noexcept { return deskButtons; }
    DeskSlotRegistrar& getDeskSlotRegistrar() noexcept { return deskSlots; }

    // Stored mixes and A/B compare.
    /** What the desk's header shows of the stored mixes. */
    using AbState = MixerHeaderComponent::AbState;
    void saveMixerMix();
    void toggleMixerAb();
    void applyMixerCompareTarget();
    void requestRenameMixerCompareTarget();
    void stepMixerCompareTarget (int delta);
    AbState mixerAbState();
    void resetMixerCompareTarget();
    int getCompareMixId() const noexcept { return compareMixId; }
    /** Read from the mix pool: A/B is on while the alternate holds the mixer it replaced. */
    bool isMixerAbActive() const;

    // Mute, solo and pad groups.
    void toggleMixerMuteSolo (const MixerStripRef& strip, bool mute);
    /** Sets the pad's flag, or every flag of the group's pads, to `on` in one step; nothing
        when nothing changes. */
    void setMixerMuteSolo (const MixerStripRef& strip, bool mute, bool on);
    void setPadMixGroup (int pad, int group);
    void stepPadGroup (int pad, int delta);

    // Meters, slots and strip edits.
    /** The strip's meter tap, read and restarted; zero for a strip out of range. */
    MeterTap::Reading readMixerMeter (const MixerStripRef& strip, bool preFader);
    void clearMixerMeterClip (const MixerStripRef& strip, bool preFader);
    /** The channel the desk shows at an assignable slot; false while it shows none there. */
    bool resolveDeskSlot (int slot, assignTargets::DeskTier& tier, int& index) const;
    // A strip knob or fader drag: its values apply at once, and its end is one undo step from
    // where it began. Several may run together; `flushStripEdits` ends the open ones, newest
    // first.
    void beginStripEdit (const MixerStripRef& strip, StripField field, float value);
    void updateStripEdit (const MixerStripRef& strip, StripField field, float value);
    void endStripEdit (const MixerStripRef& strip, StripField field, float value);

private:
    struct StripEdit
    {
        MixerStripRef strip;
        StripField field = StripField::gain;
        float startValue = 0.0f;
        float currentValue = 0.0f;
    };

    void validateMixerCompareTarget();
    void refreshMixerDesk();
    /** A mix step's follow-up after each perform, undo and redo: the engine takes the mix's
        mute and solo, the mix is published, and the desk follows while the binder lives. */
    std::function<void()> followMix();
    /** A channel besides the master shows, or one the view hides holds something. */
    bool deskHasSomethingToSave() const;
    /** The rename dialog of a pad or group strip; nothing for the master. */
    void requestRename (const MixerStripRef& strip);
    /** The desk buttons' state: the pad's flag, or the group's as the desk shows it. */
    bool isDeskButtonOn (assignTargets::DeskTier tier, int index, bool isMute) const;
    void flushStripEdits();
    void applyStripValueLive (const MixerStripRef& strip, StripField field, float value);
    void commitMixerParamFromValues (const MixerStripRef& strip, StripField field, float oldValue, float newValue);

    Machine machine;
    PluginProcessor& processor;
    std::vector<StripEdit> stripEdits;
    /** The stored mix the desk's header shows, never saved with the project. */
    int compareMixId = 0;
    // The desk listens to the model: the model is declared first, so that the desk goes first.
    std::unique_ptr<MixerViewModel> model;
    std::unique_ptr<MixerDeskComponent> desk;
    DeskButtonRegistrar deskButtons;
    DeskSlotRegistrar deskSlots;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerDeskBinder)
    JUCE_DECLARE_NON_COPYABLE (MixerDeskBinder)
};
} // namespace tulo
