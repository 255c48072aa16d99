/*
 * Builds and wires the search, filter, match and list controls of the library browser, and holds
 * the paint and mouse code of its flat buttons and resize handle. Control callbacks push edits
 * into viewModel, which owns the filter and match state; captions are then rewritten from that
 * state and not from the widgets. buildBrowseControls creates the widgets, so methods that
 * dereference them, such as updateFilterMark and refreshMatchStrip, need it to have run first.
 * Number fields pass through readRange, which parses and orders a pair before the apply methods
 * compare it with the current bounds.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    // ARGB values with full alpha; where a colour must be translucent, withAlpha is applied at the
    // point of use.
    constexpr juce::uint32 fieldFill = 0xFF333333;
    constexpr juce::uint32 fieldText = 0xFFCCCCCC;
    constexpr juce::uint32 secondary = 0xFF888888;
    constexpr juce::uint32 accent = 0xFF2796DD;

    std::unique_ptr<juce::Label> makeFilterLabel (const juce::String& text, const juce::String& id)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setFont (MachineAssets::europaFont (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (secondary));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setComponentID (id);
        return label;
    }

    // Two absent bounds count as equal. The values are dereferenced only when both exist, because
    // the first test has already ruled out a one-sided pair. No bound and a bound of 0 therefore
    // differ.
    bool sameBound (const std::optional<double>& a, const std::optional<double>& b)
    {
        return a.has_value() == b.has_value() && (! a.has_value() || *a == *b);
    }
} // namespace

void LibraryBrowserComponent::styleNumberField (juce::TextEditor& field, const juce::String& placeholder)
{
    field.setFont (MachineAssets::europaFont (13.0f));
    field.setTextToShowWhenEmpty (placeholder, juce::Colour (secondary));
    // The filter admits digits and dots, so no sign can be typed. It does not stop a second dot,
    // as in 1.2.3; parseNumberField turns that away.
    field.setInputRestrictions (6, "0123456789.");
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldFill));
    field.setColour (juce::TextEditor::textColourId, juce::Colour (fieldText));
    // The cast picks the withAlpha overload that takes a byte from 0 to 255, where 0x80 is about
    // half opaque. The float overload expects 0 to 1 instead.
    field.setColour (juce::TextEditor::outlineColourId, juce::Colour (secondary).withAlpha (static_cast<juce::uint8> (0x80)));
}

void LibraryBrowserComponent::buildBrowseControls()
{
    searchBox = std::make_unique<juce::TextEditor>();
    searchBox->setFont (MachineAssets::europaFont (14.0f));
    searchBox->setJustification (juce::Justification::centredLeft);
    searchBox->setTextToShowWhenEmpty ("Search...", juce::Colour (secondary));
    searchBox->setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldFill));
    searchBox->setColour (juce::TextEditor::textColourId, juce::Colour (fieldText));
    searchBox->setColour (juce::TextEditor::outlineColourId, juce::Colour (secondary).withAlpha (static_cast<juce::uint8> (0x80)));
    searchBox->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accent));
    searchBox->setComponentID ("library.search");
    // Typing starts a 150 ms timer and does not search directly, so that a run of quick keystrokes
    // need not rebuild the results at every letter.
    searchBox->onTextChange = [this]
    { searchDebounce.startTimer (150); };
    searchDebounce.callback = [this]
    {
        // The box is read when the timer fires, not when the key was pressed. Text that was typed
        // and undone within the delay, or a repeated tick, finds no difference and causes no new
        // search.
        if (searchBox->getText() != viewModel.searchText)
            viewModel.setSearchText (searchBox->getText());
    };
    addAndMakeVisible (*searchBox);

    filterButton = makeButton ("Filter");
    filterButton->setComponentID ("library.filter");
    filterButton->onClick = [this]
    {
        // The flag records whether the filter controls show; it does not switch any filter on or
        // off. The browser's own size stays the same, so JUCE would not call resized() by itself,
        // and the layout has to be asked to run again.
        viewModel.filtersVisible = ! viewModel.filtersVisible;
        updateFilterMark();
        resized();
    };
    addAndMakeVisible (*filterButton);

    previewButton = makeButton ("Preview");
    // Style 1 makes FlatButton::paint draw a triangle, so the caption given above is stored but
    // not painted.
    previewButton->setIconStyle (1);
    previewButton->setComponentID ("library.preview");
    previewButton->onClick = [this]
    { togglePreview(); };
    addAndMakeVisible (*previewButton);

    bpmLabel = makeFilterLabel ("BPM", "library.filter.bpm");
    bpmMinField = std::make_unique<juce::TextEditor>();
    bpmMaxField = std::make_unique<juce::TextEditor>();
    keyLabel = makeFilterLabel ("Key", "library.filter.key");
    keyBox = std::make_unique<juce::ComboBox>();
    lengthLabel = makeFilterLabel ("Sec", "library.filter.length");
    lengthMinField = std::make_unique<juce::TextEditor>();
    lengthMaxField = std::make_unique<juce::TextEditor>();
    styleNumberField (*bpmMinField, "min");
    styleNumberField (*bpmMaxField, "max");
    styleNumberField (*lengthMinField, "min");
    styleNumberField (*lengthMaxField, "max");
    // The ID names the filter as a whole: its label and both fields share it, so a lookup by ID
    // does not single out one field.
    bpmMinField->setComponentID ("library.filter.bpm");
    bpmMaxField->setComponentID ("library.filter.bpm");
    lengthMinField->setComponentID ("library.filter.length");
    lengthMaxField->setComponentID ("library.filter.length");
    // Edits apply on Return or when focus leaves, not while typing. Pressing Return and then
    // moving on runs applyBpmFilter twice; the comparison there lets the second run skip the
    // setter if the bounds already match.
    for (auto* field : { bpmMinField.get(), bpmMaxField.get() })
    {
        field->onReturnKey = [this]
        { applyBpmFilter(); };
        field->onFocusLost = [this]
        { applyBpmFilter(); };
    }
    for (auto* field : { lengthMinField.get(), lengthMaxField.get() })
    {
        field->onReturnKey = [this]
        { applyDurationFilter(); };
        field->onFocusLost = [this]
        { applyDurationFilter(); };
    }

    keyBox->setColour (juce::ComboBox::backgroundColourId, juce::Colour (fieldFill));
    keyBox->setColour (juce::ComboBox::textColourId, juce::Colour (fieldText));
    keyBox->setColour (juce::ComboBox::outlineColourId, juce::Colour (secondary).withAlpha (static_cast<juce::uint8> (0x80)));
    keyBox->addItem ("Any", 1);
    const auto& names = musicalKey::keyNames();
    // A juce::ComboBox item may not have ID 0, which stands for no selection. "Any" holds 1, so
    // names[i] gets i + 2. applyKeyFilter depends on this offset and on the order of the names.
    for (int i = 0; i < names.size(); ++i)
        keyBox->addItem (names[i], i + 2);
    keyBox->setSelectedId (1, juce::dontSendNotification);
    keyBox->setComponentID ("library.filter.key");
    keyBox->onChange = [this]
    { applyKeyFilter(); };

    // The element type is spelled out because the pointers are of different classes and a plain
    // braced list could not deduce one. addChildComponent leaves them hidden, unlike
    // addAndMakeVisible, so something must show them when the filters open.
    for (auto* c : std::initializer_list<juce::Component*> { bpmLabel.get(), bpmMinField.get(), bpmMaxField.get(), keyLabel.get(), keyBox.get(),
                                                             lengthLabel.get(), lengthMinField.get(), lengthMaxField.get() })
        addChildComponent (*c);

    matchLabel = std::make_unique<juce::Label>();
    matchLabel->setFont (MachineAssets::europaFont (13.0f));
    matchLabel->setColour (juce::Label::textColourId, juce::Colour (fieldText));
    matchLabel->setColour (juce::Label::backgroundColourId, juce::Colour (fieldFill));
    matchLabel->setJustificationType (juce::Justification::centredLeft);
    matchLabel->setComponentID ("library.match-strip");
    addChildComponent (*matchLabel);

    matchClearButton = makeButton ("Clear");
    matchClearButton->setComponentID ("library.match-clear");
    matchClearButton->onClick = [this]
    {
        if (viewModel.matchActive)
            viewModel.clearMatch();
    };
    saveSearchButton = makeButton ("Save...");
    saveSearchButton->setComponentID ("library.save-search");
    matchKeyButton = makeButton ("Key: compatible");
    matchKeyButton->setComponentID ("library.match-key");
    matchKeyButton->onClick = [this]
    {
        // The caption is not toggled here. refreshMatchStrip reads the option back from viewModel
        // after the setter, so the button shows what the model holds.
        viewModel.setStrictKey (! viewModel.matchOptions.strictKey);
        refreshMatchStrip();
    };
    matchLoopsButton = makeButton ("Loops: off");
    matchLoopsButton->setComponentID ("library.match-loops");
    matchLoopsButton->onClick = [this]
    {
        viewModel.setIncludeLoops (! viewModel.matchOptions.includeLoops);
        refreshMatchStrip();
    };
    for (auto* c : { matchClearButton.get(), saveSearchButton.get(), matchKeyButton.get(), matchLoopsButton.get() })
        addChildComponent (*c);

    // The browser itself is the list's model, so getNumRows, paintListBoxItem and the selection
    // callbacks are called on this object. The list keeps a plain pointer to it and must not
    // outlive it.
    list = std::make_unique<juce::ListBox> ("libraryList", this);
    list->setRowHeight (rowHeight);
    list->setMultipleSelectionEnabled (true);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF1E1E1E));
    // The vertical scroll step equals the row height, so one step moves the list by a whole row.
    if (auto* viewport = list->getViewport())
        viewport->setSingleStepSizes (20, rowHeight);
    addAndMakeVisible (*list);
}

// Marks the button when something narrows the list, which would not show while the filter fields
// are hidden. The optional bounds are tested for presence and not for value, so a minimum of 0
// still counts. The search text is not part of the test.
void LibraryBrowserComponent::updateFilterMark()
{
    const auto set = viewModel.bpmMin || viewModel.bpmMax || viewModel.keyPc || viewModel.durMin || viewModel.durMax || viewModel.favoritesOnly;
    filterButton->setLabel (set ? "Filter *" : "Filter");
}

// Gives no value, rather than 0, for a null field or for text that is not a number, so that
// callers can take an empty field as "no bound".
std::optional<double> LibraryBrowserComponent::parseNumberField (const juce::TextEditor* field)
{
    if (field == nullptr)
        return std::nullopt;
    const auto text = field->getText().trim();
    // The dot test compares the first and last position: 1.2.3 has two and is refused, while text
    // with no dot gives -1 for both and passes. A lone "." fails for want of a digit, but ".5" is
    // read as 0.5.
    if (text.isEmpty() || text.indexOfChar ('.') != text.lastIndexOfChar ('.') || ! text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return text.getDoubleValue();
}

juce::String LibraryBrowserComponent::formatNumberField (double value)
{
    auto text = juce::String (value, 4);
    // Zeros may go only when there is a dot, or a whole number such as 120 would lose its last
    // digit. 120.0 is first written "120.0000", then cut to "120." and last to "120"; 0.25 ends as
    // "0.25". Digits past the fourth decimal are rounded away.
    if (text.containsChar ('.'))
    {
        while (text.endsWithChar ('0'))
            text = text.dropLastCharacters (1);
        if (text.endsWithChar ('.'))
            text = text.dropLastCharacters (1);
    }
    return text;
}

namespace
{
    /** Reads a min and max field pair, swapping reversed bounds in the fields too. */
    std::pair<std::optional<double>, std::optional<double>> readRange (juce::TextEditor& low, juce::TextEditor& high)
    {
        auto lower = LibraryBrowserComponent::parseNumberField (&low);
        auto upper = LibraryBrowserComponent::parseNumberField (&high);
        // Only a complete pair can be reversed, so one missing bound leaves both fields alone.
        // With 140 in low and 120 in high, the fields are rewritten as 120 and 140 and returned in
        // that order. The returned values keep their full precision; only the field text is
        // rounded.
        if (lower && upper && *lower > *upper)
        {
            std::swap (lower, upper);
            low.setText (LibraryBrowserComponent::formatNumberField (*lower), juce::dontSendNotification);
            high.setText (LibraryBrowserComponent::formatNumberField (*upper), juce::dontSendNotification);
        }
        return { lower, upper };
    }
} // namespace

void LibraryBrowserComponent::applyBpmFilter()
{
    const auto [lower, upper] = readRange (*bpmMinField, *bpmMaxField);
    // Losing focus calls this even when nothing was edited, so an unchanged range must not reach
    // the setter.
    if (! sameBound (lower, viewModel.bpmMin) || ! sameBound (upper, viewModel.bpmMax))
        viewModel.setBpmRange (lower, upper);
    updateFilterMark();
}

void LibraryBrowserComponent::applyDurationFilter()
{
    // One empty field is a valid range: 2 and nothing gives a lower bound of 2 and no upper bound.
    const auto [lower, upper] = readRange (*lengthMinField, *lengthMaxField);
    if (! sameBound (lower, viewModel.durMin) || ! sameBound (upper, viewModel.durMax))
        viewModel.setDurationRange (lower, upper);
    updateFilterMark();
}

void LibraryBrowserComponent::applyKeyFilter()
{
    const auto id = keyBox->getSelectedId();
    // ID 1 is "Any" and 0 is an empty selection; both clear the filter. Higher IDs drop the offset
    // of 2 and are then split in pairs: ID 7 gives index 5, so the arguments are 2 and 1. This
    // needs keyNames() to list two entries for each value of the first argument.
    if (id > 1)
        viewModel.setKeyFilter ((id - 2) / 2, (id - 2) % 2);
    else
        viewModel.setKeyFilter (std::nullopt, std::nullopt);
    updateFilterMark();
}

juce::String LibraryBrowserComponent::matchModeLabel (int mode)
{
    // Any mode other than 0 and 1 gets the last wording, so a new mode needs its own branch here.
    return mode == 0 ? "matching drums" : mode == 1 ? "key-compatible"
                                                    : "similar sounds";
}

void LibraryBrowserComponent::refreshMatchStrip()
{
    // Without an active match the label keeps its former text and just the buttons are brought up
    // to date.
    if (viewModel.matchActive)
        matchLabel->setText ("Matches: " + viewModel.matchSeed.name + " (" + matchModeLabel (viewModel.matchOptions.mode) + ")", juce::dontSendNotification);
    matchKeyButton->setLabel (viewModel.matchOptions.strictKey ? "Key: strict" : "Key: compatible");
    matchLoopsButton->setLabel (viewModel.matchOptions.includeLoops ? "Loops: on" : "Loops: off");
    saveSearchButton->setLabel (viewModel.matchActive ? "Save..." : "Save as Saved Search...");
}

//==============================================================================
LibraryBrowserComponent::FlatButton::FlatButton (LibraryBrowserComponent& browser, const juce::String& text)
    : owner (browser), label (text)
{
}

void LibraryBrowserComponent::FlatButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LibraryBrowserComponent::FlatButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void LibraryBrowserComponent::FlatButton::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // JUCE sends mouseUp to the component where the press began, even if the pointer has left it
    // since. The bounds test lets the user cancel a click by releasing outside. The far edges are
    // exclusive: in a button 80 wide, x may run from 0 to 79.
    if (onClick && p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight())
        onClick();
}

void LibraryBrowserComponent::FlatButton::setLabel (const juce::String& text)
{
    // refreshMatchStrip sets captions on each refresh, changed or not; comparing first saves the
    // repaint.
    if (text != label)
    {
        label = text;
        repaint();
    }
}

// Style 0 paints the caption, 1 a triangle pointing right, and any other value a bar in the accent
// colour.
void LibraryBrowserComponent::FlatButton::setIconStyle (int style)
{
    if (style != iconStyle)
    {
        iconStyle = style;
        repaint();
    }
}

void LibraryBrowserComponent::FlatButton::paint (juce::Graphics& g)
{
    const auto face = juce::Colour (fieldFill);
    g.fillAll (hovered ? face.brighter (0.15f) : face);
    g.setColour (juce::Colour (secondary).withAlpha (static_cast<juce::uint8> (0x80)));
    g.drawRect (getLocalBounds(), 1);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (iconStyle == 0)
    {
        g.setColour (juce::Colour (fieldText));
        g.setFont (MachineAssets::europaFont (14.0f));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
    }
    else if (iconStyle == 1)
    {
        juce::Path triangle;
        // The margins are 0.3 of the height on all sides. A button of 40 by 20 gets corners at (6,
        // 6) and (6, 14) and its tip at (34, 10). When the width is below 0.6 of the height,
        // std::max holds the tip at the left corners instead of letting the shape turn over.
        triangle.addTriangle (0.3f * h, 0.3f * h, 0.3f * h, 0.7f * h, std::max (0.0f, w - 0.6f * h) + 0.3f * h, 0.5f * h);
        g.setColour (juce::Colour (fieldText));
        g.fillPath (triangle);
    }
    else
    {
        g.setColour (juce::Colour (accent));
        // Same margins as the triangle: in a button of 40 by 20 the bar starts at (6, 6) and
        // measures 28 by 8.
        g.fillRect (0.3f * h, 0.3f * h, std::max (0.0f, w - 0.6f * h), 0.4f * h);
    }
    juce::ignoreUnused (owner);
}

LibraryBrowserComponent::ResizeHandle::ResizeHandle (LibraryBrowserComponent& browser) : owner (browser)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void LibraryBrowserComponent::ResizeHandle::mouseDrag (const juce::MouseEvent& e)
{
    // The pointer is given in the browser's coordinates, because the handle's own would shift if
    // it moves along with the drag. Measured from the browser's left edge, x can serve as the
    // wanted width.
    if (owner.onWidthDragged)
        owner.onWidthDragged (e.getEventRelativeTo (&owner).getPosition().x);
}

void LibraryBrowserComponent::ResizeHandle::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At most two pixels wide, and never wider than the handle, so the edge line stays inside it.
    const auto e = std::min (w, 2);
    g.setColour (juce::Colour (fieldFill));
    g.fillRect (w - e, 0, e, h);
    // The grip is a third of the height, capped at 24: a handle 300 high gets 24 pixels from y =
    // 138, one 30 high gets 10 from y = 10.
    const auto grip = std::min (h / 3, 24);
    g.setColour (juce::Colour (secondary).withAlpha (static_cast<juce::uint8> (0x99)));
    g.fillRect ((w - e) / 2, h / 2 - grip / 2, 1, grip);
}
} // namespace tulo
