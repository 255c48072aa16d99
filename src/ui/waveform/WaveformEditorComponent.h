#pragma once

#include "edit/EditHistory.h"
#include "state/BankSwitchListener.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformOverviewComponent.h"
#include "ui/waveform/WaveformPadSelectorLookAndFeel.h"
#include "ui/waveform/WaveformViewRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace tulo
{
class IEditorPlayback;
class PadDerivedRenderer;
class IPadManager;
class SampleCache;

/** The view in which the user edits the sample of the selected pad: a canvas over the sample
    with an overview strip below it. It follows the pad manager's selected pad. Its undo and
    redo are the machine's: they run the active history whether the editor shows or not,
    follow the pad of the step and say which step they took. Message thread. */
class WaveformEditorComponent : public juce::Component, public BankSwitchListener, public juce::ChangeListener
{
public:
    /** What the editor remembers of a pad's view, so switching back to the pad shows it
        again; a pad whose sample changed length opens whole. */
    struct SavedView
    {
        bool valid = false;
        juce::int64 length = 0;
        juce::int64 start = 0;
        juce::int64 end = 0;
    };

    static constexpr int numPads = 32;

    WaveformEditorComponent();
    ~WaveformEditorComponent() override;

    // Services, each owned by the caller and outliving the editor while set.
    /** Null means the editor's own history. */
    void setEditHistory (EditHistory* history);
    void setPadManager (IPadManager* manager);
    void setSampleCache (SampleCache* cache) noexcept { sampleCache = cache; }
    void setEditorPlayback (IEditorPlayback* playback) noexcept { editorPlayback = playback; }
    void setDerivedRenderer (PadDerivedRenderer* renderer) noexcept { derivedRenderer = renderer; }

    /** Shows a short notice outside the editor. */
    std::function<void (const juce::String&)> onNotice;
    /** Lets the rest of the face refresh after an undo or redo made here. */
    std::function<void()> onUndoRedo;

    /** Selects the pad (0..31; others leave the selection) and shows the editor for it. */
    void openForPad (int pad);
    void closeEditor();
    /** Reloads everything from the selected pad. */
    void refreshFromPad();

    /** Undoes one step of the active history and says "Undo: <step> (<pad>)"; nothing when
        there is none. */
    void performUndo();
    void performRedo();
    /** Raise the editable pad's sample to full scale; says why when there is nothing to do. */
    void normalizePad();
    void reversePad();

    /** Performs the action on the active history, tagged with the shown pad. */
    bool performEdit (juce::UndoableAction* action, const juce::String& label);

    EditHistory& getEditHistory() noexcept { return *editHistory; }

    /** "A1" for pad 0 ... "D8" for pad 31; a question mark for a bank beyond D. */
    static juce::String padLabel (int pad);

    int getShownPad() const noexcept { return shownPad; }
    const juce::String& getPadCaption() const noexcept { return padCaption; }
    const WaveformViewport& getViewport() const noexcept { return viewport; }
    const SavedView& getSavedView (int pad) const { return savedViews[static_cast<size_t> (pad)]; }
    /** The selected pad is the shown one and its bank plays no multi mode. */
    bool canEditPad() const;
    bool isUndoAvailable() const noexcept { return undoAvailable; }
    bool isRedoAvailable() const noexcept { return redoAvailable; }

    WaveformDisplayComponent& getDisplay() noexcept { return display; }
    WaveformOverviewComponent& getOverview() noexcept { return overview; }

    // View range: the canvas and the overview follow it.
    /** Zooms about pixel x of a canvas `width` wide; factor clamped to 0.2..5, below 1 in. */
    void zoomAt (double x, int width, double factor);
    void zoomInStep();
    void zoomOutStep();
    void zoomToFit();
    /** Pushes the range to the canvas and overview and remembers it for the shown pad. */
    void viewChanged();

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;

    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The pad menu: a sub-menu "Bank A".."Bank D" for each bank with a loaded pad, one entry
        (id pad + 1) for each loaded pad, the selected one ticked. */
    juce::PopupMenu buildPadMenu();
    /** Opens the pad menu at the area (editor coordinates); a second call while it is open
        dismisses it. */
    void showPadMenu (juce::Rectangle<int> at);
    bool isPadMenuOpen() const noexcept { return padMenuOpen; }
    /** The pad menu's answer: 1..32 selects pad r - 1, then its bank; others change nothing.
        Nothing once the editor is gone. */
    static void padMenuChosen (juce::Component::SafePointer<WaveformEditorComponent> editor, int result);

    /** Whether the editor's playback of the shown pad runs (Space toggles it). */
    bool isPlaying() const noexcept { return playing; }
    /** The notice drawn over the canvas, empty when none. */
    const juce::String& getNoticeText() const noexcept { return noticeText; }

private:
    /** The pad whose data shows for `pad`: itself, or its bank's multi source. */
    int dataPadFor (int pad) const;
    bool isMultiBank (int pad) const;
    juce::String effectiveSampleIdOf (int pad) const;
    void updateUndoRedoState();
    void showWheel (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);
    void moveView (juce::int64 delta);
    void togglePlay();
    bool isSpaceDown() const;
    void showNotice (const juce::String& text);

    WaveformDisplayComponent display;
    WaveformOverviewComponent overview;

    WaveformViewport viewport;
    std::array<SavedView, numPads> savedViews {};
    EditHistory localHistory;
    EditHistory* editHistory = &localHistory;

    IPadManager* padManager = nullptr;
    SampleCache* sampleCache = nullptr;
    IEditorPlayback* editorPlayback = nullptr;
    PadDerivedRenderer* derivedRenderer = nullptr;

    int shownPad = -1;
    const juce::AudioBuffer<float>* sampleBuffer = nullptr;
    juce::int64 sampleLength = 0;
    double sampleRate = 0.0;
    juce::String sampleId;
    std::atomic<int> generation { 0 };

    bool undoAvailable = false;
    bool redoAvailable = false;
    bool spaceHeld = false;
    bool padMenuOpen = false;
    WaveformPadSelectorLookAndFeel padSelectorLookAndFeel;
    bool playing = false;
    juce::String noticeText;
    juce::String title { "Edit Waveform" };
    juce::String padCaption { "--" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformEditorComponent)
};
} // namespace tulo
