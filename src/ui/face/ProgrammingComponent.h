#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/PreparedText.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/SectionTitle.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
class MidiAssignController;

/** The programming section: eight keys in face order, each captioned with its song-mode
    function above and its segment-mode function below, and the Song/Segment key with its
    two lamps. The keys only report their index; the face top decides what they do. The
    narrow (portrait) layout has no room for the Song/Segment block. Message thread. */
class ProgrammingComponent : public juce::Component, public ScreenModeManager::Listener, public help::HelpTargetProvider
{
public:
    static constexpr int numButtons = 8;
    static constexpr int eraseKey = 5;
    /** Button slot of the Song/Segment key; the keys take the next eight. */
    static constexpr int songSegmentSlot = 20;
    static constexpr juce::uint32 captionColour = 0xffcccccc;

    /** The captions of key 0..7: its song function, then its segment function. */
    static const char* upperCaption (int key) noexcept;
    static const char* lowerCaption (int key) noexcept;

    ProgrammingComponent();
    ~ProgrammingComponent() override;

    ButtonComponent& getButton (int index) noexcept { return *buttons[static_cast<size_t> (index)]; }
    /** The key's button for 0..7, null otherwise. */
    ButtonComponent* getKeyButton (int key) noexcept;
    ButtonComponent& getSongSegmentButton() noexcept { return songSegmentButton; }
    LedIndicatorComponent& getSongLamp() noexcept { return songLamp; }
    LedIndicatorComponent& getSegmentLamp() noexcept { return segmentLamp; }
    const SectionTitle& getTitle() const noexcept { return title; }

    /** Listens to the manager (null stops listening) and shows its present mode at once. */
    void setScreenModeManager (ScreenModeManager* manager);
    /** Flips the screen-mode manager between song and segment mode; every listener hears. */
    void toggleSongSegmentMode();

    /** The Song/Segment key on button slot 20, keys 0..7 on 21..28; null only leaves the
        old controller. */
    void setMidiAssignController (MidiAssignController* controller);

    /** Called with the key index 0..7 when a key goes down and when it comes up. */
    std::function<void (int index)> onKeyPressed;
    std::function<void (int index)> onKeyReleased;
    /** Called after the lamps follow a new mode, with true for song mode. */
    std::function<void (bool songMode)> onSongModeChanged;

    void setCompactLayout (bool compact);
    /** The portrait layout: the narrow face's. */
    void setPortraitLayout (bool portrait);
    void setNarrowLayout (bool narrow) { setPortraitLayout (narrow); }
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isPortraitLayout() const noexcept { return portraitLayout; }
    bool isNarrowLayout() const noexcept { return portraitLayout; }

    /** The bands the captions are drawn in, for key 0..7 (empty otherwise). */
    juce::Rectangle<int> upperCaptionArea (int key) const;
    juce::Rectangle<int> lowerCaptionArea (int key) const;
    /** The lower caption as the layout shows it ("SegLen" in portrait). */
    juce::String shownLowerCaption (int key) const;

    // ScreenModeManager::Listener
    void modeChanged (int mode) override;

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Metrics
    {
        float titleGap, titleHeight, gapBelowTitle, buttonWidth, buttonHeight, captionHeight, captionGap;
    };
    Metrics metrics() const noexcept;
    int usableWidth() const noexcept;
    int songBlockWidth() const noexcept;
    void updateTitleScale();

    std::array<std::unique_ptr<ButtonComponent>, numButtons> buttons;
    ButtonComponent songSegmentButton { ButtonType::button };
    LedIndicatorComponent songLamp, segmentLamp;
    SectionTitle title { "Programming" };
    ScreenModeManager* screenMode = nullptr;
    bool compactLayout = false;
    bool portraitLayout = false;
    // The bands under the title, laid out by resized and painted by paint.
    juce::Rectangle<int> upperBand, keyBand, lowerBand, songBlock;
    std::array<juce::Rectangle<int>, numButtons> columns;
    // Each key's two captions, then Song's and Segment's.
    std::array<ui::PreparedText, 2 * numButtons + 2> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgrammingComponent)
};
} // namespace tulo
