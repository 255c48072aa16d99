/*
 * Draws and measures the section headers of the rack's menus. addSectionHeader() puts the title
 * into a disabled item with a custom component, which JUCE asks for its size and painting; that
 * component passes both on to the RackMenuLookAndFeel in force, or to the general JUCE methods
 * under another look. isSectionHeader() recognises such items again by id and component type.
 */
#include "ui/rack/RackMenuLookAndFeel.h"

#include "ui/rack/RackColours.h"

#include <algorithm>

namespace tulo
{
using rack::accentBlue;

void RackMenuLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName,
                                                                 const juce::PopupMenu::Options&)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (juce::Colour (0xfffefefe));
    // The title keeps 12 pixels free on each side, and the lowest 3 rows are left to the blue
    // line.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), std::max (0, area.getWidth() - 24), area.getHeight() - 3,
                      juce::Justification::centredLeft, 1);
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (static_cast<float> (area.getX() + 12), static_cast<float> (area.getBottom() - 3), static_cast<float> (area.getWidth() - 24), 1.5f);
}

void RackMenuLookAndFeel::getIdealSectionHeaderSize (const juce::String& text, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    getIdealPopupMenuItemSize (text, false, standardMenuItemHeight, idealWidth, idealHeight);
    // A quarter is added to the measured item width, so 120 becomes 150.
    idealWidth += idealWidth / 4;
    // Replaces the height measured above: a font 17 pixels high gives 29.
    idealHeight = juce::roundToInt (getPopupMenuFont().getHeight()) + 12;
}

namespace
{
    class RackMenuSectionHeader final : public juce::PopupMenu::CustomComponent
    {
    public:
        // False means that a click on the component does not trigger the item by itself. The title
        // is kept as the component's name, which paint() and getIdealSize() read back.
        explicit RackMenuSectionHeader (const juce::String& title) : juce::PopupMenu::CustomComponent (false) { setName (title); }

        void paint (juce::Graphics& g) override
        {
            if (auto* look = dynamic_cast<RackMenuLookAndFeel*> (&getLookAndFeel()))
                look->drawPopupMenuSectionHeaderWithOptions (g, getLocalBounds(), getName(), {});
            else
                getLookAndFeel().drawPopupMenuSectionHeaderWithOptions (g, getLocalBounds(), getName(), {});
        }

        void getIdealSize (int& idealWidth, int& idealHeight) override
        {
            // getIdealSectionHeaderSize() overrides nothing, so it can be reached only through the
            // derived type.
            if (auto* look = dynamic_cast<RackMenuLookAndFeel*> (&getLookAndFeel()))
                return look->getIdealSectionHeaderSize (getName(), 0, idealWidth, idealHeight);
            getLookAndFeel().getIdealPopupMenuItemSize (getName(), false, 0, idealWidth, idealHeight);
        }
    };
} // namespace

void RackMenuLookAndFeel::addSectionHeader (juce::PopupMenu& menu, const juce::String& title)
{
    juce::PopupMenu::Item item (title);
    item.itemID = sectionHeaderId;
    item.isEnabled = false;
    // The item holds the component by reference count, so nothing here deletes it.
    item.customComponent = new RackMenuSectionHeader (title);
    menu.addItem (std::move (item));
}

bool RackMenuLookAndFeel::isSectionHeader (const juce::PopupMenu::Item& item) noexcept
{
    // Both tests must hold, so an ordinary item that shares the id is not taken for a header.
    return item.itemID == sectionHeaderId && dynamic_cast<const RackMenuSectionHeader*> (item.customComponent.get()) != nullptr;
}
} // namespace tulo
