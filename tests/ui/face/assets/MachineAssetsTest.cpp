#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

namespace
{
float inkWidth (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    }

    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

    return static_cast<float> (inked);
}
} // namespace

TEST (MachineAssetsFonts, GiveTheEmbeddedFacesAtTheAskedHeight)
{
    for (const auto& font : { MachineAssets::europaFont (14.0f), MachineAssets::europaBoldFont (14.0f),
                              MachineAssets::bebasFont (14.0f), MachineAssets::kirtBoldFont (14.0f) })
    {
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        EXPECT_TRUE (font.getTypefaceName().startsWith ("DejaVu Sans")) << font.getTypefaceName();
    }
}

TEST (MachineAssetsFonts, TheBoldFaceDrawsHeavierStrokesThanTheRegularOne)
{
    const auto regular = inkWidth (MachineAssets::europaFont (22.0f), "Plugins");
    const auto bold = inkWidth (MachineAssets::europaBoldFont (22.0f), "Plugins");

    EXPECT_GT (regular, 0.0f);
    EXPECT_GT (bold, regular * 1.15f);
}
