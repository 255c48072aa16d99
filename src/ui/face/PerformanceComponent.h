#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/FaderComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tulo
{
/** The performance section: the mode-cycle button and eight faders, one per pad of the bank,
    over 0..127. Message thread. */
class PerformanceComponent : public juce::Component
{
public:
    static constexpr int numFaders = 8;

    PerformanceComponent();
    ~PerformanceComponent() override;

    FaderComponent& getFader (int index) noexcept { return *faders[static_cast<size_t> (index)]; }
    ButtonComponent& getModeCycleButton() noexcept { return modeCycleButton; }

    void resized() override;

private:
    std::array<std::unique_ptr<FaderComponent>, numFaders> faders;
    ButtonComponent modeCycleButton { ButtonType::button };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceComponent)
};
} // namespace tulo
