#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tulo::library
{
/** The features a sound match scores, one array per column, for the candidates in the order
    the store gave them. A NULL real is NaN; `usableKey` is set where the sample is tonal and
    has both key columns. Laid out apart so that the scores run as vector loops. */
struct MatchColumns
{
    std::vector<int64_t> ids;
    std::vector<double> bpm, keyConfidence, centroid, energy;
    std::vector<int> keyPc, keyMode;
    std::vector<uint8_t> usableKey;
    /** The candidate's pack is the seed's (never where the seed has none). */
    std::vector<uint8_t> samePack;

    size_t size() const noexcept { return ids.size(); }
};

/** The first non-empty component of a folder tag ("Pack/Kicks" gives "Pack"), as a view into
    the tag's bytes; empty when there is none. */
inline std::string_view packOfTag (std::string_view tag) noexcept
{
    const auto start = tag.find_first_not_of ('/');
    if (start == std::string_view::npos)
        return {};
    const auto end = tag.find ('/', start);
    return tag.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start);
}
} // namespace tulo::library
