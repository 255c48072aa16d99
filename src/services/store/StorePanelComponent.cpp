/*
 * Shows the products as a column of buttons on a centred card, with their icons painted beside
 * them. layout places the card, setProducts replaces the buttons, and both end in resized, which
 * positions the controls; paint then reads each icon's row from its button's bounds. Clicks and
 * Escape only call the owner's callbacks, so opening a link or hiding the panel is left to the
 * owner.
 */
#include "StorePanelComponent.h"

namespace tulo
{
namespace
{
    constexpr int headerHeight = 52;
    constexpr int productRowHeight = 64;
    constexpr int iconSize = 48;
} // namespace

StorePanelComponent::StorePanelComponent (StoreIconCache& iconCache) : icons (iconCache)
{
    titleLabel.setText ("Store", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffcccccc));
    addAndMakeVisible (titleLabel);

    closeButton.setTitle ("Close store");
    // Product buttons count up from 1, so Close follows them in the focus order for up to 999
    // products.
    closeButton.setExplicitFocusOrder (1000);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    setTitle ("Store");
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setVisible (false);
}

StorePanelComponent::~StorePanelComponent() = default;

void StorePanelComponent::setProducts (const std::vector<vyr::store_list::ProductRecord>& products)
{
    // Records and buttons must match index for index: paint pairs the icon of record i with the
    // bounds of button i.
    productButtons.clear();
    shownProducts = products;

    int order = 1;
    for (const auto& product : shownProducts)
    {
        auto button = std::make_unique<juce::TextButton> (product.name);
        button->setTitle (product.name);
        button->setDescription (product.description);
        button->setExplicitFocusOrder (order++);
        button->onClick = [this, link = product.desktopStoreUrl]
        {
            if (onLink)
                onLink (link);
        };
        addAndMakeVisible (*button);
        productButtons.push_back (std::move (button));
    }

    resized();
    repaint();
}

void StorePanelComponent::layout (int editorWidth, int editorHeight)
{
    // An editor 600 wide gives a card of 568 at x 16, one 1000 wide gives 640 at x 180; below 32
    // the size is 0, not negative.
    const auto width = juce::jlimit (0, 640, editorWidth - 32);
    const auto height = juce::jlimit (0, 520, editorHeight - 32);
    card = { (editorWidth - width) / 2, (editorHeight - height) / 2, width, height };
    resized();
}

juce::Component* StorePanelComponent::defaultFocusTarget()
{
    for (auto& button : productButtons)
        if (button->isVisible() && button->isEnabled())
            return button.get();

    return closeButton.isVisible() ? &closeButton : nullptr;
}

void StorePanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xcc000000)); // the face stays faintly visible behind the card
    g.setColour (juce::Colour (0xff1e1e1e));
    g.fillRect (card);

    for (size_t i = 0; i < productButtons.size(); ++i)
    {
        const auto icon = icons.getIcon (shownProducts[i].iconUrl);
        if (icon.isValid())
        {
            const auto row = productButtons[i]->getBounds();
            g.drawImageWithin (icon, card.getX() + 16, row.getY(), iconSize, iconSize, juce::RectanglePlacement::centred);
        }
    }
}

void StorePanelComponent::resized()
{
    auto area = card.reduced (16, 0);
    auto header = area.removeFromTop (std::min (headerHeight, area.getHeight()));
    closeButton.setBounds (header.removeFromRight (std::min (84, header.getWidth())).withSizeKeepingCentre (std::min (84, header.getWidth()), 30));
    titleLabel.setBounds (header);

    for (auto& button : productButtons)
    {
        // Rows that do not fit get the height that is left, down to 0: a card 520 high has 468
        // below the header, so seven whole rows and 20 pixels for the eighth.
        auto row = area.removeFromTop (std::min (productRowHeight, area.getHeight()));
        row.removeFromLeft (std::min (iconSize + 12, row.getWidth()));
        button->setBounds (row.withHeight (std::min (row.getHeight(), iconSize)));
    }
}

bool StorePanelComponent::keyPressed (const juce::KeyPress& key)
{
    // Other keys, and Escape with a modifier, return false and so stay available to the parent
    // component.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (onClose)
        onClose();
    return true;
}
} // namespace tulo
