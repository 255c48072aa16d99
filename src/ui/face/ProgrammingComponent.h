#pragma once

#include "ui/face/ButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
/** The programming section: eight buttons in face order and Song/Segment. Message thread. */
class ProgrammingComponent : public juce::Component
{
public:
    static constexpr int numButtons = 8;

    ProgrammingComponent();
    ~ProgrammingComponent() override;

    ButtonComponent& getButton (int index) noexcept { return *buttons[static_cast<size_t> (index)]; }
    ButtonComponent& getSongSegmentButton() noexcept { return songSegmentButton; }

    /** Told the index of a button that a computer key has let go. */
    std::function<void (int index)> onKeyRelease;

    void resized() override;

private:
    std::array<std::unique_ptr<ButtonComponent>, numButtons> buttons;
    ButtonComponent songSegmentButton { ButtonType::button };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgrammingComponent)
};
} // namespace tulo
