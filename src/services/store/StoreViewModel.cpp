/*
 * Turns catalogue records into finished card texts and announces a change only when the result
 * differs. makeStoreEntries filters the records; setProducts and setCatalogueFetch store their
 * input and call refresh, which builds a complete new state through buildCard before it compares
 * and replaces the current one. The equality functions decide at both ends, on the input and on
 * the built state, whether anything happens at all. storeDisplayText cleans the catalogue's texts
 * on the way into a card, while the link bypasses it.
 */
#include "StoreViewModel.h"

namespace vyr
{
std::string formatPrice (juce::int64 minorUnits, std::string_view currency)
{
    // A negative amount has to go before the division: its remainder would be negative too, and
    // adding that to '0' gives no digit.
    if (currency.size() != 3 || minorUnits < 0)
        return {};
    for (const auto c : currency)
        if (c < 'A' || c > 'Z')
            return {};

    // Writing the two digits separately keeps the leading zero: 1905 ends in "19.05", and 5
    // becomes "0.05".
    const auto cents = minorUnits % 100;
    std::string text (currency);
    text += ' ';
    text += std::to_string (minorUnits / 100);
    text += '.';
    text += static_cast<char> ('0' + cents / 10);
    text += static_cast<char> ('0' + cents % 10);
    return text;
}
} // namespace vyr

namespace
{
using vyr::store_list::MobileListing;
using vyr::store_list::ProductKind;
using vyr::store_list::ProductListFetch;
using vyr::store_list::ProductRecord;

bool sameMobile (const MobileListing& a, const MobileListing& b)
{
    return a.displayPrice == b.displayPrice && a.storeUrl == b.storeUrl && a.playStoreUrl == b.playStoreUrl && a.platformLabel == b.platformLabel;
}

// setProducts skips the rebuild when the entries compare equal, so a change in a field that is not
// compared here would never reach the cards.
bool sameRecord (const ProductRecord& a, const ProductRecord& b)
{
    return a.productId == b.productId && a.name == b.name && a.sku == b.sku && a.kind == b.kind && a.comingSoon == b.comingSoon
           && a.availability == b.availability && a.currency == b.currency && a.price == b.price && a.description == b.description
           && a.iconUrl == b.iconUrl && a.desktopPlatformLabel == b.desktopPlatformLabel && a.desktopStoreUrl == b.desktopStoreUrl
           && sameMobile (a.mobile, b.mobile);
}

/** The ASCII spelling of a code point the card fonts lack, or null when it is dropped. */
const char* asciiFor (juce::uint32 codePoint)
{
    switch (codePoint)
    {
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014: return "-";
        case 0x2018:
        case 0x2019: return "'";
        case 0x201c:
        case 0x201d: return "\"";
        case 0x2026: return "...";
        case 0x2002:
        case 0x2003:
        case 0x2009:
        case 0x200a:
        case 0x202f:
        case 0x00a0: return " ";
        // The spaces around the code keep it apart from a number on either side; storeDisplayText
        // later collapses the surplus, so "from €5" ends as "from EUR 5".
        case 0x20ac: return " EUR ";
        case 0x00a3: return " GBP ";
        case 0x00a5: return " JPY ";
        default: return nullptr;
    }
}

bool isContinuation (unsigned char byte) { return (byte & 0xc0) == 0x80; }

/** The length a lead byte announces, or 0 for a byte that cannot start a sequence. */
std::size_t sequenceLength (unsigned char lead)
{
    // Continuation bytes (0x80 to 0xbf) and bytes from 0xf8 up fall through to 0, which makes the
    // caller drop them.
    if (lead >= 0xc0 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf7)
        return 4;
    return 0;
}
} // namespace

bool StoreEntry::operator== (const StoreEntry& other) const
{
    return link == other.link && sameRecord (record, other.record);
}

// refresh compares states through this, so a card field left out here could change without
// listeners being told.
bool StoreCard::operator== (const StoreCard& other) const
{
    return productId == other.productId && name == other.name && description == other.description && kindLabel == other.kindLabel
           && priceText == other.priceText && platformLabel == other.platformLabel && iconUrl == other.iconUrl && link == other.link;
}

std::vector<StoreEntry> makeStoreEntries (const std::vector<ProductRecord>& products, std::string_view ownProductId)
{
    std::vector<StoreEntry> entries;
    for (const auto& product : products)
    {
        if (product.productId.toStdString() == ownProductId || product.comingSoon)
            continue;
        // The match is exact. Other values pass, so "sold-out" and "batch-opening-soon" products
        // stay listed and get their own text in buildCard.
        if (product.availability == "coming-soon" || product.availability == "prototype" || product.desktopStoreUrl.isEmpty())
            continue;
        entries.push_back ({ product, product.desktopStoreUrl.toStdString() });
    }
    return entries;
}

juce::String storeDisplayText (std::string_view utf8)
{
    std::string ascii;
    ascii.reserve (utf8.size());
    const auto size = utf8.size();
    std::size_t i = 0;
    while (i < size)
    {
        const auto byte = static_cast<unsigned char> (utf8[i]);
        if (byte < 0x80)
        {
            // Control characters become spaces, so a line break still separates the words on
            // either side of it.
            ascii += (byte < 0x20 || byte == 0x7f) ? ' ' : static_cast<char> (byte);
            ++i;
            continue;
        }

        const auto length = sequenceLength (byte);
        // The length test guards the reads below: if the sequence would run past the end, the loop
        // does not start.
        auto complete = length > 0 && i + length <= size;
        for (std::size_t k = 1; complete && k < length; ++k)
            complete = isContinuation (static_cast<unsigned char> (utf8[i + k]));

        if (complete)
        {
            // The shift leaves the lead byte's payload bits, 0x1f, 0x0f or 0x07 for lengths 2, 3
            // and 4. For the bytes e2 80 93 the value goes 0x2, 0x80, 0x2013, which asciiFor
            // spells "-".
            juce::uint32 codePoint = byte & (0x7fu >> length);
            for (std::size_t k = 1; k < length; ++k)
                codePoint = (codePoint << 6) | (static_cast<unsigned char> (utf8[i + k]) & 0x3fu);
            if (const auto* spelling = asciiFor (codePoint))
            {
                ascii += spelling;
                i += length;
                continue;
            }
        }

        // Dropped, with the continuation bytes after it.
        ++i;
        // Only continuation bytes are skipped, so an ASCII letter that interrupts a broken
        // sequence is kept.
        while (i < size && isContinuation (static_cast<unsigned char> (utf8[i])))
            ++i;
    }

    std::string collapsed;
    collapsed.reserve (ascii.size());
    // A space is kept only after a non-space. Leading spaces vanish, and at most one can remain at
    // the end, so a single pop_back is enough to trim.
    for (const auto c : ascii)
        if (c != ' ' || (! collapsed.empty() && collapsed.back() != ' '))
            collapsed += c;
    if (! collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return juce::String (collapsed);
}

juce::String storeEmptyNotice (ProductListFetch fetch)
{
    const juce::String nothing ("The Store has nothing to show: ");
    switch (fetch)
    {
        case ProductListFetch::pending: return nothing + "the product list is still being fetched.";
        case ProductListFetch::notAsked: return nothing + "no Store address is set, so no product list was fetched.";
        case ProductListFetch::unreachable: return nothing + "the product list could not be fetched. You may be offline.";
        case ProductListFetch::refused: return nothing + "the product list that came could not be read and was refused.";
        case ProductListFetch::empty: return nothing + "the product list that came was empty.";
        case ProductListFetch::fetched:
        // Reached when a list came but no entry was left to show, and for values without a case of
        // their own.
        default: return nothing + "no other products are on sale yet.";
    }
}

juce::String storeSectionTitle (ProductKind kind)
{
    switch (kind)
    {
        case ProductKind::app: return "Apps";
        case ProductKind::samplePack: return "Sample packs";
        case ProductKind::plugin:
        default: return "Plugins";
    }
}

juce::String storeKindLabel (ProductKind kind)
{
    switch (kind)
    {
        case ProductKind::app: return "APP";
        case ProductKind::samplePack: return "SAMPLE PACK";
        case ProductKind::plugin:
        default: return "PLUGIN";
    }
}

// The returned reference is to the live state, which the next rebuild replaces; a caller that
// wants to compare old and new must copy it.
const StoreState& StoreViewModel::setProducts (std::vector<StoreEntry> newEntries)
{
    // Without the test of built, a first call with no entries would equal the initial empty list
    // and return a state that has no notice yet.
    if (built && newEntries == entries)
        return current;

    entries = std::move (newEntries);
    refresh();
    return current;
}

const StoreState& StoreViewModel::setCatalogueFetch (ProductListFetch fetch)
{
    // The first call builds even for pending, the initial value.
    if (built && fetch == catalogueFetch)
        return current;

    catalogueFetch = fetch;
    refresh();
    return current;
}

void StoreViewModel::refresh()
{
    StoreState next;
    // One pass over the entries for each kind fixes the section order and keeps the list order
    // inside a section.
    for (const auto kind : { ProductKind::plugin, ProductKind::app, ProductKind::samplePack })
    {
        StoreSection section { storeSectionTitle (kind), {} };
        for (const auto& entry : entries)
        {
            // A kind the catalogue adds later is listed with the plug-ins.
            const auto shownAs = (entry.record.kind == ProductKind::app || entry.record.kind == ProductKind::samplePack) ? entry.record.kind : ProductKind::plugin;
            if (shownAs == kind)
                section.cards.push_back (buildCard (entry));
        }
        if (! section.cards.empty())
            next.sections.push_back (std::move (section));
    }
    if (next.sections.empty())
        next.emptyNotice = storeEmptyNotice (catalogueFetch);

    // While cards are shown, a new fetch result changes no text, since the notice is set only
    // without sections; the listeners are then not called.
    if (built && next == current)
        return;

    // The new state is in place before the listeners run, so one that calls state() from its
    // callback reads the new cards.
    current = std::move (next);
    built = true;
    listeners.call ([] (Listener& listener)
                    { listener.storeStateChanged(); });
}

StoreCard StoreViewModel::buildCard (const StoreEntry& entry)
{
    const auto& r = entry.record;
    const auto text = [] (const juce::String& field)
    { return storeDisplayText (field.toStdString()); };

    StoreCard card;
    card.productId = text (r.productId);
    card.name = text (r.name);
    card.description = text (r.description);
    card.kindLabel = storeKindLabel (r.kind);
    // Availability wins over price: a sold-out product priced 1999 reads "Sold out". A price of 0
    // reads "Free" instead of "EUR 0.00". With no price, or one that formatPrice refuses, the text
    // stays empty.
    if (r.availability == "sold-out")
        card.priceText = "Sold out";
    else if (r.availability == "batch-opening-soon")
        card.priceText = "Batch opening soon";
    else if (r.price.has_value() && *r.price == 0)
        card.priceText = "Free";
    else if (r.price.has_value())
        card.priceText = storeDisplayText (vyr::formatPrice (*r.price, r.currency.toStdString()));
    card.platformLabel = text (r.desktopPlatformLabel);
    card.iconUrl = text (r.iconUrl);
    // The link skips storeDisplayText, which drops or respells characters and could so turn it
    // into a different address.
    card.link = juce::String::fromUTF8 (entry.link.c_str(), static_cast<int> (entry.link.size()));
    return card;
}
