#include "ui/midi/MidiSettingsPanel.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace tulo
{
namespace
{
    constexpr juce::uint32 greyText = 0xff888888;
    constexpr juce::uint32 warningText = 0xffe0a030;
    constexpr juce::uint32 captionText = 0xffcccccc;
    constexpr juce::uint32 okText = 0xff2796dd;

    MidiSettingsPanel::ConfirmBox frameworkConfirmBox()
    {
        return [] (const juce::String& title, const juce::String& message, const juce::String& confirmText, std::function<void (int)> onResult)
        {
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message, confirmText, "Cancel", nullptr,
                                                juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                                                                                     {
                                                                                         if (onResult)
                                                                                             onResult (result); }));
        };
    }
} // namespace

MidiSettingsPanel::MidiSettingsPanel (PluginProcessor& p) : processor (p)
{
    settingsModel = std::make_unique<MidiSettingsViewModel> (processor);
    activityModel = std::make_unique<MidiActivityViewModel> (processor);
    settingsModel->addListener (this);
    activityModel->addListener (this);
    confirmBox = frameworkConfirmBox();

    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);

    auto add = [this] (auto& owned, const char* id)
    {
        owned->setComponentID (id);
        content.addAndMakeVisible (*owned);
    };
    activityHeader = ui::makeSectionHeader ("Activity");
    add (activityHeader, "settings.midi.activity");
    monitorStatus = makeSettingsLabel ({}, juce::Colour (greyText), 14.0f);
    add (monitorStatus, "settings.midi.activity");
    diagnostics = makeSettingsLabel ({}, juce::Colour (warningText), 13.0f);
    add (diagnostics, "settings.midi.diagnostics");
    diagnostics->setVisible (false);
    monitorList = std::make_unique<MonitorList>();
    monitorList->setComponentID ("settings.midi.activity");
    monitorViewport = std::make_unique<juce::Viewport>();
    monitorViewport->setViewedComponent (monitorList.get(), false);
    monitorViewport->setScrollBarsShown (true, false);
    add (monitorViewport, "settings.midi.activity");

    devicesHeader = ui::makeSectionHeader ("Devices");
    add (devicesHeader, "settings.midi.device");
    deviceCaption = makeSettingsLabel ("Device", juce::Colour (captionText), 14.0f);
    add (deviceCaption, "settings.midi.device");
    deviceCombo = std::make_unique<juce::ComboBox>();
    styleSettingsCombo (*deviceCombo);
    add (deviceCombo, "settings.midi.device");
    slotInfo = makeSettingsLabel ({}, juce::Colour (greyText), 13.0f);
    add (slotInfo, "settings.midi.device");
    deviceWarnings = makeSettingsLabel ({}, juce::Colour (warningText), 13.0f);
    add (deviceWarnings, "settings.midi.device-warnings");

    mappingHeader = ui::makeSectionHeader ("Mapping");
    add (mappingHeader, "settings.midi.mapping");
    mappingSourceLine = makeSettingsLabel ({}, juce::Colour (greyText), 13.0f);
    add (mappingSourceLine, "settings.midi.mapping");
    emptyMapping = makeSettingsLabel ("No controls are mapped for this device yet.", juce::Colour (greyText), 13.0f);
    add (emptyMapping, "settings.midi.mapping");
    saveButton = std::make_unique<juce::TextButton> ("Save");
    loadButton = std::make_unique<juce::TextButton> ("Load");
    clearButton = std::make_unique<juce::TextButton> ("Clear");
    resetButton = std::make_unique<juce::TextButton> ("Reset to Built-in");
    add (saveButton, "settings.midi.mapping.save");
    add (loadButton, "settings.midi.mapping.load");
    add (clearButton, "settings.midi.mapping.clear");
    add (resetButton, "settings.midi.mapping.reset");

    routingHeader = ui::makeSectionHeader ("Routing and Thru");
    add (routingHeader, "settings.midi.routing");
    routingNote = makeSettingsLabel ({}, juce::Colour (greyText), 13.0f);
    add (routingNote, "settings.midi.routing");

    outputHeader = ui::makeSectionHeader ("MIDI Output");
    add (outputHeader, "setting.midiOutputDevice");
    outputCaption = makeSettingsLabel ("Send to", juce::Colour (captionText), 14.0f);
    add (outputCaption, "setting.midiOutputDevice");
    outputCombo = std::make_unique<juce::ComboBox>();
    styleSettingsCombo (*outputCombo);
    add (outputCombo, "setting.midiOutputDevice");
    closeOutputButton = std::make_unique<juce::TextButton> ("Close Output");
    add (closeOutputButton, "settings.midi.output-close");
    outputNote = makeSettingsLabel ({}, juce::Colour (greyText), 13.0f);
    add (outputNote, "setting.midiOutputDevice");
    statusLine = makeSettingsLabel ({}, juce::Colour (okText), 13.0f);
    add (statusLine, "settings.midi.status");

    for (auto* button : { saveButton.get(), loadButton.get(), clearButton.get(), resetButton.get(), closeOutputButton.get() })
        styleSettingsButton (*button);

    deviceCombo->onChange = [this]
    {
        if (updating)
            return;
        selectSlot (deviceCombo->getSelectedId() - 1);
    };
    saveButton->onClick = [this]
    { showResult (settingsModel->saveMapping (deviceName())); };
    loadButton->onClick = [this]
    { showResult (settingsModel->loadMapping (deviceName())); };
    clearButton->onClick = [this]
    { showResult (settingsModel->clearMapping (deviceName())); };
    resetButton->onClick = [this]
    { confirmReset (deviceName()); };
    outputCombo->onChange = [this]
    {
        if (updating)
            return;
        const auto id = outputCombo->getSelectedId();
        if (id == 1)
        {
            showResult (settingsModel->closeOutput());
            return;
        }
        const auto outputs = settingsModel->availableOutputs();
        const auto index = id - 2;
        if (index >= 0 && index < (int) outputs.size())
            showResult (settingsModel->setOutputDevice (outputs[(size_t) index].first));
    };
    closeOutputButton->onClick = [this]
    { showResult (settingsModel->closeOutput()); };

    // The standalone program has no host: nothing ever arrives on the host's slot there.
    if (! settingsModel->isPluginBuild())
        deviceCombo->setTextWhenNothingSelected ("No MIDI input devices");

    rebuildDeviceSection();
    rebuildMappingSection();
    rebuildRouteSection();
    layoutContent();
    rebuildOutputSection();
}

MidiSettingsPanel::~MidiSettingsPanel()
{
    activityModel->removeListener (this);
    settingsModel->removeListener (this);
    bindingRows.clear();
    routeRows.clear();
    monitorViewport->setViewedComponent (nullptr, false);
    viewport.setViewedComponent (nullptr, false);
}

void MidiSettingsPanel::visibilityChanged() { activityModel->setActive (isVisible()); }

void MidiSettingsPanel::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff262626)); }

void MidiSettingsPanel::resized()
{
    viewport.setBounds (getLocalBounds());
    layoutContent();
}

void MidiSettingsPanel::poll()
{
    activityModel->poll();
    settingsModel->refreshIfRoutingChanged();
    if (rebuildPending)
    {
        rebuildPending = false;
        rebuildAll();
    }
}

void MidiSettingsPanel::midiSettingsChanged()
{
    if (updating || rebuildPending)
        return;
    rebuildPending = true;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<MidiSettingsPanel> (this)]
                                     {
                                         if (auto* panel = weak.get(); panel != nullptr && panel->rebuildPending)
                                         {
                                             panel->rebuildPending = false;
                                             panel->rebuildAll();
                                         } });
}

void MidiSettingsPanel::rebuildAll()
{
    ++rebuildCount;
    rebuildDeviceSection();
    rebuildMappingSection();
    rebuildRouteSection();
    rebuildOutputSection();
    layoutContent();
}

void MidiSettingsPanel::selectSlot (int slot)
{
    selectedSlot = slot;
    rebuildDeviceSection();
    rebuildMappingSection();
    rebuildRouteSection();
    layoutContent();
}

bool MidiSettingsPanel::listsDevice (const MidiSettingsViewModel::DeviceRow& row) const
{
    return row.slot >= 0 && row.name.isNotEmpty() && (! row.isHost || settingsModel->isPluginBuild());
}

void MidiSettingsPanel::followListedDevices()
{
    const auto& rows = settingsModel->getDevices();
    if (std::any_of (rows.begin(), rows.end(), [this] (const auto& row)
                     { return row.slot == selectedSlot && listsDevice (row); }))
        return;
    // The first hardware device, else the host input where there is one.
    selectedSlot = -1;
    for (const auto hardware : { true, false })
        for (const auto& row : rows)
            if (selectedSlot < 0 && listsDevice (row) && row.isHost != hardware)
                selectedSlot = row.slot;
}

void MidiSettingsPanel::rebuildDeviceSection()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    followListedDevices();
    deviceCombo->clear (juce::dontSendNotification);
    for (const auto& row : settingsModel->getDevices())
        if (listsDevice (row))
            deviceCombo->addItem (row.name, row.slot + 1);
    if (selectedSlot >= 0)
        deviceCombo->setSelectedId (selectedSlot + 1, juce::dontSendNotification);

    juce::String info;
    for (const auto& row : settingsModel->getDevices())
        if (row.slot == selectedSlot)
        {
            info = "Slot " + juce::String (row.slot) + (row.isHost ? " (this app's host input)" : "") + " - "
                   + (row.connected ? "connected" : "not connected");
            break;
        }
    slotInfo->setText (info, juce::dontSendNotification);
    slotInfo->setVisible (info.isNotEmpty());

    juce::StringArray warnings;
    warnings.add (settingsModel->unusableDevicesWarning());
    warnings.addIfNotAlreadyThere (settingsModel->duplicateDeviceWarning());
    warnings.addIfNotAlreadyThere (settingsModel->hostInputNote());
    warnings.removeEmptyStrings();
    deviceWarnings->setText (warnings.joinIntoString (" "), juce::dontSendNotification);
    deviceWarnings->setVisible (! warnings.isEmpty());
}

void MidiSettingsPanel::rebuildMappingSection()
{
    bindingRows.clear();
    const auto name = deviceName();
    mappingSourceLine->setText ("Mapping source: " + settingsModel->mappingSourceLabel (name), juce::dontSendNotification);
    resetButton->setEnabled (settingsModel->hasBuiltInMapping (name));

    if (selectedSlot >= 0 && selectedSlot < MidiSettingsViewModel::numSlots)
        for (const auto& binding : settingsModel->bindingRows (selectedSlot))
        {
            auto* row = bindingRows.add (std::make_unique<BindingRowComponent> (
                binding, [this] (const MidiSettingsViewModel::BindingRow& b)
                { showResult (settingsModel->removeBinding (b)); },
                [this] (const MidiSettingsViewModel::BindingRow& b, BindingMode mode, bool invert, bool softTakeover)
                { showResult (settingsModel->updateBinding (b, static_cast<std::uint8_t> (mode), b.relativeEncoding, invert, softTakeover)); }));
            content.addAndMakeVisible (*row);
        }
    emptyMapping->setVisible (bindingRows.isEmpty());
}

void MidiSettingsPanel::rebuildRouteSection()
{
    routeRows.clear();
    if (selectedSlot < 0)
    {
        routingNote->setVisible (false);
        return;
    }
    const auto thruAvailable = MidiSettingsViewModel::isThruAvailable (selectedSlot);
    const auto reason = MidiSettingsViewModel::thruUnavailableReason (selectedSlot);
    routingNote->setText (reason, juce::dontSendNotification);
    routingNote->setVisible (reason.isNotEmpty());

    for (const auto& route : settingsModel->routeRows (selectedSlot))
    {
        auto* row = routeRows.add (std::make_unique<RouteRowComponent> (
            route, thruAvailable,
            [this] (int channel, RouteKind kind, std::uint8_t thru, bool kindChanged)
            {
                showResult (kindChanged ? settingsModel->setRouteKind (selectedSlot, channel, static_cast<int> (kind))
                                        : settingsModel->setRouteThru (selectedSlot, channel, thru));
            },
            [this] (int channel, int pad)
            { showResult (settingsModel->setRouteTargetPad (selectedSlot, channel, pad)); }));
        content.addAndMakeVisible (*row);
    }
}

void MidiSettingsPanel::rebuildOutputSection()
{
    const juce::ScopedValueSetter<bool> guard (updating, true);
    const auto hasPort = settingsModel->hasOutputPort();
    outputCaption->setVisible (hasPort);
    outputCombo->setVisible (hasPort);
    closeOutputButton->setVisible (hasPort);

    juce::String note;
    if (hasPort)
    {
        outputCombo->clear (juce::dontSendNotification);
        outputCombo->addItem ("None (closed)", 1);
        const auto outputs = settingsModel->availableOutputs();
        const auto current = settingsModel->currentOutputId();
        int selected = 1;
        for (size_t i = 0; i < outputs.size(); ++i)
        {
            if (outputs[i].second.isNotEmpty())
                outputCombo->addItem (outputs[i].second, (int) i + 2);
            if (outputs[i].first == current)
                selected = (int) i + 2;
        }
        if (selected == 1 && current.isNotEmpty())
        {
            selected = (int) outputs.size() + 2;
            outputCombo->addItem (settingsModel->currentOutputName() + " (open, not connected)", selected);
        }
        outputCombo->setSelectedId (selected, juce::dontSendNotification);
        closeOutputButton->setEnabled (settingsModel->isOutputOpen());
        note = settingsModel->feedbackLoopWarning (current);
    }
    else
    {
        note = settingsModel->outputHostNote();
    }
    outputNote->setText (note, juce::dontSendNotification);
    outputNote->setVisible (note.isNotEmpty());
}

void MidiSettingsPanel::refreshActivity()
{
    monitorList->setEntries (activityModel->entries());
    sizeMonitorList();
    monitorList->repaint();
    monitorStatus->setText (activityModel->statusText(), juce::dontSendNotification);
    const auto text = activityModel->diagnosticsText();
    diagnostics->setText (text, juce::dontSendNotification);
    diagnostics->setVisible (text.isNotEmpty());
}

void MidiSettingsPanel::sizeMonitorList()
{
    const auto height = juce::jmax (224, 24 + MonitorList::rowHeight * (int) activityModel->entries().size());
    monitorList->setSize (juce::jmax (monitorViewport->getWidth(), 0), height);
}

void MidiSettingsPanel::showResult (const ActionResult& result)
{
    statusLine->setText (result.message, juce::dontSendNotification);
    statusLine->setColour (juce::Label::textColourId, juce::Colour (result.ok ? okText : warningText));
}

void MidiSettingsPanel::confirmReset (const juce::String& name)
{
    if (! confirmBox)
        return;
    confirmBox ("Reset MIDI mapping?", settingsModel->resetConfirmText (name), "Reset",
                [weak = juce::WeakReference<MidiSettingsPanel> (this), name] (int result)
                {
                    if (auto* panel = weak.get(); panel != nullptr && result == 1)
                        panel->showResult (panel->settingsModel->resetToBuiltIn (name));
                });
}

int MidiSettingsPanel::contentHeight() const
{
    const auto rowsHeight = [] (int count)
    { return 48 * count; };
    return 8 + 36 + 48 + (diagnostics->isVisible() ? 48 : 0) + 224 + 8 + 36 + 48 + 48 + (deviceWarnings->isVisible() ? 96 : 0) + 44 + 48 + 48
           + juce::jmax (48, rowsHeight (bindingRows.size())) + 44 + (routingNote->isVisible() ? 48 : 0) + rowsHeight (routeRows.size()) + 44
           + (outputCombo->isVisible() ? 48 : 0) + (outputNote->isVisible() ? 96 : 0) + 48 + 8;
}

void MidiSettingsPanel::layoutContent()
{
    // The outer viewport's bar overlays the content: its thickness is left out of the width.
    const int w = juce::jmax (200, getWidth());
    const int h = juce::jmax (getHeight(), contentHeight());
    content.setBounds (0, 0, w, h);
    const int cw = w > 16 ? w - 16 : 0;
    int y = 8;
    auto take = [&] (int height)
    {
        const int got = juce::jlimit (0, juce::jmax (0, h - y), height);
        const int top = y;
        y += got;
        return juce::Rectangle<int> (8, top, cw, got);
    };
    auto line = [&] (juce::Component& c, int height, bool onlyIfVisible)
    {
        if (onlyIfVisible && ! c.isVisible())
            return;
        c.setBounds (take (height));
    };
    auto captionRow = [&] (juce::Label& caption, juce::Component& control, juce::Component* rightButton)
    {
        const auto row = take (48);
        const int captionWidth = juce::jmin (cw, 110);
        const int rowY = row.getY() + 2, rowH = juce::jmin (44, juce::jmax (0, row.getHeight() - 2));
        caption.setBounds (8, rowY, captionWidth, rowH);
        int controlRight = 8 + cw;
        if (rightButton != nullptr)
        {
            const int buttonWidth = juce::jmax (0, juce::jmin (cw - captionWidth, 120));
            rightButton->setBounds (8 + cw - buttonWidth, rowY, buttonWidth, rowH);
            controlRight = 8 + cw - buttonWidth - 8;
        }
        control.setBounds (8 + captionWidth, rowY, juce::jmax (0, controlRight - 8 - captionWidth), rowH);
    };

    line (*activityHeader, 28, false);
    take (8);
    line (*monitorStatus, 48, true);
    line (*diagnostics, 48, true);
    monitorViewport->setBounds (take (224));
    sizeMonitorList();
    take (8);

    line (*devicesHeader, 28, false);
    take (8);
    captionRow (*deviceCaption, *deviceCombo, nullptr);
    line (*slotInfo, 48, true);
    line (*deviceWarnings, 96, true);

    take (8);
    line (*mappingHeader, 28, false);
    take (8);
    line (*mappingSourceLine, 48, true);
    {
        const auto row = take (48);
        const int rowY = row.getY() + 2, rowH = juce::jmin (44, juce::jmax (0, row.getHeight() - 2));
        const int each = juce::jmax ((cw - 24) / 4, 48);
        int x = 8;
        for (auto* button : { saveButton.get(), loadButton.get(), clearButton.get(), resetButton.get() })
        {
            const int width = juce::jmax (0, juce::jmin (each, 8 + cw - x));
            button->setBounds (x, rowY, width, rowH);
            x += width + 8;
        }
    }
    line (*emptyMapping, 48, true);
    for (auto* row : bindingRows)
        row->setBounds (take (48));

    take (8);
    line (*routingHeader, 28, false);
    take (8);
    line (*routingNote, 48, true);
    for (auto* row : routeRows)
        row->setBounds (take (48));

    take (8);
    line (*outputHeader, 28, false);
    take (8);
    if (outputCombo->isVisible())
        captionRow (*outputCaption, *outputCombo, closeOutputButton.get());
    line (*outputNote, 96, true);
    line (*statusLine, 48, true);
}
} // namespace tulo
