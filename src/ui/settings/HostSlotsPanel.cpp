/*
 * Builds and runs the page of macro slots. The buttons of a row act on the shared view-model,
 * which reports back through hostSlotsChanged, where the rows are rewritten from its data.
 * Choosing a target goes another way: showPickerForSlot notes the slot and fetches the candidates,
 * the picker filters them by query, and pickTarget assigns the choice after closing the picker. A
 * non-zero pickerSlot marks the picker as open. The page also listens to its ancestors, because
 * the picker must close when one of them is hidden.
 */
#include "ui/settings/HostSlotsPanel.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/rack/MacroTargetPickerComponent.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 textColour = 0xffcccccc;
    constexpr juce::uint32 dimColour = 0xff888888;
    constexpr juce::uint32 faceColour = 0xff333333;
    constexpr juce::uint32 missingColour = 0xffe0a030;

    const char* const introText = "Each Macro is a DAW automation lane. Choose a control from the list, or Learn and touch it. "
                                  "Master Volume and Swing are fixed host parameters. A DAW lane already in Read mode drives "
                                  "the NEW target right after a remap.";
    const char* const resetQuestion = "Reset all 64 Macros to the default map? (Undo restores them.)";
} // namespace

juce::Font macroFont (float height)
{
    return MachineAssets::europaFont (height);
}

std::unique_ptr<juce::Label> makeMacroLabel (const juce::String& text, juce::Colour colour, float height)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    label->setFont (macroFont (height));
    label->setColour (juce::Label::textColourId, colour);
    // The mouse passes through the text to whatever lies behind it.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

void styleMacroButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (faceColour));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (textColour));
}

juce::String macroSlotTitle (int slot)
{
    return "Macro " + juce::String (slot);
}

//==============================================================================
HostSlotsPanel::SlotRow::SlotRow (HostSlotsViewModel& model, int slotNumber, std::function<void (int)> choose)
    : viewModel (model), slot (slotNumber), onChoose (std::move (choose))
{
    setName ("MacroRow" + juce::String (slot));
    setComponentID ("macros.slot#" + juce::String (slot));
    slotLabel = makeMacroLabel (macroSlotTitle (slot), juce::Colour (textColour), 14.0f);
    targetLabel = makeMacroLabel ({}, juce::Colour (textColour), 14.0f);
    detailLabel = makeMacroLabel ({}, juce::Colour (dimColour), 12.0f);
    for (auto* label : { slotLabel.get(), targetLabel.get(), detailLabel.get() })
        addAndMakeVisible (*label);

    chooseButton = std::make_unique<juce::TextButton> ("Choose");
    learnButton = std::make_unique<juce::TextButton> ("Learn");
    clearButton = std::make_unique<juce::TextButton> ("Clear");
    defaultButton = std::make_unique<juce::TextButton> ("Default");
    for (auto* button : { chooseButton.get(), learnButton.get(), clearButton.get(), defaultButton.get() })
    {
        styleMacroButton (*button);
        addAndMakeVisible (*button);
    }

    // The row can't open the picker itself, as that belongs to the page, so it hands its slot
    // number to the callback. The other three buttons go straight to the view-model.
    chooseButton->onClick = [this]
    {
        if (onChoose)
            onChoose (slot);
    };
    learnButton->onClick = [this]
    { viewModel.learnSlot (slot); };
    clearButton->onClick = [this]
    { viewModel.clearSlot (slot); };
    defaultButton->onClick = [this]
    { viewModel.resetSlotToDefault (slot); };

    chooseButton->setComponentID ("macros.choose#" + juce::String (slot));
    learnButton->setComponentID ("macros.learn");
    clearButton->setComponentID ("macros.clear");
    defaultButton->setComponentID ("macros.default");
}

void HostSlotsPanel::SlotRow::paint (juce::Graphics& g)
{
    // Even slots get a tint so that neighbouring rows stand apart; 0x59 is 89 of 255, about 35
    // percent opaque.
    if (slot % 2 == 0)
        g.fillAll (juce::Colour (faceColour).withAlpha (static_cast<juce::uint8> (0x59)));
}

void HostSlotsPanel::SlotRow::resized()
{
    // Lays the buttons out from the right edge and gives the labels what remains. In a row 600
    // wide, w is 584 and each button 584 / 9 = 64 wide; "Default" starts at 528, "Clear" at 458,
    // "Learn" at 388 and "Choose" at 318, which leaves 310 for the labels.
    const auto w = juce::jmax (getWidth() - 16, 0);
    const auto h = juce::jmax (getHeight() - 12, 0);
    const auto b = juce::jlimit (52, 80, w / 9);
    auto rem = w;
    auto first = true;
    for (auto* button : { defaultButton.get(), clearButton.get(), learnButton.get(), chooseButton.get() })
    {
        // Gaps and widths are both capped by what is left, so in a narrow row the later buttons
        // shrink to nothing and no width turns negative.
        if (! first)
            rem -= juce::jmin (6, rem);
        first = false;
        const auto width = juce::jmin (b, rem);
        rem -= width;
        button->setBounds (8 + rem, 6, width, h);
    }
    rem -= juce::jmin (10, rem);
    // Carrying on with 600: after the gap of 10, 300 remain and the slot title takes 300 / 4 = 75.
    const auto s = juce::jmin (rem / 4, 90, rem);
    slotLabel->setBounds (8, 6, s, h);
    const auto rest = rem - s;
    // The detail text takes room only when there is some. Of the remaining 225 the target then
    // gets 75 and the detail 150; without detail text the target gets all 225.
    if (detailLabel->getText().isNotEmpty())
    {
        const auto t = juce::jmin (rest / 3, 80, rest);
        targetLabel->setBounds (8 + s, 6, t, h);
        detailLabel->setBounds (8 + s + t, 6, rest - t, h);
    }
    else
    {
        targetLabel->setBounds (8 + s, 6, rest, h);
        detailLabel->setBounds (8 + s, 6, rest, h);
    }
}

//==============================================================================
HostSlotsPanel::HostSlotsPanel (PluginProcessor& processor, RequestConfirmation confirmation)
    : viewModel (processor), requestConfirmation (std::move (confirmation))
{
    // The callback is looked up at each call, so the owner may set it after the page is made.
    viewModel.onLearnStarted = [this]
    {
        if (onLearnStarted)
            onLearnStarted();
    };

    introLabel = makeMacroLabel (introText, juce::Colour (dimColour), 13.0f);
    introLabel->setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (*introLabel);

    resetAllButton = std::make_unique<juce::TextButton> ("Reset All");
    styleMacroButton (*resetAllButton);
    resetAllButton->onClick = [this]
    { resetAllClicked(); };
    resetAllButton->setComponentID ("macros.reset-all");
    addAndMakeVisible (*resetAllButton);

    rowsHolder = std::make_unique<juce::Component>();
    // Slots count from 1 but the array from 0, so slot 1 is at index 0. The array owns the rows;
    // the holder just shows them.
    for (int slot = 1; slot <= HostSlotsViewModel::numSlots; ++slot)
        rowsHolder->addAndMakeVisible (slotRows.add (new SlotRow (viewModel, slot, [this] (int s)
                                                                  { showPickerForSlot (s); })));

    viewport = std::make_unique<juce::Viewport>();
    // With false the viewport doesn't delete the holder, which rowsHolder already owns.
    viewport->setViewedComponent (rowsHolder.get(), false);
    viewport->setScrollBarsShown (true, false);
    addAndMakeVisible (*viewport);

    picker = std::make_unique<MacroTargetPickerComponent>();
    // Each query is answered from the cached candidates, so typing doesn't fetch them anew.
    picker->modelProvider = [this] (const juce::String& query)
    { return viewModel.buildPickerModel (candidateCache, query); };
    picker->onTargetChosen = [this] (const ControlAddress& address)
    { pickTarget (address); };
    picker->onDismiss = [this]
    { hidePicker(); };
    // Added hidden, and after the viewport so that it lies above the rows.
    addChildComponent (*picker);

    ancestorWatcher = std::make_unique<AncestorWatcher> (*this);
    // The page usually has no parent yet at this point; parentHierarchyChanged attaches again once
    // it gets one.
    ancestorWatcher->attach();

    viewModel.addListener (this);
    // Called by hand for the first fill, since the listener hears only of later changes. The rows
    // must exist by now.
    hostSlotsChanged();
}

HostSlotsPanel::~HostSlotsPanel()
{
    // The listener goes first, so no change can reach the rows while they are taken down. The
    // viewport then lets go of the holder, and the watcher's destructor takes it off the ancestors
    // that still exist.
    viewModel.removeListener (this);
    viewport->setViewedComponent (nullptr, false);
    ancestorWatcher.reset();
    candidateCache.clear();
    picker.reset();
    slotRows.clear();
}

void HostSlotsPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto header = juce::jmin (h, 56);
    const auto right = juce::jmin (w / 3, 120, w);
    const auto left = w - right;
    // The button may be narrower than its column and is centred in it: a width of 330 gives a
    // column of 110 and a button of 220 / 3 = 73, placed 18 in from the column's left edge.
    const auto buttonWidth = juce::jmin (left / 3, 120);
    resetAllButton->setBounds (left + (right - buttonWidth) / 2, (header - 36) / 2, buttonWidth, 36);
    introLabel->setBounds (0, 0, left - juce::jmin (12, left), header);
    const auto gap = juce::jmin (6, h - header);
    viewport->setBounds (0, header + gap, w, h - header - gap);
    // The scroll bar's width is left free, so the buttons at the right end of a row aren't covered
    // by it.
    const auto rowWidth = juce::jmax (w - viewport->getScrollBarThickness(), 10);
    // The holder has the full height of all rows, 64 * 48 = 3072, and the viewport scrolls over
    // it.
    rowsHolder->setBounds (0, 0, rowWidth, HostSlotsViewModel::numSlots * rowHeight);
    for (int i = 0; i < slotRows.size(); ++i)
        slotRows[i]->setBounds (0, rowHeight * i, rowWidth, rowHeight);
    picker->setBounds (0, 0, w, h);
}

void HostSlotsPanel::hostSlotsChanged()
{
    using Status = HostSlotsViewModel::Row::Status;
    // Guards against a view-model that holds fewer or more entries than there are rows.
    const auto count = juce::jmin (slotRows.size(), static_cast<int> (viewModel.rows.size()));
    for (int i = 0; i < count; ++i)
    {
        const auto& r = viewModel.rows[static_cast<size_t> (i)];
        auto& s = *slotRows[i];
        s.targetLabel->setText (HostSlotsViewModel::targetText (r), juce::dontSendNotification);
        s.targetLabel->setColour (juce::Label::textColourId, juce::Colour (r.status == Status::missing ? missingColour : r.status == Status::mapped ? textColour
                                                                                                                                                    : dimColour));
        // The path is shown just for a missing target, so the user can see what the slot still
        // points to.
        s.detailLabel->setText (r.status == Status::missing ? r.targetPath : juce::String(), juce::dontSendNotification);
        // A missing target counts as assigned here, so it can be cleared.
        s.clearButton->setEnabled (r.status != Status::unmapped);
        s.defaultButton->setEnabled (! r.isDefault);
        // The split between the labels depends on whether there is detail text. The row's bounds
        // haven't changed, so the layout has to be asked for directly.
        s.resized();
    }
}

void HostSlotsPanel::showPickerForSlot (int slot)
{
    if (slot < 1 || slot > HostSlotsViewModel::numSlots || picker == nullptr)
        return;
    // Slot and candidates are set before the picker is shown, because its callbacks read both.
    pickerSlot = slot;
    // Fetched afresh each time, so a control registered meanwhile is offered.
    candidateCache = viewModel.pickerCandidates();
    picker->setBounds (getLocalBounds());
    picker->showForSlot (macroSlotTitle (slot));
}

void HostSlotsPanel::hidePicker()
{
    if (picker != nullptr)
        picker->setVisible (false);
    pickerSlot = 0;
    candidateCache.clear();
}

void HostSlotsPanel::pickTarget (const ControlAddress& address)
{
    // Read first, because hidePicker sets pickerSlot back to 0.
    const auto slot = pickerSlot;
    // Copies: hiding the picker may release what the address refers to.
    const auto instanceId = address.instanceId;
    const auto paramKey = address.paramKey;
    hidePicker();
    // A choice that arrives with no picker open finds slot 0 and is dropped, as is an address with
    // an empty part.
    if (slot >= 1 && slot <= HostSlotsViewModel::numSlots && instanceId.isNotEmpty() && paramKey.isNotEmpty())
        viewModel.assignSlot (slot, instanceId, paramKey);
}

void HostSlotsPanel::resetAllClicked()
{
    juce::WeakReference<HostSlotsPanel> weak (this);
    // Without a confirmation callback the reset happens at once.
    if (requestConfirmation == nullptr)
    {
        viewModel.resetAllToDefaults();
        return;
    }
    // The answer may come after the page is gone, hence the weak reference.
    requestConfirmation (resetQuestion, [weak]
                         {
                             if (weak != nullptr)
                                 weak->viewModel.resetAllToDefaults(); });
}

bool HostSlotsPanel::isHiddenInHierarchy() const
{
    // isVisible tells of a component's own flag alone, so every parent has to be asked. Unlike
    // isShowing, this doesn't count a page that is merely outside any window as hidden.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return true;
    return false;
}

void HostSlotsPanel::hidePickerWhenHidden()
{
    if (pickerSlot != 0 && isHiddenInHierarchy())
        hidePicker();
}

void HostSlotsPanel::visibilityChanged()
{
    // Covers the page's own flag; the watcher reports those of the ancestors.
    hidePickerWhenHidden();
}

void HostSlotsPanel::parentHierarchyChanged()
{
    // The chain of parents has changed, so the watcher must leave the old ones and follow the new.
    if (ancestorWatcher != nullptr)
        ancestorWatcher->attach();
    hidePickerWhenHidden();
}

void HostSlotsPanel::AncestorWatcher::attach()
{
    // Detaching first drops ancestors that no longer apply and keeps the list from holding one
    // twice.
    detach();
    // Starts at the parent, since the page hears of its own changes through visibilityChanged.
    for (auto* c = page.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener (this);
        watched.emplace_back (c);
    }
}

void HostSlotsPanel::AncestorWatcher::detach()
{
    for (auto& ancestor : watched)
        if (auto* c = ancestor.get())
            c->removeComponentListener (this);
    watched.clear();
}

void HostSlotsPanel::AncestorWatcher::componentVisibilityChanged (juce::Component&)
{
    page.hidePickerWhenHidden();
}

void HostSlotsPanel::AncestorWatcher::componentParentHierarchyChanged (juce::Component&)
{
    // An ancestor moved to another parent, so the part of the chain above it is different now.
    attach();
}
} // namespace tulo
