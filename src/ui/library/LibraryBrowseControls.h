#pragma once

#include "ui/face/OneShotTimer.h"
#include "ui/library/LibraryFlatButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class LibraryPanelRows;
class LibraryPrompts;

/** The controls that narrow and order what the library list shows: the search box (read 150 ms
    after the last key), the Filter toggle with its BPM, key and length rows, and the match
    strip shown while the list shows sound matches, with its Save... button. They write into
    the view-model, which rebuilds and notifies. Message thread. */
class LibraryBrowseControls
{
public:
    /** The controls go into `panel`, which lays itself out again when the filter rows open. */
    LibraryBrowseControls (library::LibraryBrowserViewModel& viewModel, LibraryPrompts& prompts, juce::Component& panel);
    ~LibraryBrowseControls();

    void applyBpmFilter();
    void applyKeyFilter();
    void applyDurationFilter();
    void refreshMatchStrip();
    static juce::String matchModeLabel (int mode);
    static std::optional<double> parseNumberField (const juce::TextEditor* field);
    static juce::String formatNumberField (double value);

    /** The search row, then the filter rows while they are open. */
    void layoutSearchAndFilters (LibraryPanelRows& rows);
    /** The match strip's two rows while a match shows, else the save row while a search or
        filter is set. */
    void layoutMatchStrip (LibraryPanelRows& rows);

private:
    void updateFilterMark();
    /** The search box's text once typing has paused. */
    void searchSettled();
    /** The eight controls of the filter rows, in their order. */
    std::array<juce::Component*, 8> filterControls();

    library::LibraryBrowserViewModel& viewModel;
    juce::Component& panel;

    juce::TextEditor searchBox;
    ui::OneShotTimer searchDebounce { [this]
                                      { searchSettled(); } };
    LibraryFlatButton filterButton { "Filter" };
    juce::Label bpmLabel, keyLabel, lengthLabel;
    juce::TextEditor bpmMinField, bpmMaxField, lengthMinField, lengthMaxField;
    juce::ComboBox keyBox;
    juce::Label matchLabel;
    LibraryFlatButton matchClearButton { "Clear" }, saveSearchButton { "Save..." }, matchKeyButton { "Key: compatible" }, matchLoopsButton { "Loops: off" };

    JUCE_DECLARE_NON_COPYABLE (LibraryBrowseControls)
};
} // namespace tulo
