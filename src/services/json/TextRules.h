#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vyr
{
/** The code points of UTF-8 text by lead and continuation bytes only; nothing when a lead byte
    is not one, a continuation byte is missing or the text ends inside a sequence. Overlong
    forms and surrogates are the JSON reader's to refuse. Pure. */
std::optional<std::vector<char32_t>> decodeUtf8 (std::string_view text);

/** Unicode's white space, the byte-order mark included. */
bool isUnicodeSpace (char32_t c) noexcept;

/** One line of 1 to `maximum` UTF-16 units, with no line break and neither starting nor ending
    in white space. Pure. */
bool isSingleLineText (std::string_view text, std::size_t maximum);
} // namespace vyr
