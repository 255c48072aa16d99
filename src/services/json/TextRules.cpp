/*
 * Decodes UTF-8 by its bit patterns and judges text by the decoded code points instead of its
 * bytes. isSingleLineText runs decodeUtf8 first and then applies isUnicodeSpace to both ends of
 * the result, so badly formed text fails before any rule about its content is tried. Nothing here
 * keeps state.
 */
#include "TextRules.h"

namespace vyr
{
std::optional<std::vector<char32_t>> decodeUtf8 (std::string_view text)
{
    std::vector<char32_t> points;
    points.reserve (text.size());

    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        std::size_t length = 0;
        char32_t point = 0;

        if (lead < 0x80)
        {
            length = 1;
            point = lead;
        }
        else if ((lead & 0xe0) == 0xc0)
        {
            length = 2;
            point = lead & 0x1f;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            length = 3;
            point = lead & 0x0f;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            length = 4;
            point = lead & 0x07;
        }
        else
        {
            return std::nullopt;
        }

        // i is below the size here, so the subtraction cannot wrap; without this check the loop
        // below would read past the end.
        if (text.size() - i < length)
            return std::nullopt;

        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char> (text[i + k]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            point = (point << 6) | (next & 0x3f);
        }

        points.push_back (point);
        i += length;
    }

    return points;
}

bool isUnicodeSpace (char32_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a)
           || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

bool isSingleLineText (std::string_view text, std::size_t maximum)
{
    const auto points = decodeUtf8 (text);
    if (! points || points->empty())
        return false;

    std::size_t units = 0;
    for (const auto c : *points)
    {
        if (c == 0x0a || c == 0x0d)
            return false;
        // A point above 0xffff takes a surrogate pair in UTF-16 and so counts as two.
        units += c > 0xffff ? 2 : 1;
    }

    return units <= maximum && ! isUnicodeSpace (points->front()) && ! isUnicodeSpace (points->back());
}
} // namespace vyr
