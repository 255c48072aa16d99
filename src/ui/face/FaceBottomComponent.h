#pragma once

#include "ui/face/BankSelectorComponent.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/FaceServices.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tulo
{
class ISampleLoadUI;
class IPadContextActions;
class MidiAssignController;
class PadAnalysisController;

/** The face's lower panel: the bank selector, the pad grid of the active bank and the
    Tap/Repeat, Run/Stop and Rec/Edit keys with their lamps; in the narrow layout also a mirror
    of the performance section's mode lamps. It owns the host's Rec/Edit handlers, so a host or
    a control surface presses Rec/Edit the same way. Message thread. */
class FaceBottomComponent : public juce::Component, public help::HelpTargetProvider, public juce::Timer
{
public:
    static constexpr int lampIntervalMs = 33;
    static constexpr int numMirrorLamps = 4;
    static constexpr int bankSelectorWidth = 105;
    static constexpr int transportWidth = 274;

    explicit FaceBottomComponent (const FaceServices& services);
    ~FaceBottomComponent() override;

    /** Set by the faceplate: the narrow layout's mode button. */
    std::function<void()> onModeMirror;

    /** Set by the owners. Tap/Repeat taps the tempo before pad repeat begins, on one press. */
    std::function<void()> onTapTempo, onRepeatBegin, onRepeatEnd;
    /** True when it handled the Rec/Edit press (song step edit); the recorder is then left alone. */
    std::function<bool()> onRecEditOverride;
    /** An extra reason to light Rec/Edit. */
    std::function<bool()> isSongEditActive;

    void setCompactLayout (bool compact);
    /** The faceplate's narrow metrics: pad size and the extra height it gives the control row. */
    void setNarrowLayout (bool narrow, int padSize, int extra);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    /** Tune, Mix, Pan, Multi. */
    void setModeMirrorLamps (bool tune, bool mix, bool pan, bool multi);

    void setSampleLoadUI (ISampleLoadUI* ui);
    void setPadContextActions (IPadContextActions* actions);
    void setAnalysisController (PadAnalysisController* controller);
    /** The grid, its pads and the transport and bank keys on the controller's positional
        slots; null detaches them. */
    void setAssignController (MidiAssignController* controller);

    /** The callable members above, by name. */
    void forEachService (const ServiceVisitor& visit) const;

    /** The Rec/Edit press: the override first, else the recorder's pass ends or starts. */
    void performRecEdit();
    bool isRecEditLit() const;

    BankSelectorComponent& getBankSelector() noexcept { return bankSelector; }
    PadGridComponent& getPadGrid() noexcept { return padGrid; }
    ButtonComponent& getTapRepeatButton() noexcept { return tapRepeatButton; }
    ButtonComponent& getRunStopButton() noexcept { return runStopButton; }
    ButtonComponent& getRecEditButton() noexcept { return recEditButton; }
    ButtonComponent& getModeMirrorButton() noexcept { return modeMirrorButton; }
    LedIndicatorComponent& getRunStopLamp() noexcept { return runStopLamp; }
    LedIndicatorComponent& getRecEditLamp() noexcept { return recEditLamp; }
    LedIndicatorComponent& getMirrorLamp (int index) noexcept { return mirrorLamps[static_cast<size_t> (index)]; }
    int getButtonSize() const noexcept { return buttonSize; }

    /** The transport section and its three columns in the current layout. */
    juce::Rectangle<int> transportBounds() const;
    std::array<juce::Rectangle<int>, 3> transportColumns() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The lamp poll; the 33 ms timer calls it. */
    void timerCallback() override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

private:
    struct NarrowRow
    {
        int top = 0;
        juce::Rectangle<int> bank, modeGroup;
        std::array<juce::Rectangle<int>, 3> columns;
    };

    void layoutWide();
    void layoutNarrow();
    NarrowRow narrowRow() const;
    void applyWideGridMetrics();
    int transportExtra() const;

    bool compactLayout = false;
    bool narrowLayout = false;
    int narrowPadSize = 0;
    int narrowExtra = 0;
    juce::StringArray modeNames { "Tune", "Mix", "Pan", "Multi" };
    int buttonSize = 71;
    const FaceServices services;
    BankSelectorComponent bankSelector;
    PadGridComponent padGrid;
    ButtonComponent tapRepeatButton { ButtonType::pad };
    ButtonComponent runStopButton { ButtonType::pad };
    ButtonComponent recEditButton { ButtonType::redButton };
    ButtonComponent modeMirrorButton { ButtonType::button };
    LedIndicatorComponent runStopLamp, recEditLamp;
    std::array<LedIndicatorComponent, numMirrorLamps> mirrorLamps;
    juce::StringArray transportLabels { "Tap/Repeat", "Run/Stop", "Rec/Edit" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceBottomComponent)
};
} // namespace tulo
