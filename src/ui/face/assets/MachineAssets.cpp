#include "MachineAssets.h"

#include "ResourceTable.h"

namespace
{
juce::Typeface::Ptr makeTypeface (std::string_view fileName)
{
    const auto resource = tulo::resources::find (fileName);
    if (! resource)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (resource.data, resource.size);
}

// Freed with the framework at shutdown, before its leak check, rather than at process exit.
struct Typefaces : private juce::DeletedAtShutdown
{
    ~Typefaces() override { clearSingletonInstance(); }

    juce::Typeface::Ptr europa = makeTypeface ("EuropaGroteskSH-Con.ttf");
    juce::Typeface::Ptr europaBold = makeTypeface ("EuropaGroteskSH-BolCon.ttf");
    juce::Typeface::Ptr bebas = makeTypeface ("BebasNeue-Regular.ttf");
    juce::Typeface::Ptr kirtBold = makeTypeface ("TSKirt-Bold.ttf");

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Typefaces)
};

JUCE_IMPLEMENT_SINGLETON (Typefaces)

const Typefaces& typefaces()
{
    return *Typefaces::getInstance();
}

juce::Font fontOrFallback (const juce::Typeface::Ptr& typeface, float height, const juce::String& fallbackName, bool bold)
{
    if (typeface != nullptr)
        return MachineAssets::fontFor (typeface, height);

    return juce::Font (fallbackName, height, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

juce::Font MachineAssets::fontFor (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}

juce::Font MachineAssets::europaFont (float height)
{
    return fontOrFallback (typefaces().europa, height, "Arial", false);
}

juce::Font MachineAssets::europaBoldFont (float height)
{
    return fontOrFallback (typefaces().europaBold, height, "Arial", true);
}

juce::Font MachineAssets::bebasFont (float height)
{
    return fontOrFallback (typefaces().bebas, height, "Arial", true);
}

juce::Font MachineAssets::kirtBoldFont (float height)
{
    return fontOrFallback (typefaces().kirtBold, height, "Arial", true);
}
