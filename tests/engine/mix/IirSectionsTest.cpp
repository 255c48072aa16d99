#include "engine/mix/IirSections.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

// Only NaN and the infinities become silence; every finite value, however small or large,
// passes bit for bit, and the answer says whether anything was replaced.
TEST (IirSections, ReplaceNonFiniteSilencesOnlyNaNAndInfinities)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    const std::vector<float> finite { 0.5f, -0.0f, 1.0e-40f, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0.0f };
    for (const auto length : { 1, 6, 7, 8, 9, 15, 17, 40, 70 })
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = finite[(size_t) i % finite.size()];
        auto copy = samples;
        EXPECT_TRUE (tulo::iir::replaceNonFinite (copy.data(), length)) << length;
        for (int i = 0; i < length; ++i)
            EXPECT_EQ (std::bit_cast<std::uint32_t> (copy[(size_t) i]), std::bit_cast<std::uint32_t> (samples[(size_t) i])) << length;

        // Every place: in a group of eight, in the group the last eight overlap, and at the end.
        for (int at = 0; at < length; ++at)
            for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
            {
                auto spoilt = samples;
                spoilt[(size_t) at] = bad;
                EXPECT_FALSE (tulo::iir::replaceNonFinite (spoilt.data(), length)) << length << " at " << at;
                for (int i = 0; i < length; ++i)
                    EXPECT_EQ (std::bit_cast<std::uint32_t> (spoilt[(size_t) i]), i == at ? 0u : std::bit_cast<std::uint32_t> (samples[(size_t) i]))
                        << length << " at " << at << ", sample " << i;
            }
    }
}
