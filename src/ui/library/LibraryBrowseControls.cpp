/*
 * Connects the search box, the filter fields and the match strip to the browser view model. Edits
 * are read from the widgets, compared with the model's values where a repeat is likely, and passed
 * on through its setters; button marks and strip texts are then written back from the model. The
 * two layout methods take rows from the panel's shared row source, so the order of their calls
 * sets the order on screen, and they also decide which controls are visible.
 */
#include "ui/library/LibraryBrowseControls.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryPanelRows.h"
#include "ui/library/LibraryPrompts.h"

namespace tulo
{
namespace
{
    using namespace libraryPalette;

    void styleFilterLabel (juce::Label& label, const juce::String& text, const juce::String& id)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (MachineAssets::europaFont (12.0f));
        label.setColour (juce::Label::textColourId, juce::Colour (secondary));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setComponentID (id);
    }

    void styleNumberField (juce::TextEditor& field, const juce::String& placeholder, const juce::String& id)
    {
        field.setFont (MachineAssets::europaFont (13.0f));
        field.setTextToShowWhenEmpty (placeholder, juce::Colour (secondary));
        // The restriction works on single characters, so "1.2.3" can still be typed;
        // parseNumberField turns it down.
        field.setInputRestrictions (6, "0123456789.");
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldFill));
        field.setColour (juce::TextEditor::textColourId, juce::Colour (text));
        field.setColour (juce::TextEditor::outlineColourId, withAlphaByte (secondary, 0x80));
        field.setComponentID (id);
    }

    bool sameBound (const std::optional<double>& a, const std::optional<double>& b)
    {
        // Two absent bounds are equal, while an absent one differs from any number, 0 included.
        return a.has_value() == b.has_value() && (! a.has_value() || *a == *b);
    }

    /** Reads a min and max field pair, swapping reversed bounds in the fields too. */
    std::pair<std::optional<double>, std::optional<double>> readRange (juce::TextEditor& low, juce::TextEditor& high)
    {
        auto lower = LibraryBrowseControls::parseNumberField (&low);
        auto upper = LibraryBrowseControls::parseNumberField (&high);
        // Only a full pair can be reversed: 140 and 90 become 90 and 140, in the fields as well,
        // so the user sees the range that is applied. An open-ended range is left as typed.
        if (lower && upper && *lower > *upper)
        {
            std::swap (lower, upper);
            low.setText (LibraryBrowseControls::formatNumberField (*lower), juce::dontSendNotification);
            high.setText (LibraryBrowseControls::formatNumberField (*upper), juce::dontSendNotification);
        }
        return { lower, upper };
    }
} // namespace

LibraryBrowseControls::LibraryBrowseControls (library::LibraryBrowserViewModel& model, LibraryPrompts& prompts, juce::Component& owner)
    : viewModel (model), panel (owner)
{
    searchBox.setFont (MachineAssets::europaFont (14.0f));
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setTextToShowWhenEmpty ("Search...", juce::Colour (secondary));
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldFill));
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colour (text));
    searchBox.setColour (juce::TextEditor::outlineColourId, withAlphaByte (secondary, 0x80));
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accent));
    searchBox.setComponentID ("library.search");
    // Each edit starts the 150 ms wait again, so a burst of typing leads to one timeout after the
    // last key.
    searchBox.onTextChange = [this]
    { searchDebounce.startTimer (150); };
    panel.addAndMakeVisible (searchBox);

    filterButton.setComponentID ("library.filter");
    filterButton.setOnClick ([this]
                             {
        // Opening or closing the filters changes how many rows are taken, so the whole panel has
        // to be laid out again.
        viewModel.filtersVisible = ! viewModel.filtersVisible;
        updateFilterMark();
        panel.resized(); });
    panel.addAndMakeVisible (filterButton);

    styleFilterLabel (bpmLabel, "BPM", "library.filter.bpm");
    styleFilterLabel (keyLabel, "Key", "library.filter.key");
    styleFilterLabel (lengthLabel, "Sec", "library.filter.length");
    styleNumberField (bpmMinField, "min", "library.filter.bpm");
    styleNumberField (bpmMaxField, "max", "library.filter.bpm");
    styleNumberField (lengthMinField, "min", "library.filter.length");
    styleNumberField (lengthMaxField, "max", "library.filter.length");
    // Both Return and leaving a field apply the range. Doing one after the other runs the handler
    // twice, and its comparison with the model keeps the second run from setting the same range
    // again.
    for (auto* field : { &bpmMinField, &bpmMaxField })
    {
        field->onReturnKey = [this]
        { applyBpmFilter(); };
        field->onFocusLost = [this]
        { applyBpmFilter(); };
    }
    for (auto* field : { &lengthMinField, &lengthMaxField })
    {
        field->onReturnKey = [this]
        { applyDurationFilter(); };
        field->onFocusLost = [this]
        { applyDurationFilter(); };
    }

    keyBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (fieldFill));
    keyBox.setColour (juce::ComboBox::textColourId, juce::Colour (text));
    keyBox.setColour (juce::ComboBox::outlineColourId, withAlphaByte (secondary, 0x80));
    // A ComboBox uses id 0 for no selection, so "Any" takes 1 and the keys start at 2.
    // applyKeyFilter undoes this offset and must change with it.
    keyBox.addItem ("Any", 1);
    const auto& names = musicalKey::keyNames();
    for (int i = 0; i < names.size(); ++i)
        keyBox.addItem (names[i], i + 2);
    // Selected silently and before onChange is assigned, so building the controls sets no filter
    // on the model.
    keyBox.setSelectedId (1, juce::dontSendNotification);
    keyBox.setComponentID ("library.filter.key");
    keyBox.onChange = [this]
    { applyKeyFilter(); };

    // Added hidden; layoutSearchAndFilters sets their visibility from the model's flag.
    for (auto* c : filterControls())
        panel.addChildComponent (*c);

    matchLabel.setFont (MachineAssets::europaFont (13.0f));
    matchLabel.setColour (juce::Label::textColourId, juce::Colour (text));
    matchLabel.setColour (juce::Label::backgroundColourId, juce::Colour (fieldFill));
    matchLabel.setJustificationType (juce::Justification::centredLeft);
    matchLabel.setComponentID ("library.match-strip");
    panel.addChildComponent (matchLabel);

    matchClearButton.setComponentID ("library.match-clear");
    matchClearButton.setOnClick ([this]
                                 {
        if (viewModel.matchActive)
            viewModel.clearMatch(); });
    saveSearchButton.setComponentID ("library.save-search");
    // `prompts` is captured by reference and must stay alive as long as this button can be
    // clicked.
    saveSearchButton.setOnClick ([&prompts]
                                 { prompts.promptSaveSmartCollection(); });
    matchKeyButton.setComponentID ("library.match-key");
    matchKeyButton.setOnClick ([this]
                               {
        // The new value goes through the setter, and the label is then read back from the model,
        // so the button shows what the model holds.
        viewModel.setStrictKey (! viewModel.matchOptions.strictKey);
        refreshMatchStrip(); });
    matchLoopsButton.setComponentID ("library.match-loops");
    matchLoopsButton.setOnClick ([this]
                                 {
        viewModel.setIncludeLoops (! viewModel.matchOptions.includeLoops);
        refreshMatchStrip(); });
    for (auto* c : { &matchClearButton, &saveSearchButton, &matchKeyButton, &matchLoopsButton })
        panel.addChildComponent (*c);
}

LibraryBrowseControls::~LibraryBrowseControls()
{
    // Stopped before the members go, so no pending search timeout runs during destruction.
    searchDebounce.stopTimer();
}

// The constructor and the layout both walk this list; a filter control missing from it would
// neither be added to the panel nor be shown and hidden with the rest.
std::array<juce::Component*, 8> LibraryBrowseControls::filterControls()
{
    return { &bpmLabel, &bpmMinField, &bpmMaxField, &keyLabel, &keyBox, &lengthLabel, &lengthMinField, &lengthMaxField };
}

void LibraryBrowseControls::layoutSearchAndFilters (LibraryPanelRows& rows)
{
    auto search = rows.takeRow();
    LibraryPanelRows::fromRight (search, 72, filterButton);
    searchBox.setBounds (search);
    rows.takeGap();

    const auto filters = viewModel.filtersVisible;
    // Visibility is set before the early return; otherwise closing the filters would leave the
    // controls drawn at their old places.
    for (auto* c : filterControls())
        c->setVisible (filters);
    if (! filters)
        return;
    auto labelled = [&rows] (juce::Label& label)
    {
        auto row = rows.takeRow();
        // The limits matter on a narrow panel: a row 30 wide gives all 30 to the label and leaves
        // an empty rectangle for the field, never a negative width.
        label.setBounds (row.removeFromLeft (std::min (42, row.getWidth())));
        row.removeFromLeft (std::min (LibraryPanelRows::gap, row.getWidth()));
        return row;
    };
    auto split = [&] (juce::Label& label, juce::TextEditor& low, juce::TextEditor& high)
    {
        auto row = labelled (label);
        // Half of what remains once the gap is taken out: 106 left with a gap of 6 gives 50 to
        // each field. The lower limit of 0 covers a row narrower than the gap.
        low.setBounds (row.removeFromLeft (std::max ((row.getWidth() - LibraryPanelRows::gap) / 2, 0)));
        row.removeFromLeft (std::min (LibraryPanelRows::gap, row.getWidth()));
        high.setBounds (row);
        rows.takeGap();
    };
    split (bpmLabel, bpmMinField, bpmMaxField);
    keyBox.setBounds (labelled (keyLabel));
    rows.takeGap();
    split (lengthLabel, lengthMinField, lengthMaxField);
}

void LibraryBrowseControls::layoutMatchStrip (LibraryPanelRows& rows)
{
    const auto matching = viewModel.matchActive;
    for (auto* c : std::initializer_list<juce::Component*> { &matchLabel, &matchClearButton, &matchKeyButton, &matchLoopsButton })
        c->setVisible (matching);
    // One save button serves two places: beside Clear during a match, or on a row of its own when
    // only a filter is set. With neither it is hidden and no row is taken.
    saveSearchButton.setVisible (matching || viewModel.hasActiveFilter());
    if (matching)
    {
        auto first = rows.takeRow();
        // Each call cuts its button from the right of what is left, so Clear is outermost, Save
        // sits beside it and the label gets the remainder.
        LibraryPanelRows::fromRight (first, 64, matchClearButton);
        LibraryPanelRows::fromRight (first, 76, saveSearchButton);
        matchLabel.setBounds (first);
        rows.takeGap();
        auto second = rows.takeRow();
        const auto gap = LibraryPanelRows::gap;
        matchKeyButton.setBounds (second.removeFromLeft (std::min (second.getWidth(), std::max ((second.getWidth() - gap) / 2, 0))));
        second.removeFromLeft (std::min (gap, second.getWidth()));
        matchLoopsButton.setBounds (second);
        rows.takeGap();
    }
    else if (saveSearchButton.isVisible())
    {
        saveSearchButton.setBounds (rows.takeRow());
        rows.takeGap();
    }
}

void LibraryBrowseControls::searchSettled()
{
    // Text typed and deleted again within the wait equals the model's text, so no new search is
    // set.
    if (searchBox.getText() != viewModel.searchText)
        viewModel.setSearchText (searchBox.getText());
}

void LibraryBrowseControls::updateFilterMark()
{
    // The bounds are tested for presence, not value, so a minimum of 0 counts as set. Favourites
    // count too, although their switch is not among these controls; the search text does not.
    const auto set = viewModel.bpmMin || viewModel.bpmMax || viewModel.keyPc || viewModel.durMin || viewModel.durMax || viewModel.favoritesOnly;
    filterButton.setLabel (set ? "Filter *" : "Filter");
}

std::optional<double> LibraryBrowseControls::parseNumberField (const juce::TextEditor* field)
{
    if (field == nullptr)
        return std::nullopt;
    const auto text = field->getText().trim();
    // Blank text, a second point or a lone "." gives no bound, so a half-typed field means no
    // limit and not 0. "12." and ".5" are accepted as 12 and 0.5.
    if (text.isEmpty() || text.indexOfChar ('.') != text.lastIndexOfChar ('.') || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return text.getDoubleValue();
}

juce::String LibraryBrowseControls::formatNumberField (double value)
{
    auto text = juce::String (value, 4);
    // Zeros are trimmed only behind a decimal point, since trimming a plain "100" would leave "1".
    // From four decimals, 120 goes "120.0000", "120.", "120", and 0.5 becomes "0.5".
    if (text.containsChar ('.'))
    {
        text = text.trimCharactersAtEnd ("0");
        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
    }
    return text;
}

void LibraryBrowseControls::applyBpmFilter()
{
    const auto [lower, upper] = readRange (bpmMinField, bpmMaxField);
    // The setter is called only when a bound changed, so merely leaving a field does not set the
    // range again. readRange has already put the bounds in order.
    if (! sameBound (lower, viewModel.bpmMin) || ! sameBound (upper, viewModel.bpmMax))
        viewModel.setBpmRange (lower, upper);
    updateFilterMark();
}

void LibraryBrowseControls::applyDurationFilter()
{
    const auto [lower, upper] = readRange (lengthMinField, lengthMaxField);
    if (! sameBound (lower, viewModel.durMin) || ! sameBound (upper, viewModel.durMax))
        viewModel.setDurationRange (lower, upper);
    updateFilterMark();
}

void LibraryBrowseControls::applyKeyFilter()
{
    const auto id = keyBox.getSelectedId();
    // Key names are taken in pairs: id 2 gives 0 and 0, id 3 gives 0 and 1, id 7 gives 2 and 1.
    // The list from keyNames must keep that pairing. Id 1 and the empty selection 0 both clear the
    // filter.
    if (id > 1)
        viewModel.setKeyFilter ((id - 2) / 2, (id - 2) % 2);
    else
        viewModel.setKeyFilter (std::nullopt, std::nullopt);
    updateFilterMark();
}

juce::String LibraryBrowseControls::matchModeLabel (int mode)
{
    // Any mode other than 0 and 1 reads as "similar sounds".
    return mode == 0 ? "matching drums" : mode == 1 ? "key-compatible"
                                                    : "similar sounds";
}

void LibraryBrowseControls::refreshMatchStrip()
{
    // Without a match the label keeps its old text, which does not show because layoutMatchStrip
    // hides it.
    if (viewModel.matchActive)
        matchLabel.setText ("Matches: " + viewModel.matchSeed.name + " (" + matchModeLabel (viewModel.matchOptions.mode) + ")", juce::dontSendNotification);
    matchKeyButton.setLabel (viewModel.matchOptions.strictKey ? "Key: strict" : "Key: compatible");
    matchLoopsButton.setLabel (viewModel.matchOptions.includeLoops ? "Loops: on" : "Loops: off");
    // The short text is for the narrow place beside Clear, the long one for the full row used
    // without a match.
    saveSearchButton.setLabel (viewModel.matchActive ? "Save..." : "Save as Saved Search...");
}
} // namespace tulo
