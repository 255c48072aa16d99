#pragma once

#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
/** The four numbered menu columns of the face, Setup, Disk, Midi and Sample, each a titled
    column with its button, and the sample-gain knob. Message thread. */
class MainMenusComponent : public juce::Component
{
public:
    static constexpr int numSections = 4;
    /** Knob value per unit of sample gain: 64 is unity, 127 just under double. */
    static constexpr float knobStepsPerUnitGain = 64.0f;

    MainMenusComponent();
    ~MainMenusComponent() override;

    ButtonComponent& getSectionButton (int index) noexcept { return *sectionButtons[static_cast<size_t> (index)]; }
    KnobComponent& getSampleGainKnob() noexcept { return sampleGainKnob; }
    const SectionTitle& getColumnTitle (int index) const noexcept { return *titles[static_cast<size_t> (index)]; }

    /** The gain a knob value stands for: its whole part / 64, within 0..2. */
    static float gainForKnobValue (double value) noexcept;

    /** Called with the knob's gain whenever the knob moves. */
    std::function<void (float gain)> onSampleGainChanged;

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    void resized() override;

private:
    void updateTitles();

    std::array<std::unique_ptr<ButtonComponent>, numSections> sectionButtons;
    std::array<std::unique_ptr<SectionTitle>, numSections> titles;
    KnobComponent sampleGainKnob;
    bool compactLayout = false;
    bool narrowLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenusComponent)
};
} // namespace tulo
