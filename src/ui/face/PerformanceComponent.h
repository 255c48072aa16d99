#pragma once

#include "state/BankSwitchListener.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/FaderComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/PreparedText.h"
#include "ui/face/SectionTitle.h"
#include "ui/face/ShadowCache.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tulo
{
class IPadManager;
class MidiAssignController;

/** The performance section of the face top: eight faders, the mode button that cycles the
    fader mode, and the Tune, Mix, Pan and Multi lamps. It shows the performance-mode
    manager's state, hands fader moves and gestures to it, and fits each fader's range,
    double-click value and read-out to the mode. Message thread. */
class PerformanceComponent : public juce::Component, public PerformanceModeManager::Listener, public BankSwitchListener, public help::HelpTargetProvider
{
public:
    static constexpr int numFaders = PerformanceModeManager::numFaders;
    static constexpr int numLamps = 4;

    enum Lamp
    {
        tuneLamp = 0,
        mixLamp = 1,
        panLamp = 2,
        multiLamp = 3
    };

    using LampStates = std::array<bool, numLamps>;

    PerformanceComponent();
    ~PerformanceComponent() override;

    /** Moves the listener registration to the new manager (null allowed). */
    void setPerformanceModeManager (PerformanceModeManager* manager);
    /** Follows this pad manager's bank switches for the Multi lamp (null allowed). */
    void setBankSource (IPadManager* pads);
    // Face bottom: the narrow layout's mode mirror cycles the same manager.
    PerformanceModeManager* getPerformanceModeManager() const noexcept { return performanceModes.get(); }

    FaderComponent& getFader (int index) noexcept { return *faders[static_cast<size_t> (index)]; }
    ButtonComponent& getModeCycleButton() noexcept { return modeCycleButton; }
    LedIndicatorComponent& getModeLamp (int lamp) noexcept { return *modeLamps[static_cast<size_t> (lamp)]; }
    SectionTitle& getTitle() noexcept { return title; }

    /** Tune, Mix, Pan and Multi as the lamps show them, for the face bottom's mirror. */
    LampStates modeLampStates() const noexcept;
    using ModeLampsCallback = std::function<void (bool tune, bool mix, bool pan, bool multi)>;
    /** Called with the lamp states whenever one changes, and at once when set. */
    void setOnModeLampsChanged (ModeLampsCallback callback);

    /** The read-out of a fader at a value in the manager's present mode. */
    juce::String valueTextFor (int fader, int value) const;

    /** Reloads the faders from the model for the present mode (the manager's values, ranges
        and steps); nothing without a manager or in modes 0 and 5. */
    void refreshFaderRanges();
    /** The double-click values of the filter mode's faders for the manager's filter page. */
    void refreshFilterFaderDefaults();
    /** In the filter mode, re-reads the selected pad's filter values into the faders. */
    void refreshEnvelopeFaders();
    void updateMultiLamp();

    /** Binds the faders and the mode button to MIDI assign; null unbinds. */
    void setAssignController (MidiAssignController* controller);

    /** Moves a fader by delta within its range as one short gesture; false when it would not
        move or for a fader outside 0..7. */
    bool nudgeFader (int fader, int delta);

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    void performanceModeChanged (int mode) override;
    void faderValueChanged (int fader, int value) override;
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    float layoutScale() const noexcept { return compactLayout ? 1.25f : 1.0f; }
    juce::Point<int> modeButtonSize() const noexcept;
    int titleHeight() const noexcept;
    int currentMode() const noexcept;
    void layoutLandscape();
    void layoutNarrow();
    void refreshFaderTexts();
    void refreshModeLamps();
    void reportLamps();
    void setAllDefaults (int value);
    void repaintFader (int fader);
    juce::Rectangle<int> capShadowArea (int fader);
    void paintSlots (juce::Graphics& g, juce::Rectangle<int> slots, int x0, int area);
    void drawFaderCapShadows (juce::Graphics& g);
    ui::ShadowCache& capShadowFor (std::uint64_t key);

    SectionTitle title { "Performance" };
    juce::StringArray modeLabels { "Tune", "Mix", "Pan", "Multi" };
    std::array<ui::PreparedText, 4> modeCaptions;
    ButtonComponent modeCycleButton { ButtonType::button };
    std::array<std::unique_ptr<LedIndicatorComponent>, numLamps> modeLamps;
    // Weak, so a manager that goes first leaves nothing to unregister from.
    juce::WeakReference<PerformanceModeManager> performanceModes;
    IPadManager* bankSource = nullptr;
    bool multiLampOn = false;
    std::array<std::unique_ptr<FaderComponent>, numFaders> faders;
    static constexpr size_t maxCapShadows = 32;
    std::map<std::uint64_t, ui::ShadowCache> capShadows;
    // Where each cap's shadow may still be on screen, so a move repaints only that and the new one.
    std::array<juce::Rectangle<int>, numFaders> shownShadows;
    juce::Image slotImage;
    juce::Rectangle<int> slotImageBounds;
    float slotImageScale = 0.0f;
    bool slotImageHasArt = false;
    bool compactLayout = false;
    bool narrowLayout = false;
    ModeLampsCallback onModeLampsChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceComponent)
};
} // namespace tulo
