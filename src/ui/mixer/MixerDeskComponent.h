#pragma once

#include "edit/MidiAssignController.h"
#include "effects/chain/EffectChainTarget.h"
#include "engine/meter/MeterTap.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/mixer/MixerHeaderComponent.h"
#include "ui/mixer/MixerStripComponent.h"
#include "ui/mixer/MixerStripRef.h"
#include "ui/mixer/MixerViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class PadMenuLookAndFeel;

namespace tulo::help
{
class HelpModeViewModel;
} // namespace tulo::help

namespace tulo
{
/** The mixer view: a header, the master strip and a scrolling row of channel strips for one
    bank, all pads or the groups. It edits nothing itself: strip and header actions go to the
    view-model or out through the services, which make them undoable. It keeps the meters'
    pre/post-fader and channel choices, owns the desk's menus and scrolls by bar, drag, wheel
    and arrow keys. Message thread. */
class MixerDeskComponent : public juce::Component, public help::HelpTargetProvider, public MixerViewModel::Listener, public MidiAssignController::Listener, private juce::Timer
{
public:
    /** What the machine view installs; an unset one makes its action inert. */
    struct Services
    {
        std::function<MeterTap::Reading (const MixerStripRef&, bool preFader)> readMeter;
        std::function<void (const MixerStripRef&, bool preFader)> clearMeterClip;
        std::function<juce::ValueTree (EffectChainTarget, int index)> effectChainFor;
        std::function<void (EffectChainTarget, int index, juce::int64 instanceId)> openHostedEffectEditor;
        std::function<void (EffectChainTarget, int index, int slot)> openEffectFaceplate;
        std::function<void (EffectChainTarget, int index)> openEffectsRack;
        std::function<void (const MixerStripRef&, StripField, float)> beginStripGesture;
        std::function<void (const MixerStripRef&, StripField, float)> setStripParamLive;
        std::function<void (const MixerStripRef&, StripField, float)> endStripGesture;
        std::function<void()> commitPendingStripEdits;
        std::function<void()> toggleRunStop;
        std::function<bool()> isTransportRunning;
        std::function<void (int pad, int delta)> stepPadGroup;
        std::function<void (int pad, int group)> setPadGroup;
        std::function<int()> sp1200Mode;
        std::function<void (const MixerStripRef&)> renameStrip;
        std::function<void (const MixerStripRef&)> toggleStripMute;
        std::function<void (const MixerStripRef&)> toggleStripSolo;
        std::function<void()> defineMix;
        std::function<void()> compareMix;
        std::function<void()> exportMixdown;
        std::function<void()> exportStems;
        std::function<void (int delta)> stepMix;
        std::function<void()> loadMix;
        std::function<void()> renameMix;
        std::function<MixerHeaderComponent::AbState()> currentMixInfo;
        std::function<void()> resetMixSelection;
        std::function<bool()> isDarkMode;
        std::function<void (bool)> setDarkMode;
    };

    /** Where everything goes for a size and a channel count; all zero for no room. */
    struct DeskLayout
    {
        float scale = 0.0f;
        int stripsThatFit = 0;
        int visibleStrips = 0;
        bool scrollNeeded = false;
        bool widthLimited = false;
        juce::Rectangle<float> headerArea, leftPanelArea, masterArea, stripsArea, rightPanelArea;
        float contentWidth = 0.0f;
    };

    struct DragState
    {
        int startScrollOffset = 0;
        float startX = 0.0f;
        bool moved = false;
        bool onControl = false;
        bool inScrollTrack = false;
    };

    // The design in units: a 46 px header over panels 1686 high.
    static constexpr float headerHeight = 46.0f;
    static constexpr float designHeight = 1686.0f;
    static constexpr float leftPanelWidth = 67.0f;
    static constexpr float masterWidth = 308.0f;
    static constexpr float stripWidth = 298.0f;
    static constexpr float rightPanelWidth = 68.0f;
    static constexpr int timerMs = 33;
    static constexpr float dragThreshold = 24.0f;

    static DeskLayout computeLayout (float width, float height, int channelCount);

    /** Meter settings are filed by this: master 0, group + 1000, pad + 2000, else -1. */
    static int targetKey (const MixerStripRef& ref) noexcept;
    static bool isValidTarget (const MixerStripRef& ref) noexcept;

    // The desk's menus, built from what they show. Bank: banks A..D (1..4), "All (32 pads)"
    // (100), "Groups" (101, only when `groupsListed`).
    static juce::PopupMenu buildBankMenu (int bankView, bool groupsListed);
    static juce::PopupMenu buildExportMenu (bool hasMixdown);
    static juce::PopupMenu buildMeterMenu (int channelMode, bool preFader, bool clipped);
    /** Groups 1..count (ids 1001..), empty without a view-model. */
    static juce::PopupMenu buildGroupMenu (const MixerViewModel* model, int pad, int groupCount);
    struct EffectEntry
    {
        int slot = -1;
        int type = 0;
        juce::int64 instanceId = 0;
    };
    /** The chain's effects (100 + position) and "Open Effects Rack" (1); `entries` gets what
        each id stood for. */
    static juce::PopupMenu buildEffectsMenu (const juce::ValueTree& chain, std::map<int, EffectEntry>& entries);
    /** The chain's effect names joined with " > ". */
    static juce::String chainSummary (const juce::ValueTree& chain);

    MixerDeskComponent();
    ~MixerDeskComponent() override;

    void setServices (Services newServices);
    void setViewModel (MixerViewModel* model);
    MixerViewModel* getViewModel() const noexcept { return viewModel; }
    void setMidiAssignController (MidiAssignController* controller);
    void setHelpModeViewModel (help::HelpModeViewModel* model);

    void refreshStrips();
    void close();
    void setDarkMode (bool dark);
    bool isDarkMode() const noexcept { return darkMode; }
    void setMeterPreFader (const MixerStripRef& target, bool pre);
    void setScrollOffset (int offset);
    void openBankMenu();
    void openExportMenu();
    void openMeterMenu (MixerStripComponent& strip, juce::Rectangle<int> screenArea);
    void openGroupMenu (int pad, juce::Rectangle<int> screenArea);
    void openEffectsMenu (const MixerStripRef& target, juce::Rectangle<int> screenArea);

    // What a menu's choice does; the menus call these when they close.
    void handleBankMenuResult (int result);
    void handleExportMenuResult (int result);
    void handleMeterMenuResult (const MixerStripRef& target, int result);
    void handleGroupMenuResult (int pad, int result);
    void handleEffectsMenuResult (const MixerStripRef& target, int result);

    const DeskLayout& getLayout() const noexcept { return layout; }
    int getVisibleStripCount() const noexcept { return layout.visibleStrips; }
    int getScrollOffset() const noexcept { return scrollOffset; }
    const std::vector<MixerStripRef>& getStripList() const noexcept { return stripList; }
    int getHiddenChannelCount() const noexcept { return hiddenChannelCount; }
    MixerHeaderComponent& getHeader() noexcept { return *header; }
    MixerStripComponent& getMasterStrip() noexcept { return *masterStrip; }
    int getPoolSize() const noexcept { return static_cast<int> (pool.size()); }
    MixerStripComponent* getPoolStrip (int index) const noexcept;
    /** The showing strip of a target (the master strip first); null when none shows it. */
    MixerStripComponent* findStrip (const MixerStripRef& target) const;
    int meterChannelMode (const MixerStripRef& target) const;
    bool isMeterPreFader (const MixerStripRef& target) const;
    juce::Rectangle<float> scrollTrackBounds() const;
    juce::Rectangle<float> scrollThumbBounds() const;
    /** The centred text of the strips area when there are no channels; empty otherwise. */
    juce::String emptyText() const;

    /** Pushes the strip's state from the view-model. */
    void updateStrip (MixerStripComponent& strip);
    /** The chain summary of a target, through the chain service. */
    juce::String effectChainSummary (const MixerStripRef& target) const;

    void mixerChanged() override;
    void mixerReset() override;
    void bankChanged (int bank) override;
    void midiAssignStateChanged() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    void wireStrip (MixerStripComponent& strip);
    void pointStrip (MixerStripComponent& strip, const MixerStripRef& target);
    void applyDarkMode (bool dark);
    void refreshHeader();
    void rescaleBackgrounds();
    void releaseMeter (MixerStripComponent& strip);
    bool isListed (const MixerStripRef& target) const;
    int stripIndexOf (const MixerStripRef& target) const;
    void scrollToTrackPosition (float x);
    void postRefresh();
    void withPositionAnchor (int pad, const std::function<void()>& change);
    std::function<MeterTap::Reading()> levelSourceFor (const MixerStripRef& target, bool pre);
    void showMenu (juce::PopupMenu menu, juce::Rectangle<int> screenArea, std::function<void (int)> handler);

    Services services;
    MidiAssignController* assignController = nullptr;
    MixerViewModel* viewModel = nullptr;
    DeskLayout layout;
    std::vector<MixerStripRef> stripList;
    bool anySoloed = false;
    int hiddenChannelCount = 0;
    std::unique_ptr<PadMenuLookAndFeel> menuLookAndFeel;
    std::unique_ptr<MixerHeaderComponent> header;
    std::unique_ptr<MixerStripComponent> masterStrip;
    std::vector<std::unique_ptr<MixerStripComponent>> pool;
    struct KeyboardFocus
    {
        bool valid = false;
        MixerStripRef target { MixerStripRef::master, -1 };
        StripField field = StripField::fader;
    } keyboardFocus;
    juce::Image padBackground, groupBackground, masterBackground;
    float backgroundScale = 0.0f;
    bool backgroundsWaiting = false; // laid out while hidden: the strip pictures wait for the showing
    ui::ScaledImageCache leftPanelArt, rightPanelArt;
    bool darkMode = false;
    int scrollOffset = 0;
    float wheelRemainder = 0.0f;
    int lastBankView = -1;
    std::map<int, DragState> dragStates;
    struct PositionAnchor
    {
        MixerStripRef target;
        bool set = false;
        int position = 0;
    } anchor;
    juce::Component stripContainer;
    std::map<int, int> meterChannelModes;
    std::map<int, bool> meterPreFader;
    std::map<int, EffectEntry> effectsMenuEntries;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MixerDeskComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerDeskComponent)
};
} // namespace tulo
