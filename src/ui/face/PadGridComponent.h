#pragma once

#include "edit/GroupResetContext.h"
#include "state/BankSwitchListener.h"
#include "ui/face/PadComponent.h"
#include "ui/face/ServiceMember.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EditHistory;
class IPadActivitySource;
class IPadContextActions;
class IPadTrigger;
class PadAnalysisController;
} // namespace tulo

class PadContextMenu;

/** Where the grid puts its pads and slot numbers. */
struct PadGridLayout
{
    float padSize = 71.97f; // truncated to whole pixels when used
    float top = 14.0f;
    float labelFontHeight = 14.72f; // 0 or less hides the slot numbers
    float labelGap = 6.0f;
    int columns = 8; // 8: one row of eight; 4: two rows of four
    float rowGap = 0.0f;
};

PadGridLayout defaultPadGridLayout();

/** The eight pads of the active bank with their slot numbers. Turns pad presses from the pads
    and the pad keys into engine triggers, lets other modes take those presses first, follows
    bank changes, owns the pad menu, and every 16 ms lights the pads the engine plays and dims
    the muted ones. Message thread. */
class PadGridComponent : public juce::Component, public tulo::BankSwitchListener, public juce::Timer, public juce::ComponentListener
{
public:
    static constexpr int activityIntervalMs = 16;
    /** However short a hit, its pad stays lit this long. */
    static constexpr std::uint32_t minimumLitMs = 90;

    PadGridComponent (tulo::IPadManager* padManager, tulo::ISampleLoader* sampleLoader, tulo::IPadTrigger* trigger);
    ~PadGridComponent() override;

    /** Interceptors and hooks, tried in this order; a press interceptor returning true takes
        the press. A release is sent to the engine whatever took the press. */
    std::function<bool (int slot)> onErasePadPress;
    std::function<void (int slot)> onErasePadRelease;
    std::function<bool (int slot)> onModifierPadPress;
    std::function<bool()> isPadInputCaptured;
    std::function<void (int pad)> onSelectedPadChanged;
    std::function<bool (int slot)> onRepeatPadPress;
    std::function<void (int slot)> onRepeatPadRelease;

    // The machine view's services. The pads' drops and the pad menu call through these
    // members, so whatever is in them at the time answers.
#define TULO_PAD_GRID_SERVICES(X) \
    /* 0 off, 1 Original, 2 Reissue. */ \
    X (sp1200ModeProvider, int()) \
    X (onHostedEffectDropped, bool (int pad, const juce::String& pluginId)) \
    X (onHostedInstrumentDropped, bool (int pad, const juce::String& pluginId)) \
    X (onPadDroppedOnPad, void (int fromPad, int toPad)) \
    X (onLibrarySamplesDropped, bool (int pad, const std::vector<juce::int64>& sampleIds)) \
    /* MIDI notes reach the pad, for its menu. */ \
    X (isPadReachedByMidi, bool (int pad))

    TULO_PAD_GRID_SERVICES (TULO_DECLARE_SERVICE)

    void forEachService (const tulo::ServiceVisitor& visit) const;

    void setSampleLoadUI (tulo::ISampleLoadUI* ui);
    /** The pad menu is built on these; null leaves the pads without one. */
    void setPadContextActions (tulo::IPadContextActions* actions);
    void setAnalysisController (tulo::PadAnalysisController* controller);
    void setAssignController (tulo::MidiAssignController* controller);
    void setEditHistory (tulo::EditHistory* history);
    void setGroupResetContext (tulo::GroupResetContext context);
    void setPadInputCapturedQuery (std::function<bool()> query);
    void setActivitySource (tulo::IPadActivitySource* source);
    void setLayout (PadGridLayout newLayout);
    const PadGridLayout& getLayout() const noexcept { return layout; }

    void pressSlot (int slot, float velocity);
    void releaseSlot (int slot);
    /** The pad keys: slots outside 0..7 are ignored; the pad looks pressed while held. */
    void pressSlotFromKey (int slot, float velocity);
    void releaseSlotFromKey (int slot);
    void refreshPads();
    void flashPad (int pad);

    /** The key code the physical key types in the current layout. */
    static int padKeyCode (int physicalKey);

    PadComponent* getPad (int slot) const noexcept { return juce::isPositiveAndBelow (slot, 8) ? pads[static_cast<size_t> (slot)].get() : nullptr; }
    PadContextMenu* getContextMenu() const noexcept { return contextMenu.get(); }
    int getHeldPad (int slot) const noexcept { return juce::isPositiveAndBelow (slot, 8) ? heldPad[static_cast<size_t> (slot)] : -1; }
    bool isActivityTimerRunning() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    /** One activity tick; the 16 ms timer calls it. */
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component& component) override;

    void bankSwitched (int bank) override;
    void banksWillReload() override;
    void banksReloaded (int activeBank) override;

private:
    void createPadComponents();
    void repointPads (int bank);
    void resetActivity();
    void updateActivityTimer();
    void watchAncestors();
    int activeBank() const;

    PadGridLayout layout;
    tulo::IPadManager* padManager = nullptr;
    tulo::ISampleLoader* sampleLoader = nullptr;
    tulo::IPadTrigger* trigger = nullptr;
    tulo::ISampleLoadUI* loadUI = nullptr;
    tulo::IPadContextActions* contextActions = nullptr;
    std::unique_ptr<PadContextMenu> contextMenu;
    tulo::EditHistory* editHistory = nullptr;
    tulo::GroupResetContext groupResetContext;
    tulo::PadAnalysisController* analysisController = nullptr;
    std::array<std::unique_ptr<PadComponent>, 8> pads;
    tulo::MidiAssignController* assignController = nullptr;
    std::array<int, 8> heldPad;
    tulo::IPadActivitySource* activitySource = nullptr;
    std::array<int, 8> lastHitCount {}, lastLiveHitCount {};
    std::array<std::int64_t, 8> lastHitTime;
    std::array<bool, 8> litState {};
    std::vector<juce::WeakReference<juce::Component>> watchedAncestors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridComponent)
};
