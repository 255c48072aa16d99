#pragma once

#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FacePressWatch.h"
#include "ui/face/FaceServices.h"
#include "ui/face/FaceTopComponent.h"
#include "ui/face/PadRepeatController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The machine's front panel: the face top over the face bottom in the normal, compact or
    narrow layout, on the panel texture. It connects the two halves with each other and with
    the machine's services, owns the pad repeat of Tap/Repeat and the engine's pad activity
    hooks, ends a long LCD text at the press of any of its parts, and every 16 ms lets the
    engine hand pad hits from MIDI or the host to the face while live erase or a held keypad
    digit wants them. Message thread. */
class FaceplateComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int padHitIntervalMs = 16;

    explicit FaceplateComponent (const FaceServices& services);
    ~FaceplateComponent() override;

    FaceTopComponent& getTop() noexcept { return *faceTop; }
    FaceBottomComponent& getBottom() noexcept { return *faceBottom; }
    PadRepeatController& getRepeatController() noexcept { return *repeatController; }

    /** The owner's background painter; true means it painted, so the texture is left out. */
    void setPaintOverride (std::function<bool (juce::Graphics&, juce::Rectangle<int>)> painter);
    /** While set, paint draws nothing of its own: the owner takes a picture of the face for
        a preview that puts a chosen texture behind it. */
    void setBackgroundSuppressed (bool suppressed) noexcept { suppressBackground = suppressed; }
    bool isBackgroundSuppressed() const noexcept { return suppressBackground; }
    /** Unchanged values do nothing; narrow takes precedence over compact. */
    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The pad-hit routing tick; the 16 ms timer calls it. */
    void timerCallback() override;

private:
    void wireHooks();
    void layoutNarrow();
    bool padHitsWanted() const;

    const FaceServices services;
    bool compactLayout = false;
    bool narrowLayout = false;
    bool suppressBackground = false;
    std::function<bool (juce::Graphics&, juce::Rectangle<int>)> paintOverride;
    // Declared in reverse order of teardown: the bottom goes first, the repeat last.
    std::unique_ptr<PadRepeatController> repeatController;
    std::unique_ptr<FaceTopComponent> faceTop;
    std::unique_ptr<FaceBottomComponent> faceBottom;
    std::unique_ptr<FacePressWatch> pressWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaceplateComponent)
};
} // namespace tulo
