/*
 * Shows four columns of menu keys with item lists, plus a gain knob, in one of three layouts.
 * Presses on keys and labels go to the attached menu manager, and the lamps then follow its
 * menuChanged callback, not the press itself. The two layout flags decide which function resized
 * runs. The normal layout first plans the whole arrangement at one type height and moves
 * components only when a plan has been settled on. Painting the Gain caption uses the rectangle
 * and type height left by the last layout, so a layout has to run first.
 */
#include "MainMenusComponent.h"

#include "edit/MidiAssignController.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour captionGrey (0xffcccccc);
    // The ratio of labelHeight to this height sets the row height for smaller type too, so the two
    // belong together.
    constexpr float labelFontHeight = 14.72f;
    constexpr int labelHeight = 17;
    // The smallest type the lists shrink to before their names would be cut.
    constexpr float minimumLabelFontHeight = 11.0f;
    // Starting at 14.72, the steps run 14.47, 14.22 and so on; the last one not below the minimum
    // is 11.22, so that is the smallest type really tried.
    constexpr float fontStep = 0.25f;
    // The key's slot at a column's left, the knob beside the Sample key, and the spaces
    // between runs of items and between columns.
    constexpr int keySlot = 43;
    constexpr int keyWidth = 33;
    constexpr int keyHeight = 56;
    // Lists beside a key start 47 pixels into their column, 4 past the key's slot.
    constexpr int labelsBesideKey = keySlot + 4;
    constexpr int knobSize = 60;
    constexpr int knobGap = 8;
    constexpr int captionHeight = 17;
    constexpr int runGap = 14;
    constexpr int minimumColumnGap = 12;

    // Indexed by column, in the same order as the lists in labelTexts; the words go into the
    // labels' component IDs.
    const char* const columnWords[] = { "setup", "disk", "midi", "sample" };

    // The panel's own item texts; the Sample column's names differ from the LCD labels.
    const std::vector<std::vector<const char*>>& labelTexts()
    {
        // The outer index is the column and the inner one the row. A click passes that row to the
        // menu manager, so moving a text changes which item it chooses, whatever number is written
        // in it.
        static const std::vector<std::vector<const char*>> texts {
            { "10. Multi-Chop", "11. Multi-Pitch", "12. Multi-Level", "13. Exit Multi", "14. Filters", "15. Master FX", "16. Per-Pad FX",
              "17. Channel Assign", "18. Envelope", "19. Truncate", "20. Delete Sound", "21. SP-1200 Mode" },
            { "1. Save Project", "2. Load Project", "3. Export Pad", "4. Record Beat", "5. Export Stems", "6. Clear Bank", "7. Clear All Banks",
              "8. Clear Seg/Songs", "9. Define Mix", "10. Select Mix", "11. New Project", "12. Import SP-1200", "13. Export SP-1200",
              "14. Export HFE", "15. Undo History" },
            { "1. MIDI Assign", "2. Save Mapping", "3. Load Mapping", "4. Clear Mapping", "5. MIDI Sync" },
            { "1. Sample Input", "2. Sample File", "3. Set Level", "4. Set Threshold", "5. Sample Length" },
        };
        return texts;
    }
} // namespace

//==============================================================================
MainMenusComponent::ClickableLabel::ClickableLabel (MainMenusComponent& ownerToUse, juce::String textToShow, int columnIndex, int rowIndex)
    : owner (ownerToUse), text (std::move (textToShow)), column (columnIndex), row (rowIndex)
{
    // Rows count from zero while the texts carry their own numbers: "10. Multi-Chop" is
    // label-setup-0.
    setComponentID (juce::String ("label-") + columnWords[column] + "-" + juce::String (row));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setPaintingIsUnclipped (true);
}

juce::Font MainMenusComponent::ClickableLabel::getFont() const
{
    return MachineAssets::europaFont (fontHeight);
}

void MainMenusComponent::ClickableLabel::setFontHeight (float height)
{
    // Each normal layout sets the height again on its labels, so an unchanged height must not cost
    // a repaint.
    if (std::abs (height - fontHeight) < 0.001f)
        return;
    fontHeight = height;
    repaint();
}

void MainMenusComponent::ClickableLabel::paint (juce::Graphics& g)
{
    // The layout gives every name its whole width, so none is shortened; the text grown under
    // the mouse reaches past the label, which paints unclipped for it. At rest the caption is
    // copied from its picture; growing, it is drawn through the growth.
    if (scale <= 1.001f)
        return caption.drawText (g, text, getFont(), captionGrey, getLocalBounds().toFloat(), juce::Justification::centredLeft);
    g.setColour (captionGrey);
    // The fixed point of the growth is the middle of the left edge: the text spreads to the right
    // and equally up and down, and its start stays in line with the rows around it.
    g.addTransform (juce::AffineTransform::scale (scale, scale, 0.0f, static_cast<float> (getHeight()) / 2.0f));
    g.setFont (getFont());
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, false);
}

void MainMenusComponent::ClickableLabel::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // The timer moves the scale on from wherever it stands, so entering or leaving halfway through
    // a growth turns it round without a jump.
    startTimer (16);
}

void MainMenusComponent::ClickableLabel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    startTimer (16);
}

void MainMenusComponent::ClickableLabel::mouseDown (const juce::MouseEvent&)
{
    // The item is chosen on the press, not the release. With no manager attached the label still
    // grows under the mouse but chooses nothing.
    if (owner.menuNavigation != nullptr)
        owner.menuNavigation->selectItemAt (column, row);
}

void MainMenusComponent::ClickableLabel::timerCallback()
{
    const auto target = hovered ? 1.15f : 1.0f;
    // A tick changes the scale by at most 0.04, so growing takes four: 1.04, 1.08, 1.12, 1.15.
    // Shrinking takes four as well.
    scale += juce::jlimit (-0.04f, 0.04f, target - scale);
    if (std::abs (scale - target) < 0.001f)
    {
        // Landing exactly on the target clears float rounding left by the steps, so a label at
        // rest has a scale of exactly 1 and paint goes back to the prepared caption.
        scale = target;
        stopTimer();
    }
    // The grown text reaches past the label's bounds, by up to the growth of its width.
    if (auto* parent = getParentComponent())
        parent->repaint (getBounds().withWidth (static_cast<int> (std::ceil (static_cast<float> (getWidth()) * 1.15f))).expanded (4));
    else
        repaint();
}

//==============================================================================
MainMenusComponent::MainMenusComponent()
{
    setComponentID ("mainMenus");
    const char* const names[] = { "Setup", "Disk", "Midi", "Sample" };
    const char* const ids[] = { "button-setup", "button-disk", "button-midi", "button-sample" };
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        titles[index] = std::make_unique<SectionTitle> (names[i]);
        addAndMakeVisible (*titles[index]);
        menuButtons[index] = std::make_unique<LedButtonComponent> (i == 3 ? ButtonType::redButton : ButtonType::button);
        menuButtons[index]->setComponentID (ids[i]);
        menuButtons[index]->getButton().setComponentID (ids[i]);
        // The column number is captured by value, since the loop variable is gone by the time a
        // key is clicked.
        menuButtons[index]->onClick = [this, i]
        { buttonClicked (i); };
        addAndMakeVisible (*menuButtons[index]);

        labels[index].clear();
        const auto& texts = labelTexts()[index];
        for (size_t row = 0; row < texts.size(); ++row)
        {
            // The label keeps a reference to this panel, which owns it and so outlives it.
            labels[index].push_back (std::make_unique<ClickableLabel> (*this, texts[row], i, static_cast<int> (row)));
            addAndMakeVisible (*labels[index].back());
        }
    }

    sampleGainKnob.setComponentID ("knob-sample-gain");
    // The knob starts at unity gain without a notification, so whoever sets onSampleGainChange is
    // not told this first value.
    sampleGainKnob.setValue (knobStepsPerUnitGain, juce::dontSendNotification);
    sampleGainKnob.onValueChange = [this]
    {
        if (onSampleGainChange)
            onSampleGainChange (gainForKnobValue (sampleGainKnob.getValue()));
    };
    addAndMakeVisible (sampleGainKnob);
}

MainMenusComponent::~MainMenusComponent()
{
    // Takes the panel off the manager's listener list before it is destroyed; a manager still
    // attached must therefore be alive at this point.
    setMenuNavigationManager (nullptr);
}

float MainMenusComponent::gainForKnobValue (double value) noexcept
{
    // The fraction is dropped before dividing, so 100.7 gives 100 / 64 = 1.5625, and values above
    // 128 stay at 2.
    return juce::jlimit (0.0f, 2.0f, static_cast<float> (std::trunc (value)) / knobStepsPerUnitGain);
}

void MainMenusComponent::setMenuNavigationManager (MenuNavigationManager* manager)
{
    // The old manager is left before the pointer is overwritten, as afterwards there would be no
    // way to reach it. The panel does not own either manager.
    if (menuNavigation != nullptr)
        menuNavigation->removeListener (static_cast<MenuNavigationManager::Listener*> (this));
    menuNavigation = manager;
    if (menuNavigation != nullptr)
        menuNavigation->addListener (static_cast<MenuNavigationManager::Listener*> (this));
}

LedButtonComponent* MainMenusComponent::getMenuButton (int column) noexcept
{
    return column >= 0 && column < numSections ? menuButtons[static_cast<size_t> (column)].get() : nullptr;
}

void MainMenusComponent::buttonClicked (int column)
{
    if (menuNavigation != nullptr)
    {
        // The lamps are left alone here; menuChanged sets them once the manager reports the
        // change.
        menuNavigation->openMenu (MenuNavigationManager::menuIdForColumn (column));
        return;
    }
    // Without menus the keys only light: a lit one goes out, another lights alone.
    const auto wasLit = menuButtons[static_cast<size_t> (column)]->getLed().isLit();
    // The pressed key's state had to be read before this loop, which puts that key out too.
    for (auto& button : menuButtons)
        button->setLit (false);
    if (! wasLit)
        menuButtons[static_cast<size_t> (column)]->setLit (true);
}

void MainMenusComponent::menuChanged (MenuNavigationManager::MenuId id)
{
    // Each key is set from the same comparison, so at most one is lit, and a column outside 0 to 3
    // puts all four out.
    const auto lit = MenuNavigationManager::columnForMenuId (id);
    for (int i = 0; i < numSections; ++i)
        menuButtons[static_cast<size_t> (i)]->setLit (i == lit);
}

void MainMenusComponent::setMidiAssignController (MidiAssignController* controller)
{
    for (int i = 0; i < numSections; ++i)
        menuButtons[static_cast<size_t> (i)]->getButton().setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, i + 1));
    // These slots must stay apart from those of the master control panel, which takes buttons 5 to
    // 18 and knobs 0 and 1.
    sampleGainKnob.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::knob, 2));
}

void MainMenusComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    // The flag has to change before the calls below, which read it. resized is called by hand
    // because the bounds have not changed and nothing else would lay the panel out again.
    compactLayout = compact;
    updateTitlesAndLabels();
    resized();
    repaint();
}

void MainMenusComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    updateTitlesAndLabels();
    resized();
    repaint();
}

void MainMenusComponent::updateTitlesAndLabels()
{
    // Both small layouts hide the item lists and enlarge the titles instead.
    const auto scale = compactLayout || narrowLayout ? 1.25f : 1.0f;
    for (auto& title : titles)
        title->setScale (scale);
    for (auto& column : labels)
        for (auto& label : column)
            label->setVisible (! compactLayout && ! narrowLayout);
}

void MainMenusComponent::paint (juce::Graphics& g)
{
    g.setColour (captionGrey);
    g.setFont (MachineAssets::europaFont (gainCaptionHeight));
    g.drawText ("Gain", gainCaption, narrowLayout || ! compactLayout ? juce::Justification::centredTop : juce::Justification::centred);
}

void MainMenusComponent::resized()
{
    // Both flags can be on at once; narrow is tested first and wins.
    if (narrowLayout)
        layOutNarrow();
    else if (compactLayout)
        layOutCompact();
    else
        layOutNormal();
}

// Moves nothing and only measures, so layOutNormal can try several heights and keep the last
// result.
MainMenusComponent::LayoutPlan MainMenusComponent::planNormalLayout (float fontHeight) const
{
    const auto w = getWidth(), h = getHeight();
    const auto font = MachineAssets::europaFont (fontHeight);
    LayoutPlan plan;
    plan.fontHeight = fontHeight;
    // Rows shrink in step with the type and round up: at 11.22 the row is 12.96, so 13 pixels.
    plan.rowHeight = static_cast<int> (std::ceil (fontHeight * static_cast<float> (labelHeight) / labelFontHeight));
    // 42 is the title's 34 pixels plus a gap of 8, level with the top of the keys. In a tall
    // enough panel the lower lists start at 121, the larger of 42 + 62 and 42 + 60 + 17 + 2.
    const auto besideTop = juce::jmin (h, 42);
    // Below their keys the MIDI and Sample lists start clear of the knob and its caption.
    const auto lowerTop = juce::jmin (h, juce::jmax (besideTop + 62, besideTop + knobSize + captionHeight + 2));

    auto contentWidth = 0;
    plan.fits = true;
    for (int i = 0; i < numSections; ++i)
    {
        auto& column = plan.columns[static_cast<size_t> (i)];
        const auto& items = labels[static_cast<size_t> (i)];
        const auto count = static_cast<int> (items.size());
        const auto beside = i < 2;
        column.labelsTop = beside ? besideTop : lowerTop;
        const auto room = h - column.labelsTop;
        // Not even one row fits. The plan is still completed, with at least one row per run, so
        // that it can be laid out.
        if (room < plan.rowHeight)
            plan.fits = false;
        // As many rows as the height holds, the items shared evenly between the runs.
        const auto mostRows = juce::jmax (1, room / juce::jmax (1, plan.rowHeight));
        // Both divisions round up. With 15 items, 158 pixels of room and rows of 13, a run holds
        // 12, so two runs are needed, and they take 8 and 7 items, not 12 and 3.
        const auto runs = juce::jmax (1, (count + mostRows - 1) / mostRows);
        column.rowsPerRun = juce::jmax (1, (count + runs - 1) / runs);
        column.runWidths.assign (static_cast<size_t> (runs), 0);
        for (int item = 0; item < count; ++item)
        {
            auto& run = column.runWidths[static_cast<size_t> (item / column.rowsPerRun)];
            run = juce::jmax (run, static_cast<int> (std::ceil (font.getStringWidthFloat (items[static_cast<size_t> (item)]->getText()))) + 1);
        }
        auto listWidth = (runs - 1) * runGap;
        for (const auto run : column.runWidths)
            listWidth += run;
        // The first two columns have their list to the right of the key; the others have it below,
        // so they are as wide as the wider of the list and the controls above it. For Sample those
        // need 43 + 8 + 60 = 111.
        column.width = beside ? labelsBesideKey + listWidth : juce::jmax (i == 3 ? keySlot + knobGap + knobSize : keySlot, listWidth);
        contentWidth += column.width;
    }
    if (contentWidth + (numSections - 1) * minimumColumnGap > w)
        plan.fits = false;

    // What is left is shared between the gaps, so the columns spread over the panel.
    const auto gap = juce::jmax (minimumColumnGap, (w - contentWidth) / (numSections - 1));
    auto x = 0;
    for (auto& column : plan.columns)
    {
        column.x = x;
        x += column.width + gap;
    }
    return plan;
}

void MainMenusComponent::layOutNormal()
{
    const auto h = getHeight();
    // The largest type, up to the panel's own, at which every name is whole.
    auto plan = planNormalLayout (labelFontHeight);
    // If no height fits, the plan for the smallest one tried is used as it is.
    for (auto height = labelFontHeight - fontStep; ! plan.fits && height >= minimumLabelFontHeight; height -= fontStep)
        plan = planNormalLayout (height);

    const auto titleHeight = juce::jmin (h, 34);
    const auto gap = juce::jmin (h - titleHeight, 8);
    // The key keeps its full height and is centred on the space there is: at a height of 200 it
    // starts at 42, and at 80, with 38 pixels left, it moves up to 33.
    const auto buttonY = titleHeight + gap + (juce::jmin (h - titleHeight - gap, keyHeight) - keyHeight) / 2;
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const auto& column = plan.columns[index];
        titles[index]->setBounds (column.x, 0, column.width, titleHeight);
        menuButtons[index]->setBounds (column.x + (keySlot - keyWidth) / 2, buttonY, keyWidth, keyHeight);

        auto runX = column.x + (i < 2 ? labelsBesideKey : 0);
        auto& items = labels[index];
        for (size_t run = 0; run < column.runWidths.size(); ++run)
        {
            const auto runWidth = column.runWidths[run];
            for (int row = 0; row < column.rowsPerRun; ++row)
            {
                const auto item = static_cast<size_t> (static_cast<int> (run) * column.rowsPerRun + row);
                // The last run may hold fewer items than the others.
                if (item >= items.size())
                    break;
                const auto y = column.labelsTop + row * plan.rowHeight;
                items[item]->setFontHeight (plan.fontHeight);
                // A row crossing the bottom edge is cut to what is left, and one wholly below it
                // gets height zero.
                items[item]->setBounds (runX, y, runWidth, juce::jlimit (0, plan.rowHeight, h - y));
            }
            runX += runWidth + runGap;
        }

        if (i == 3)
        {
            const auto knobX = column.x + keySlot + knobGap;
            const auto knobY = juce::jmin (h, 42);
            sampleGainKnob.setBounds (knobX, knobY, knobSize, knobSize);
            gainCaption = { knobX, knobY + knobSize, knobSize, captionHeight };
            gainCaptionHeight = 14.72f;
        }
    }
}

void MainMenusComponent::layOutCompact()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleHeight = juce::jmin (h, 40);
    auto x = 0, remaining = w;
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // The first three columns take up to 195 pixels each and Sample takes the rest: 115 in a
        // width of 700.
        const auto columnWidth = i < 3 ? juce::jmin (remaining, 195) : remaining;
        const auto usable = juce::jmax (0, columnWidth - 32);
        const auto slot = juce::jmin (usable, 54);
        titles[index]->setBounds (x, 0, usable, titleHeight);
        const auto gap = juce::jmin (h - titleHeight, 8);
        const auto buttonY = titleHeight + gap + (juce::jmin (h - titleHeight - gap, 66) - 66) / 2;
        menuButtons[index]->setBounds (x + (slot - 44) / 2, buttonY, 44, 66);
        x += columnWidth;
        remaining -= columnWidth;
    }
    // 585 is three columns of 195, so the knob sits in the Sample column to the right of its key:
    // at a width of 700 it starts at 585 + 7 + 60 = 652.
    const auto knobX = juce::jmin (w, 585) + 7 + juce::jmin (juce::jmax (w - juce::jmin (w, 585) - 32, 0), 60);
    sampleGainKnob.setBounds (knobX, juce::jmin (h, 48), 46, 46);
    // The caption is 60 wide against the knob's 46, so starting 7 to the left centres it.
    gainCaption = { knobX - 7, juce::jmin (h, 48) + 46, 60, 20 };
    gainCaptionHeight = 18.4f;
}

void MainMenusComponent::layOutNarrow()
{
    const auto w = getWidth();
    // Setup stands above Disk at the left edge, Midi above Sample at the right. The heights are
    // fixed, so the panel needs 306 pixels to show the caption and a width of 184 to keep the two
    // sides apart.
    const juce::Point<int> titlePositions[] = { { 0, 0 }, { 0, 128 }, { w - 92, 0 }, { w - 92, 128 } };
    // Keys are centred under their titles: (92 - 44) / 2 = 24 pixels in from the title's left
    // edge.
    const juce::Point<int> buttonPositions[] = { { 24, 44 }, { 24, 172 }, { w - 68, 44 }, { w - 68, 172 } };
    for (size_t i = 0; i < titles.size(); ++i)
    {
        titles[i]->setBounds ({ titlePositions[i].x, titlePositions[i].y, 92, 40 });
        menuButtons[i]->setBounds ({ buttonPositions[i].x, buttonPositions[i].y, 44, 66 });
    }
    sampleGainKnob.setBounds (w - 67, 242, 42, 42);
    gainCaption = { w - 92, 284, 92, 22 };
    gainCaptionHeight = 18.4f;
}
} // namespace tulo
