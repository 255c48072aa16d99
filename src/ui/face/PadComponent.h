#pragma once

#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/OneShotTimer.h"
#include "ui/face/ShadowCache.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class IPadManager;
class ISampleLoadUI;
class ISampleLoader;
class PadParameters;
} // namespace tulo

/** Wraps a pad's name into at most three lines that fit maxWidth in the font: words break
    after a space, "-", "." or "_" when that leaves the line at least a third full, a word too
    long for a line is cut, and a name still left after the third line ends it with "...". */
juce::StringArray wrapPadName (const juce::Font& font, const juce::String& text, float maxWidth);

/** One square pad of the machine face: shows its pad's name, plays it on mouse and touch
    presses, opens the pad menu, takes drops and starts drags of its pad. Everything that
    changes the machine goes out through the callbacks its owner sets, except desktop file
    drops, which load straight onto the pad and the ones after it. Message thread. */
class PadComponent : public juce::Component, public juce::ValueTree::Listener, public juce::FileDragAndDropTarget, public juce::DragAndDropTarget, public juce::Timer, public tulo::MidiAssignController::Listener
{
public:
    using LongPressTimer = tulo::ui::OneShotTimer;

    static constexpr int longPressMs = 500;
    static constexpr int rejectFlashMs = 280;
    static constexpr int highlightFlashMs = 750;
    static constexpr int deferredDropMs = 60;
    static constexpr int spinnerIntervalMs = 33;
    static constexpr float nameFontHeight = 14.4f;

    PadComponent (tulo::PadParameters& parameters, int slot, int bank, tulo::ISampleLoader* sampleLoader, tulo::IPadManager* padManager);
    ~PadComponent() override;

    std::function<void (int slot, float velocity)> onPress;
    std::function<void (int slot)> onRelease;
    std::function<void (int pad)> onContextMenu;
    std::function<void()> onSourcePadChanged;
    std::function<bool()> isInputCaptured;
    std::function<bool (int pad, const juce::String& pluginId)> onHostedEffectDropped;
    std::function<bool (int pad, const juce::String& pluginId)> onHostedInstrumentDropped;
    std::function<bool (int pad, const std::vector<juce::int64>& sampleIds)> onLibrarySamplesDropped;
    std::function<void (int fromPad, int toPad)> onPadDropped;

    void setPad (tulo::PadParameters& parameters, int bank);
    /** Before the pad manager replaces its pad objects: forget the one shown. */
    void detachParameters();
    void setAssignController (tulo::MidiAssignController* controller);
    void setLoadUI (tulo::ISampleLoadUI* ui) noexcept { loadUI = ui; }
    void setPressed (bool down);
    void setEngineLit (bool lit);
    void setMuted (bool shouldBeMuted);
    void flashHighlight();
    void flashReject();
    void updateDisplayName();
    /** Repaints the pad with the margin its largest shadow reaches past its bounds. */
    void repaintWithGlow();
    void refreshAssignTarget();
    void refreshAssignState();

    tulo::ShortcutHintBadge& shortcutHint() noexcept { return hint; }
    int padIndex() const noexcept { return slot + 8 * bank; }
    int getSlot() const noexcept { return slot; }
    int getBank() const noexcept { return bank; }
    bool isPressed() const noexcept { return pressed; }
    bool isLit() const noexcept { return pressed || engineLit; }
    bool isMuted() const noexcept { return muted; }
    bool hasInstrumentShown() const noexcept { return hasInstrument; }
    bool isDragHover() const noexcept { return dragHover; }
    bool isRejectFlashing() const noexcept { return rejectFlash; }
    bool isHighlightFlashing() const noexcept { return highlightFlash; }
    bool isLoadingShown() const noexcept { return loadingShown; }
    float getSpinnerAngle() const noexcept { return spinnerAngle; }
    const juce::StringArray& nameLines() const noexcept { return lines; }
    const juce::String& getDisplayText() const noexcept { return displayText; }
    tulo::PadParameters* getParameters() const noexcept { return parameters; }

    /** The long press's timer callback; public so the 500 ms can be played without waiting. */
    void handleLongPress();
    juce::Image createDragImage() const;

    /** The margin around the bounds that repaintWithGlow adds on every side. */
    static int glowMargin (int width, int height) noexcept;
    static void drawCentredLines (juce::Graphics& g, const juce::Font& font, const juce::StringArray& lines, juce::Rectangle<float> area);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

private:
    juce::String displayName() const;
    void listenTo (tulo::PadParameters* newParameters);
    void updateComponentId();
    void armLongPress();
    void disarmLongPress();
    void openContextMenu();
    void readLoadingState();
    bool isAssignMode() const noexcept { return assignHotspot.isAssignMode(); }
    bool isSourcePadOfMultiBank() const;
    void setDragHover (bool hover);

    /** Runs handle after the drop delay, unless the pad is gone; a refusal flashes red when
        the pad still shows the target. */
    void deferDrop (std::unique_ptr<LongPressTimer>& timer, int target, std::function<bool()> handle);
    void startFlash (std::unique_ptr<LongPressTimer>& timer, bool& flag, int durationMs);

    tulo::PadParameters* parameters = nullptr;
    juce::ValueTree listenedNode;
    const int slot;
    int bank;
    bool pressed = false;
    bool assignSwallowed = false;
    bool engineLit = false;
    bool muted = false;
    tulo::ui::ShadowCache shadow;
    tulo::ui::ScaledImageCache imageCache;
    tulo::ui::ScaledImageCache litImageCache; // pressed in a little: its own pixels, so a light change copies too
    tulo::ShortcutHintBadge hint;
    juce::String displayText;
    juce::StringArray lines;
    bool hasInstrument = false;
    tulo::ISampleLoader* sampleLoader = nullptr;
    tulo::IPadManager* padManager = nullptr;
    tulo::ISampleLoadUI* loadUI = nullptr;
    bool dragHover = false;
    bool dragStarted = false;
    bool dragBlocked = false;
    tulo::MidiAssignHotspot assignHotspot;
    juce::String assignLabel;
    int bindingState = 0;
    bool loadingShown = false;
    float spinnerAngle = 0.0f;
    std::unique_ptr<LongPressTimer> longPressTimer;
    bool longPressArmed = false;
    bool highlightFlash = false;
    std::unique_ptr<LongPressTimer> highlightTimer;
    bool rejectFlash = false;
    std::unique_ptr<LongPressTimer> rejectTimer;
    std::unique_ptr<LongPressTimer> effectDropTimer, samplesDropTimer, instrumentDropTimer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PadComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadComponent)
};
