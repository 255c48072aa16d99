#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
/** The programming section: eight keys in face order, each with a song-mode and a
    segment-mode function, and the Song/Segment key with its two lamps. The keys only report
    their index; the face top decides what they do. Message thread. */
class ProgrammingComponent : public juce::Component, private ScreenModeManager::Listener
{
public:
    static constexpr int numButtons = 8;
    static constexpr int eraseKey = 5;

    ProgrammingComponent();
    ~ProgrammingComponent() override;

    ButtonComponent& getButton (int index) noexcept { return *buttons[static_cast<size_t> (index)]; }
    ButtonComponent& getSongSegmentButton() noexcept { return songSegmentButton; }
    LedIndicatorComponent& getSongLamp() noexcept { return songLamp; }
    LedIndicatorComponent& getSegmentLamp() noexcept { return segmentLamp; }
    const SectionTitle& getTitle() const noexcept { return title; }

    /** Listens to the manager (null stops listening) and shows its present mode at once. */
    void setScreenModeManager (ScreenModeManager* manager);
    /** Flips the screen-mode manager between song and segment mode. */
    void toggleSongSegmentMode();

    /** Called with the key index 0..7 when a key goes down and when it comes up. */
    std::function<void (int index)> onKeyPressed;
    std::function<void (int index)> onKeyReleased;
    /** Told the index of a button that a computer key has let go. */
    std::function<void (int index)> onKeyRelease;
    /** Called after the lamps follow a new mode, with true for song mode. */
    std::function<void (bool songMode)> onSongModeChanged;

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    void resized() override;

private:
    void modeChanged (int mode) override;
    void updateTitleScale();

    std::array<std::unique_ptr<ButtonComponent>, numButtons> buttons;
    ButtonComponent songSegmentButton { ButtonType::button };
    LedIndicatorComponent songLamp, segmentLamp;
    SectionTitle title { "Programming" };
    ScreenModeManager* screenMode = nullptr;
    bool compactLayout = false;
    bool narrowLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgrammingComponent)
};
} // namespace tulo
