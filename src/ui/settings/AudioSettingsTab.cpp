/*
 * Builds the audio settings page in one of two forms: rows for the device, its channels, sample
 * rate and buffer size when a device manager is at hand, otherwise a notice that the host is in
 * charge. The list that routes groups to outputs follows in both, in a viewport of its own. Each
 * box is filled, set to the current state without a notification and only then given its onChange,
 * which writes to the settings, the device manager or the routing model. layout() relies on
 * build() having made the routing parts.
 */
#include "ui/settings/AudioSettingsTab.h"

#include "engine/sampling/AudioInputManager.h"
#include "midi/OutputDeviceFollower.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadGroupModel.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsRowModel.h"

namespace tulo
{
namespace
{
    // Limits the main output list to 32 stereo pairs.
    constexpr int maximumDeviceChannels = 64;

    // One entry of the input list: `first` counts from 0, `width` is 2 for a stereo pair and 1 for
    // a single channel.
    struct InputChoice
    {
        juce::String device;
        int first = 0;
        int width = 2;
    };

    /** A device's own name for an input channel; none when it only repeats "Input n". */
    juce::String channelName (const juce::StringArray& names, int channel)
    {
        // StringArray gives an empty string for an index out of range, so a device without channel
        // names needs no check here.
        const auto name = names[channel];
        if (name.isEmpty() || name.equalsIgnoreCase ("Input " + juce::String (channel + 1)))
            return {};
        return name;
    }

    // With the device "Deck", first 2, width 2 and the names "Mic" and "Input 4" for channels 2
    // and 3, the result is "Deck - In 3-4 (Mic)": the second name only repeats its number and is
    // dropped.
    juce::String inputChoiceText (const InputChoice& choice, const juce::StringArray& names)
    {
        auto text = choice.device + " - In " + juce::String (choice.first + 1);
        if (choice.width == 2)
            text << "-" << juce::String (choice.first + 2);
        auto joined = channelName (names, choice.first);
        if (choice.width == 2)
        {
            const auto second = channelName (names, choice.first + 1);
            if (second.isNotEmpty())
                joined << (joined.isNotEmpty() ? " / " : "") << second;
        }
        if (joined.isNotEmpty())
            text << " (" << joined << ")";
        return text;
    }
} // namespace

AudioSettingsTab::AudioSettingsTab (SettingsPageHost& owner) : host (owner) {}

AudioSettingsTab::~AudioSettingsTab() { clear(); }

void AudioSettingsTab::clear()
{
    // Drops only what this tab owns; the device boxes were handed to host.rows(). The viewport
    // does not own routingContent, so both are reset here, the viewport first.
    routingBoxes.clear();
    routingLabels.clear();
    routingViewport.reset();
    routingContent.reset();
    routingHeader.reset();
    hostNoticeLabel.reset();
}

void AudioSettingsTab::build()
{
    clear();
    auto& processor = host.processor();
    // The follower exists only in the standalone program, on the window's device manager.
    auto* follower = processor.isStandaloneWrapper() ? processor.getOutputDeviceFollower() : nullptr;
    // A standalone program without a follower also ends up with null here and shows the same
    // notice as a plug-in.
    auto* devices = follower != nullptr ? &follower->getDeviceManager() : nullptr;
    if (devices != nullptr)
    {
        buildAudioDevicePanel (*devices);
        host.listenToDevices (*devices);
    }
    else
    {
        hostNoticeLabel = std::make_unique<juce::Label> ("pluginAudioPanel", "Host controls audio I/O.\n\nThe device, sample rate, and buffer size are set by your DAW.");
        hostNoticeLabel->setJustificationType (juce::Justification::centred);
        hostNoticeLabel->setColour (juce::Label::textColourId, juce::Colour (settingsColours::dimmed));
        hostNoticeLabel->setFont (settingsRegularFont (16.0f));
        hostNoticeLabel->setComponentID ("settings.audio.host-controlled");
        host.content().addAndMakeVisible (*hostNoticeLabel);
    }
    buildRoutingSection();
}

// The box is moved into the host's rows, which own it from then on. The returned reference, and
// the pointers the callbacks take from it, are good only as long as those rows stand.
juce::ComboBox& AudioSettingsTab::addDeviceRow (const juce::String& caption, const juce::String& helpId)
{
    auto& rows = host.rows();
    rows.addCaption (caption, helpId);
    auto& box = rows.addControl (std::make_unique<juce::ComboBox>());
    box.setComponentID (helpId);
    rows.addToContent (box);
    return box;
}

void AudioSettingsTab::buildAudioDevicePanel (juce::AudioDeviceManager& devices)
{
    auto& processor = host.processor();
    auto& settings = host.settings();
    auto* type = devices.getCurrentDeviceTypeObject();
    auto* device = devices.getCurrentAudioDevice();
    const auto setup = devices.getAudioDeviceSetup();
    // The callbacks can run after the view has gone, so they hold it weakly and check it before
    // doing anything else of consequence. The manager is kept as a plain pointer and has to
    // outlive the rows.
    const juce::WeakReference<SettingsPageHost> weak (&host);
    auto* managerPointer = &devices;

    if (type != nullptr)
    {
        const auto names = type->getDeviceNames (false);
        auto* box = &addDeviceRow ("Output", "setting.selectedOutputDevice");
        box->addItem ("System Default", 1);
        // A ComboBox uses id 0 for "nothing selected" and id 1 is the system default, so device i
        // gets id i + 2.
        for (int i = 0; i < names.size(); ++i)
            box->addItem (names[i], i + 2);
        const auto stored = settings.get (ids::selectedOutputDevice).toString();
        // A stored device that is no longer listed shows as the system default, but the stored
        // name is left alone and is found again once the device is back.
        const auto index = stored.isEmpty() ? -1 : names.indexOf (stored);
        box->setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
        // `names` is captured by copy, so the ids keep their meaning even if the device list
        // changes while the box is shown.
        box->onChange = [weak, box, names, managerPointer]
        {
            auto* view = weak.get();
            if (view == nullptr)
                return;
            const auto id = box->getSelectedId();
            juce::String name;
            if (id >= 2)
            {
                if (id - 2 >= names.size())
                    return;
                name = names[id - 2];
                view->settings().set (ids::selectedOutputDevice, name);
            }
            else
            {
                // The default is stored as an empty name, so it stays "the default" and not the
                // device that happens to be it now. The manager is still given an actual name,
                // looked up here.
                view->settings().set (ids::selectedOutputDevice, juce::String());
                if (auto* current = managerPointer->getCurrentDeviceTypeObject())
                {
                    const auto fallback = current->getDefaultDeviceIndex (false);
                    name = current->getDeviceNames (false)[fallback];
                }
            }
            auto wanted = managerPointer->getAudioDeviceSetup();
            // An empty name, as when the default index matches no device, leaves the current
            // device running. So does choosing the device already in use, which avoids reopening
            // it.
            if (name.isNotEmpty() && name != wanted.outputDeviceName)
            {
                wanted.outputDeviceName = name;
                // The channels enabled on the previous device need not exist on the new one, so
                // the manager chooses the new device's defaults.
                wanted.useDefaultOutputChannels = true;
                managerPointer->setAudioDeviceSetup (wanted, true);
            }
        };
    }

    const auto recorded = processor.getOutputChannelCount();
    const auto channels = juce::jmin (recorded, maximumDeviceChannels);
    // Below 4 channels there is at most one stereo pair, so nothing to choose.
    if (channels >= 4)
    {
        auto* box = &addDeviceRow ("Main Output", "setting.mainOutputChannel");
        // Six channels give "Out 1-2", "Out 3-4" and "Out 5-6" with the ids 1 to 3; with five, the
        // unpaired last channel is not offered. An offset of 4 selects id 4 / 2 + 1 = 3, and the
        // callback turns id 3 back into (3 - 1) * 2 = 4.
        for (int i = 1; i < channels; i += 2)
            box->addItem ("Out " + juce::String (i) + "-" + juce::String (i + 1), (i - 1) / 2 + 1);
        auto offset = processor.getMainOutputChannel();
        // An offset that is negative, odd or beyond the last pair has no entry, so the first pair
        // is shown; the stored setting does not change.
        if (offset < 0 || offset % 2 != 0 || offset + 1 >= channels)
            offset = 0;
        box->setSelectedId (offset / 2 + 1, juce::dontSendNotification);
        box->onChange = [weak, box]
        {
            auto* view = weak.get();
            const auto id = box->getSelectedId();
            if (view == nullptr || id < 1)
                return;
            view->settings().set (ids::mainOutputChannel, (id - 1) * 2);
            // Later: this box is deleted by the rebuild.
            view->rebuildLater();
        };
    }

    // Where one device serves both directions there is no input to choose separately, and the row
    // is left out.
    if (type != nullptr && type->hasSeparateInputsAndOutputs())
    {
        const auto storedDevice = settings.get (ids::selectedInputDevice).toString();
        // These starting values matter: a first channel of -1 is read further down as "no channels
        // stored".
        int storedFirst = -1, storedWidth = 0;
        AudioInputManager::parseChannelPair (settings.get (ids::selectedInputChannels).toString(), storedFirst, storedWidth);
        auto* box = &addDeviceRow ("Input", "setting.selectedInputDevice");
        box->addItem ("System Default", 1);
        std::vector<InputChoice> choices;
        for (const auto& inputName : type->getDeviceNames (true))
        {
            juce::StringArray channelNames;
            // The device is created only to ask for its channel names and is deleted at the end of
            // this statement. If it can't be created the list stays empty, which is handled below.
            if (std::unique_ptr<juce::AudioIODevice> probe { type->createDevice ({}, inputName) })
                channelNames = probe->getInputChannelNames();
            if (inputName.isNotEmpty())
                box->addSectionHeading (inputName);
            auto add = [&] (int first, int width)
            {
                const InputChoice choice { inputName, first, width };
                choices.push_back (choice);
                // The choice is already in the list, so its size + 1 is its index + 2: the first
                // choice gets id 2. Section headings take no id and don't disturb the count.
                box->addItem (inputChoiceText (choice, channelNames), static_cast<int> (choices.size()) + 1);
            };
            const auto n = channelNames.size();
            // Pairs come first, then single channels. A device with three inputs offers 1-2, then
            // 1, 2 and 3; the third has no partner and appears only on its own.
            for (int i = 0; i + 1 < n; i += 2)
                add (i, 2);
            for (int i = 0; i < n; ++i)
                add (i, 1);
            // With no channel names known, one pair is assumed so that the device can still be
            // chosen.
            if (n == 0)
                add (0, 2);
        }
        auto selected = 1;
        if (storedDevice.isNotEmpty())
            for (size_t i = 0; i < choices.size(); ++i)
            {
                const auto& choice = choices[i];
                if (choice.device != storedDevice)
                    continue;
                // A device stored without channels selects its first entry, which is its first
                // pair if it has two channels or more.
                if (storedFirst == -1)
                {
                    selected = static_cast<int> (i) + 2;
                    break;
                }
                // Both values must match, since a pair and a single channel can start at the same
                // place. If no entry of the stored device matches, the box stays on the system
                // default.
                if (choice.first == storedFirst && choice.width == storedWidth)
                {
                    selected = static_cast<int> (i) + 2;
                    break;
                }
            }
        box->setSelectedId (selected, juce::dontSendNotification);
        box->onChange = [weak, box, choices]
        {
            auto* view = weak.get();
            if (view == nullptr)
                return;
            // "System Default" has id 1 and gives -1 here, which clears both settings. Choosing
            // "In 3-4" stores the pair as "2,2", "In 3" alone as "2,1". Only the settings are
            // written; the device manager is not touched here.
            const auto index = box->getSelectedId() - 2;
            if (index >= 0 && index < static_cast<int> (choices.size()))
            {
                const auto& choice = choices[static_cast<size_t> (index)];
                view->settings().set (ids::selectedInputDevice, choice.device);
                view->settings().set (ids::selectedInputChannels, juce::String (choice.first) + "," + juce::String (choice.width));
            }
            else
            {
                view->settings().set (ids::selectedInputDevice, juce::String());
                view->settings().set (ids::selectedInputChannels, juce::String());
            }
        };
    }

    if (device != nullptr)
    {
        const auto rates = device->getAvailableSampleRates();
        auto* box = &addDeviceRow ("Sample Rate", "settings.audio.sample-rate");
        for (int i = 0; i < rates.size(); ++i)
        {
            box->addItem (juce::String (juce::roundToInt (rates[i])) + " Hz", i + 1);
            // Rates are floating point, so a difference of up to 1 Hz still counts as the same
            // rate. If none fits, the box shows no selection.
            if (std::abs (rates[i] - setup.sampleRate) <= 1.0)
                box->setSelectedId (i + 1, juce::dontSendNotification);
        }
        box->onChange = [weak, box, rates, managerPointer]
        {
            const auto id = box->getSelectedId();
            if (weak.get() == nullptr || id < 1 || id > rates.size())
                return;
            // Asks for the setup again and does not reuse the one read while building, so a device
            // or buffer size chosen since then is kept.
            auto wanted = managerPointer->getAudioDeviceSetup();
            wanted.sampleRate = rates[id - 1];
            managerPointer->setAudioDeviceSetup (wanted, true);
        };

        const auto sizes = device->getAvailableBufferSizes();
        // The fallback rate only keeps the division below valid while no rate is set. At 48000 Hz,
        // 512 samples read as "512 samples (10.7 ms)".
        const auto rate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
        auto* sizeBox = &addDeviceRow ("Buffer Size", "settings.audio.buffer-size");
        for (int i = 0; i < sizes.size(); ++i)
        {
            const auto ms = static_cast<double> (sizes[i]) * 1000.0 / rate;
            sizeBox->addItem (juce::String (sizes[i]) + " samples (" + juce::String (ms, 1) + " ms)", i + 1);
            if (sizes[i] == setup.bufferSize)
                sizeBox->setSelectedId (i + 1, juce::dontSendNotification);
        }
        sizeBox->onChange = [weak, sizeBox, sizes, managerPointer]
        {
            const auto id = sizeBox->getSelectedId();
            if (weak.get() == nullptr || id < 1 || id > sizes.size())
                return;
            auto wanted = managerPointer->getAudioDeviceSetup();
            wanted.bufferSize = sizes[id - 1];
            managerPointer->setAudioDeviceSetup (wanted, true);
        };
    }
}

void AudioSettingsTab::buildRoutingSection()
{
    auto& processor = host.processor();
    routingHeader = ui::makeSectionHeader ("Group Routing");
    routingHeader->setComponentID ("settings.audio.group-routing");
    host.content().addAndMakeVisible (*routingHeader);
    routingContent = std::make_unique<juce::Component>();
    routingViewport = std::make_unique<juce::Viewport>();
    routingViewport->setScrollBarsShown (true, false);
    // `false` leaves the ownership of the content with this tab.
    routingViewport->setViewedComponent (routingContent.get(), false);
    host.content().addAndMakeVisible (*routingViewport);

    const auto groups = processor.usedMixGroups();
    const auto outputs = processor.outputChannelNames();
    // One label and no box is the state by which layout() recognises this message, so no box may
    // be added here.
    if (outputs.empty())
    {
        auto* label = routingLabels.add (new juce::Label ({}, "No audio outputs available."));
        label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::dimmed));
        label->setFont (settingsRegularFont (14.0f));
        routingContent->addAndMakeVisible (*label);
        return;
    }

    const juce::WeakReference<SettingsPageHost> weak (&host);
    auto& routing = processor.getChannelRoutingModel();
    for (const auto group : groups)
    {
        auto* label = routingLabels.add (new juce::Label ({}, PadGroupModel::defaultGroupName (group)));
        label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
        label->setFont (settingsRegularFont (14.0f));
        label->setComponentID ("settings.audio.group-routing");
        routingContent->addAndMakeVisible (*label);

        auto* box = routingBoxes.add (new juce::ComboBox());
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (settingsColours::background));
        box->setColour (juce::ComboBox::textColourId, juce::Colour (settingsColours::text));
        box->setColour (juce::ComboBox::outlineColourId, juce::Colour (settingsColours::accent));
        box->setComponentID ("settings.audio.group-routing");
        // Unnamed outputs are skipped but still use up their number: with the second of three
        // unnamed, the ids are 1 and 3. This lets the callback find its output as id - 1.
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].name.isNotEmpty())
                box->addItem (outputs[i].name, static_cast<int> (i) + 1);
        auto selected = 1;
        // Groups count from 1, the routing model's channels from 0.
        const auto channel = group - 1;
        // Channel and width are compared together, so a single output and a pair starting at the
        // same channel are told apart. Without a match the box is set to id 1.
        for (size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i].channel == routing.getOutputBus (channel) && outputs[i].width == routing.getOutputWidth (channel))
            {
                selected = static_cast<int> (i) + 1;
                break;
            }
        box->setSelectedId (selected, juce::dontSendNotification);
        box->onChange = [weak, box, channel, outputs]
        {
            auto* view = weak.get();
            const auto id = box->getSelectedId();
            if (view == nullptr || id < 1 || id > static_cast<int> (outputs.size()))
                return;
            // `outputs` is the copy the ids were made from, so the index fits even if the
            // processor's outputs have changed since.
            const auto& output = outputs[static_cast<size_t> (id - 1)];
            // The model is changed first, then the processor is told to apply it.
            view->processor().getChannelRoutingModel().setChannelOutput (channel, output.channel, output.width);
            view->processor().applyChannelRouting();
        };
        routingContent->addAndMakeVisible (*box);
    }
}

void AudioSettingsTab::layout (juce::Rectangle<int> area)
{
    // build() makes the notice before the routing section, so a layout arriving in between centres
    // the notice alone in the middle third: a height of 300 puts it at 100, 100 high.
    if (hostNoticeLabel != nullptr && routingViewport == nullptr)
    {
        const auto third = area.getHeight() / 3;
        hostNoticeLabel->setBounds (0, third, juce::jmax (area.getWidth(), 0), juce::jmax (area.getHeight() - 2 * third, 0));
        return;
    }
    if (hostNoticeLabel != nullptr)
        hostNoticeLabel->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 96)));
    else
        host.rows().layoutRows (area);
    // The heading and its gaps take 24 + 32 + 16 = 72, each limited to what is left; the viewport
    // gets the rest and scrolls when that is too little.
    area.removeFromTop (juce::jmin (area.getHeight(), 24));
    routingHeader->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 32)));
    area.removeFromTop (juce::jmin (area.getHeight(), 16));
    routingViewport->setBounds (area);

    // Read after setBounds, since the visible width depends on the viewport's size and its scroll
    // bar.
    const auto listWidth = juce::jmax (routingViewport->getMaximumVisibleWidth(), 10);
    const auto inner = listWidth - 4;
    // A list 300 wide leaves 296 inside: 70 for the caption and 180 for the box. At 100 wide the
    // caption keeps its 70 and the box shrinks to 26.
    const auto captionW = juce::jmin (inner, 70);
    const auto boxW = juce::jmin (inner - captionW, 180);
    if (! routingBoxes.isEmpty() || routingLabels.size() != 1)
    {
        // Rows are 32 apart, so eight groups need 256. With no groups the content keeps a height
        // of 1.
        routingContent->setSize (listWidth, juce::jmax (32 * routingLabels.size(), 1));
        for (int i = 0; i < routingLabels.size(); ++i)
        {
            routingLabels[i]->setBounds (2, 2 + 32 * i, captionW, 28);
            // Label i and box i belong to the same group, because buildRoutingSection() adds them
            // in pairs.
            if (i < routingBoxes.size())
                routingBoxes[i]->setBounds (captionW + 2, 2 + 32 * i, boxW, 28);
        }
    }
    else
    {
        // Only the "no outputs" message is there, so it gets the whole inner width instead of a
        // caption's 70.
        routingContent->setSize (listWidth, 32);
        routingLabels[0]->setBounds (2, 2, inner, 28);
    }
}
} // namespace tulo
