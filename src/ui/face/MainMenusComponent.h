#pragma once

#include "ui/face/KnobComponent.h"
#include "ui/face/LedButtonComponent.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PreparedText.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class MidiAssignController;

/** The four numbered menu columns of the face, Setup, Disk, Midi and Sample: each a title, a
    lit key that opens or closes its menu and the list of numbered item labels, each of which
    chooses its item when clicked; and the sample-gain knob. Message thread. */
class MainMenusComponent : public juce::Component, public MenuNavigationManager::Listener
{
public:
    static constexpr int numSections = 4;
    /** Knob value per unit of sample gain: 64 is unity, 127 just under double. */
    static constexpr float knobStepsPerUnitGain = 64.0f;

    /** One numbered item of a column: it grows a little under the mouse and chooses its
        item when pressed. */
    class ClickableLabel final : public juce::Component, private juce::Timer
    {
    public:
        ClickableLabel (MainMenusComponent& owner, juce::String text, int column, int row);

        const juce::String& getText() const noexcept { return text; }
        float getScale() const noexcept { return scale; }
        /** The type the label is drawn in; the panel's layout picks its height. */
        juce::Font getFont() const;
        void setFontHeight (float height);

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void timerCallback() override;

    private:
        MainMenusComponent& owner;
        juce::String text;
        int column = 0, row = 0;
        float scale = 1.0f;
        float fontHeight = 14.72f;
        bool hovered = false;
        ui::PreparedText caption;
    };

    MainMenusComponent();
    ~MainMenusComponent() override;

    /** Leaves the old manager's listeners and joins the new one's; null detaches. */
    void setMenuNavigationManager (MenuNavigationManager* manager);

    /** The lit key of column 0..3; null for other columns. */
    LedButtonComponent* getMenuButton (int column) noexcept;
    /** The key of a column's lit button, which the keyboard and MIDI press. */
    ButtonComponent& getSectionButton (int index) noexcept { return menuButtons[static_cast<size_t> (index)]->getButton(); }
    KnobComponent& getSampleGainKnob() noexcept { return sampleGainKnob; }
    const SectionTitle& getColumnTitle (int index) const noexcept { return *titles[static_cast<size_t> (index)]; }
    /** The item labels of column 0..3, in item order. */
    const std::vector<std::unique_ptr<ClickableLabel>>& getLabels (int column) const noexcept { return labels[static_cast<size_t> (column)]; }

    /** The gain a knob value stands for: its whole part / 64, within 0..2. */
    static float gainForKnobValue (double value) noexcept;

    /** Called with the knob's gain whenever the knob moves. */
    std::function<void (float gain)> onSampleGainChange;

    /** The four keys (button slots 1..4) and the knob (knob slot 2) learn and show bindings. */
    void setMidiAssignController (MidiAssignController* controller);

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }

    void menuChanged (MenuNavigationManager::MenuId id) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Where the normal layout puts a column's title, key and item labels. */
    struct ColumnPlan
    {
        int x = 0, width = 0;
        int labelsTop = 0;
        int rowsPerRun = 0;
        std::vector<int> runWidths;
    };
    /** The normal layout at one height of type: every column sized to show its items whole,
        in runs of rows side by side where one run would not fit the height. */
    struct LayoutPlan
    {
        float fontHeight = 0.0f;
        int rowHeight = 0;
        std::array<ColumnPlan, numSections> columns;
        bool fits = false;
    };
    LayoutPlan planNormalLayout (float fontHeight) const;

private:
    void buttonClicked (int column);
    void updateTitlesAndLabels();
    void layOutNormal();
    void layOutCompact();
    void layOutNarrow();

    std::array<std::unique_ptr<LedButtonComponent>, numSections> menuButtons;
    std::array<std::unique_ptr<SectionTitle>, numSections> titles;
    std::array<std::vector<std::unique_ptr<ClickableLabel>>, numSections> labels;
    KnobComponent sampleGainKnob;
    MenuNavigationManager* menuNavigation = nullptr;
    bool compactLayout = false;
    bool narrowLayout = false;
    juce::Rectangle<int> gainCaption;
    float gainCaptionHeight = 14.72f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMenusComponent)
};
} // namespace tulo
