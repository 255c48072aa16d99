#pragma once

#include "ui/face/ButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tulo
{
/** The four menu section buttons of the face: Setup, Disk, Midi, Sample. Message thread. */
class MainMenusComponent : public juce::Component
{
public:
    static constexpr int numSections = 4;

    MainMenusComponent();
    ~MainMenusComponent() override;

    ButtonComponent& getSectionButton (int index) noexcept { return *sectionButtons[static_cast<size_t> (index)]; }

    void resized() override;

private:
    std::array<std::unique_ptr<ButtonComponent>, numSections> sectionButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenusComponent)
};
} // namespace tulo
