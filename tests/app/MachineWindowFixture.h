#pragma once

#include "app/PluginEditor.h"
#include "app/StartupChain.h"

#include "PluginEditorTestSupport.h"
#include "WindowFixture.h"
#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/HfeImage.h"
#include "engine/AudioEngine.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/machine/MachineView.h"

#include <vector>

namespace tulo::test
{
inline constexpr double engineRate = 26040.0;
inline constexpr int block = 512;

/** The program's editor factory, installed as both entry points install it. */
struct EditorFactoryScope
{
    EditorFactoryScope()
    {
        PluginProcessor::setEditorFactory ([] (PluginProcessor& owner) -> juce::AudioProcessorEditor*
                                           { return new PluginEditor (owner); });
    }
    ~EditorFactoryScope() { PluginProcessor::setEditorFactory ({}); }
};

/** The standalone program's window as it starts: a standalone processor, the machine
    editor in the window, scripted prompts, the engine prepared as an open device prepares
    it. Without a device nothing is prepared and the stock kit is left to its setting. */
struct MachineWindow
{
    explicit MachineWindow (bool withDevice = true)
    {
        f.p().getSettingsStore().set (ids::outputStageEnabled, false);
        if (withDevice)
        {
            // Pads without the stock kit, so that what a command loads is all there is.
            f.p().getSettingsStore().set (ids::loadStockSamplesOnStartup, false);
            f.p().prepareToPlay (engineRate, block);
        }
        chain.onScanOffer = [] {};
    }

    ~MachineWindow()
    {
        f.window = nullptr;
        f.p().releaseResources();
        pumpFor (10);
    }

    PluginEditor& editor() { return *dynamic_cast<PluginEditor*> (f.window->getContentComponent()); }
    MachineView& view() { return editor().getMachineView(); }
    project::ProjectDocument& doc() { return f.doc(); }
    PadParameters& pad (int index) { return *f.p().getPadManager().getPadParametersByIndex (index); }
    int sp1200Mode() { return f.p().getAudioEngine().getSp1200Mode(); }

    std::vector<int> padsWithSamples()
    {
        std::vector<int> pads;
        for (int i = 0; i < numPads; ++i)
            if (pad (i).getSampleId().isNotEmpty())
                pads.push_back (i);
        return pads;
    }

    /** The level of the pad struck now, over its first 40 ms. */
    float struckLevel (int padIndex)
    {
        f.p().getAudioEngine().stopAllVoices();
        f.p().getAudioEngine().triggerPad (padIndex, 1.0f);
        const auto total = static_cast<int> (engineRate * 0.04);
        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> buffer (2, block);
        for (int start = 0; start < total; start += block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            f.p().processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, buffer, c, 0, juce::jmin (block, total - start));
        }
        return rms (out, 0, 0, total);
    }

    /** Blocks of the live output, the transport playing or not, as the device asks for them,
        the message thread served between. */
    void play (bool playing, int blocks)
    {
        f.p().getAudioEngine().getInternalTransport().playing.store (playing);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            f.p().processBlock (buffer, midi);
            pumpFor (2);
        }
    }

    juce::File disk (const juce::String& name, bool hfe)
    {
        auto bytes = sp1200::test::rampSoundDisk();
        if (hfe)
        {
            sp1200::Bytes floppy;
            EXPECT_TRUE (sp1200::encodeSp12ToHfe (bytes, floppy).ok);
            bytes = floppy;
        }
        return sp1200::test::writtenFile (f.home.getFolder().getChildFile (name), bytes);
    }

    WrapperKindScope standalone { juce::AudioProcessor::wrapperType_Standalone };
    EditorFactoryScope factory;
    WindowFixture f;
    StartupChain chain { f.processor.get(), f.window.get(), f.prompts };
};
} // namespace tulo::test
