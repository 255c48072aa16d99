/*
 * Shows a centred box over a backdrop in which the user picks where a sound comes from, and
 * reports the pick through onSourceChosen. setOffered and resized settle the row rectangles, and
 * painting and hit testing both read them, so a source with an empty rectangle is neither drawn
 * nor clickable. A press marks a row in pressedRow and the release on that same row goes to
 * choose; the cross, the backdrop and Escape hide the dialog without calling back.
 */
#include "LoadSoundSourceDialog.h"

#include "EmbeddedResources.h"
#include "ui/dialogs/DialogLook.h"
#include "ui/face/assets/MachineAssets.h"

#include <algorithm>
#include <utility>

namespace tulo
{
namespace
{
    constexpr int rowGap = 14;
    constexpr int fullRowHeight = 84;
    constexpr int iconSize = 48;
    // Indexed by Source, as are the icon, offered and row arrays, and row indices are cast back to
    // Source: the enumerators must count up from 0 in this order.
    constexpr std::array<const char*, LoadSoundSourceDialog::sourceCount> iconResources { "loadsourcelibrary_png", "loadsourcefiles_png", "loadsourcephotos_png" };

    // An unknown name or undecodable data gives a null image, which paint leaves out while still
    // drawing the row's text.
    juce::Image decodeIcon (const char* resource)
    {
        int size = 0;
        const auto* data = EmbeddedResources::lookupByName (resource, size);
        return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)) : juce::Image();
    }

    juce::Font rowFont (float height, bool bold)
    {
        // Asked again at every paint, so rows painted before the assets are loaded use the default
        // typeface and change at the next repaint after loading.
        if (MachineAssets::loaded())
            return bold ? MachineAssets::europaBoldFont (height) : MachineAssets::europaFont (height);
        return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
    }
} // namespace

LoadSoundSourceDialog::LoadSoundSourceDialog()
{
    setWantsKeyboardFocus (true);
    // Clicks on the title fall through to the dialog, which counts them as inside the box.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);
    setVisible (false);
}

const juce::Image& LoadSoundSourceDialog::getIcon (Source source) const
{
    const auto index = static_cast<size_t> (source);
    // Decoded at first use and kept; an icon that failed to decode stays null and is tried again
    // at the next call.
    if (icons[index].isNull())
        icons[index] = decodeIcon (iconResources[index]);
    return icons[index];
}

juce::String LoadSoundSourceDialog::nameOf (Source source)
{
    switch (source)
    {
        case Source::library: return "Sample Library";
        case Source::files: return "Files";
        case Source::photos: return "Videos";
    }
    return {};
}

juce::String LoadSoundSourceDialog::descriptionOf (Source source)
{
    switch (source)
    {
        case Source::library: return "Browse your audio library";
        case Source::files: return "Browse device files";
        case Source::photos: return "Select from Photos app";
    }
    return {};
}

void LoadSoundSourceDialog::show()
{
    pressedRow = -1;
    setVisible (true);
    // Made visible first, because JUCE gives keyboard focus to a component that is showing.
    toFront (true);
    dialogs::takeFocus (*this);
    repaint();
}

void LoadSoundSourceDialog::choose (Source source)
{
    pressedRow = -1;
    // Hidden before the callback runs, so a callback that calls show() again leaves the dialog
    // open.
    setVisible (false);
    if (onSourceChosen)
        onSourceChosen (source);
}

void LoadSoundSourceDialog::dismiss()
{
    pressedRow = -1;
    setVisible (false);
}

void LoadSoundSourceDialog::setOffered (Source source, bool isOffered)
{
    offered[static_cast<size_t> (source)] = isOffered;
    // The number of offered sources sets the box's height as well as the rows, so the whole layout
    // is redone.
    resized();
    repaint();
}

bool LoadSoundSourceDialog::keyPressed (const juce::KeyPress& key)
{
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
        dismiss();
    // Every key counts as handled, so none travels on to the parent components while the dialog
    // has the focus.
    return true;
}

int LoadSoundSourceDialog::rowAt (juce::Point<int> point) const
{
    for (size_t i = 0; i < rowBounds.size(); ++i)
        if (rowBounds[i].contains (point))
            return static_cast<int> (i);
    return -1;
}

void LoadSoundSourceDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (boxBounds.contains (at) && ! closeBounds.contains (at))
    {
        // A press on the box's padding or title gives -1, which keeps the dialog open and makes
        // the release do nothing.
        pressedRow = rowAt (at);
        repaint();
        return;
    }
    // The backdrop and the cross close without an answer.
    pressedRow = -1;
    setVisible (false);
}

void LoadSoundSourceDialog::mouseUp (const juce::MouseEvent& event)
{
    // Cleared before anything else, so the highlight goes even when the pointer was dragged off
    // the row and nothing is chosen.
    const auto pressed = std::exchange (pressedRow, -1);
    repaint();
    if (pressed >= 0 && rowAt (event.getPosition()) == pressed)
        choose (static_cast<Source> (pressed));
}

void LoadSoundSourceDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto e = static_cast<int> (std::count (offered.begin(), offered.end(), true));
    const auto w = std::min (width - 16, 460);
    // The 130 is 48 of padding, 36 of title and 46 below it; three sources want 130 + 252 + 28 =
    // 410.
    const auto wanted = 130 + fullRowHeight * e + rowGap * std::max (e - 1, 0);
    const auto h = std::min (height - 16, wanted);
    const auto x = width / 2 - w / 2;
    const auto y = height / 2 - h / 2;
    boxBounds = { x, y, w, h };
    closeBounds = { x + w - 40, y + 8, 32, 32 };

    const auto cw = std::max (w - 48, 0);
    auto innerHeight = std::max (h - 48, 0);
    const auto titleHeight = std::min (innerHeight, 36);
    title.setBounds (x + 24, y + 24, std::max (cw - 32, 0), titleHeight);
    innerHeight -= titleHeight;
    innerHeight -= std::min (innerHeight, 46);
    auto top = y + 24 + titleHeight + 46;

    auto rest = innerHeight;
    // The e - 1 gaps come off before the division. In a box 300 high, rest is 170 and three rows
    // get (170 - 42 + 14) / 3 = 47 each; at the full 410, rest is 280 and they get 84. The test on
    // e avoids a division by zero.
    const auto r = e > 0 ? std::min ((rest - rowGap * e + rowGap) / e, fullRowHeight) : 0;
    for (size_t i = 0; i < rowBounds.size(); ++i)
    {
        if (! offered[i])
        {
            rowBounds[i] = {};
            continue;
        }
        const auto rowHeight = std::min (rest, r);
        rowBounds[i] = { x + 24, top, cw, rowHeight };
        top += rowHeight;
        rest -= rowHeight;
        if (i < 2)
        {
            const auto gap = std::min (rest, rowGap);
            top += gap;
            rest -= gap;
        }
    }
}

void LoadSoundSourceDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    const auto box = boxBounds.toFloat();
    g.setColour (juce::Colour (dialogs::box));
    g.fillRoundedRectangle (box, 12.0f);
    g.setColour (juce::Colour (0x1affffff));
    g.drawRoundedRectangle (box, 12.0f, 1.0f);

    // The cross has no hover state.
    const auto cross = closeBounds.toFloat().reduced (0.32f * static_cast<float> (closeBounds.getWidth()));
    g.setColour (juce::Colour (dialogs::text));
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 2.0f);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 2.0f);

    const juce::Colour accent (dialogs::accent);
    for (size_t i = 0; i < rowBounds.size(); ++i)
    {
        const auto row = rowBounds[i];
        // Covers sources not offered and rows squeezed to no height in a very small window.
        if (row.getWidth() <= 0 || row.getHeight() <= 0)
            continue;
        const bool pressed = pressedRow == static_cast<int> (i);
        // The cast picks the 0 to 255 overload of withAlpha over the one taking a float from 0 to
        // 1.
        g.setColour (pressed ? accent.withAlpha (static_cast<juce::uint8> (0x40)) : juce::Colour (0xff333333));
        g.fillRoundedRectangle (row.toFloat(), 10.0f);
        g.setColour (pressed ? accent : juce::Colour (0x1affffff));
        // The 2-pixel stroke is centred on its path, so the inset of 1 keeps it within the row.
        g.drawRoundedRectangle (juce::Rectangle<int> (row.getX() + 1, row.getY() + 1, std::max (row.getWidth() - 2, 0), std::max (row.getHeight() - 2, 0)).toFloat(), 10.0f, 2.0f);

        const auto iw = std::max (row.getWidth() - 36, 0);
        const auto k = std::min (iw, iconSize);
        if (const auto& icon = getIcon (static_cast<Source> (i)); icon.isValid())
        {
            // The slot stays 48 wide even when the row has less room, and is then centred over the
            // narrower width k.
            const juce::Rectangle<int> slot (row.getX() + 18 + (k - iconSize) / 2, row.getY() + (row.getHeight() - iconSize) / 2, iconSize, iconSize);
            // Images take the current colour's opacity: the row's faint outline must not dim them.
            g.setOpacity (1.0f);
            // A copy at the drawn size: resampling the large art while painting loses its strokes.
            const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (icon.getBounds().toFloat(), slot.toFloat());
            iconCaches[i].draw (g, icon, placed, g.getInternalContext().getPhysicalPixelScaleFactor());
        }

        const auto gap = std::min (iw - k, 16);
        const auto textX = row.getX() + 18 + k + gap;
        const auto textWidth = iw - k - gap;
        const auto half = row.getHeight() / 2;
        // In a row of 84, half is 42 and each text gets 40: the name sits on the bottom of 0 to 40
        // and the description hangs from 44, leaving 4 between them.
        const auto textHeight = std::max (row.getHeight() - half - 2, 0);
        const auto source = static_cast<Source> (i);
        g.setColour (juce::Colour (0xfffefefe));
        g.setFont (rowFont (18.0f, true));
        g.drawText (nameOf (source), textX, row.getY(), textWidth, textHeight, juce::Justification::bottomLeft, true);
        g.setColour (juce::Colour (dialogs::text));
        g.setFont (rowFont (15.0f, false));
        g.drawText (descriptionOf (source), textX, row.getY() + half + 2, textWidth, textHeight, juce::Justification::topLeft, true);
    }
}
} // namespace tulo
