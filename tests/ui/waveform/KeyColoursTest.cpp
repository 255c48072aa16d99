#include "ui/waveform/KeyColours.h"
#include "ui/waveform/SampleNames.h"

#include "sampleproc/analysis/MusicAnalysis.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace tulo;

TEST (KeyColours, EveryKeyHasItsOwnOpaqueColour)
{
    std::set<juce::uint32> seen;
    for (const auto& key : musicalKey::keyNames())
    {
        const auto colour = KeyColours::colourForKey (key);
        EXPECT_EQ (colour.getAlpha(), 255) << key;
        seen.insert (colour.getARGB());
    }
    EXPECT_EQ (seen.size(), 24u);
    EXPECT_EQ (KeyColours::colourForKey ("Db"), KeyColours::colourForKey ("C#"));
    EXPECT_LT (KeyColours::colourForKey ("Am").getBrightness(), KeyColours::colourForKey ("A").getBrightness()) << "minor keys are darker";
}

TEST (KeyColours, TextsThatNameNoKeyHaveNoColour)
{
    for (const auto* text : { "", "--", "...", "H", "Cx", "c", "C##" })
        EXPECT_EQ (KeyColours::colourForKey (text).getAlpha(), 0) << text;
}

TEST (SampleNames, APadIsNamedAfterItsSourceFile)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    auto& pad = *pads.getPadParametersByIndex (3);
    EXPECT_EQ (samplenames::padDisplayName (pad), "");

    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "/home/me/drums/Kick 01.wav", "Kick 01" },
        { "https://example.com/a/snare%20two.flac?dl=1", "snare two" },
        { "C:\\Samples\\hat.aif", "hat" },
        { "noextension", "noextension" },
    };
    for (const auto& [source, name] : cases)
    {
        auto node = pad.getTree();
        node.setProperty (ids::sampleSource, source, nullptr);
        EXPECT_EQ (samplenames::padDisplayName (pad), name) << source;
    }
}
} // namespace
