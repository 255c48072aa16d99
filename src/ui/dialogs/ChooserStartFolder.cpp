#include "ui/dialogs/ChooserStartFolder.h"

#include <map>

namespace tulo
{
namespace
{
    std::map<juce::String, juce::File>& lastChosenFolders()
    {
        static std::map<juce::String, juce::File> folders;
        return folders;
    }
} // namespace

juce::File ChooserStartFolder::startFor (const juce::String& chooserName, const juce::File& given)
{
    if (given != juce::File())
        return given;
    const auto& folders = lastChosenFolders();
    if (const auto found = folders.find (chooserName); found != folders.end() && found->second.isDirectory())
        return found->second;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ChooserStartFolder::remember (const juce::String& chooserName, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    lastChosenFolders()[chooserName] = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
}

void ChooserStartFolder::forgetAll() { lastChosenFolders().clear(); }
} // namespace tulo
