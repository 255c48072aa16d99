#include "ui/lcd/PhysicalKeyLabel.h"

#include "ui/face/PhysicalKeys.h"

namespace tulo
{
juce::String physicalKeyLabel (int key)
{
    if (key < 0 || key >= keyNumber (PhysicalKey::none))
        return {};
    return physicalKeyCaption (key);
}
} // namespace tulo
