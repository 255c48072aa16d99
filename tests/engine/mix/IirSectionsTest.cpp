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
    for (const auto length : { 1, 6, 9, 40 })
    {
        std::vector<float> samples ((size_t) length);
        for (int i = 0; i < length; ++i)
            samples[(size_t) i] = finite[(size_t) i % finite.size()];
        auto copy = samples;
        EXPECT_TRUE (tulo::iir::replaceNonFinite (copy.data(), length)) << length;
        for (int i = 0; i < length; ++i)
            EXPECT_EQ (std::bit_cast<std::uint32_t> (copy[(size_t) i]), std::bit_cast<std::uint32_t> (samples[(size_t) i])) << length;

        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
        {
            auto spoilt = samples;
            spoilt[(size_t) length - 1] = bad;
            EXPECT_FALSE (tulo::iir::replaceNonFinite (spoilt.data(), length)) << length;
            EXPECT_EQ (std::bit_cast<std::uint32_t> (spoilt[(size_t) length - 1]), 0u) << length;
            for (int i = 0; i + 1 < length; ++i)
                EXPECT_EQ (spoilt[(size_t) i], samples[(size_t) i]) << length;
        }
    }
}
