#include "sampleproc/stretch/ComplexFft.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    int largestPowerOfTwoFactor (int value) noexcept { return value & -value; }

    // √3/2, and the cosines and sines of 2π/5 and 4π/5.
    constexpr float sin60 = 0.8660254f;
    constexpr float cos72 = 0.309016994f;
    constexpr float sin72 = 0.951056516f;
    constexpr float cos144 = -0.809016994f;
    constexpr float sin144 = 0.587785252f;
} // namespace

bool ComplexFft::isSupportedSize (int value) noexcept
{
    if (value <= 0)
        return false;
    const auto rest = value / largestPowerOfTwoFactor (value);
    return rest == 1 || rest == 3 || rest == 5;
}

void ComplexFft::configure (int newSize)
{
    jassert (isSupportedSize (newSize));
    size = isSupportedSize (newSize) ? newSize : 1;
    powerOfTwo = largestPowerOfTwoFactor (size);
    radix = size / powerOfTwo;

    passes.clear();
    twiddleRe.clear();
    twiddleIm.clear();
    int length = powerOfTwo;
    int stride = 1;
    while (length >= 4)
    {
        passes.push_back ({ length, stride, static_cast<int> (twiddleRe.size()) });
        const auto quarter = length / 4;
        for (int k = 1; k <= 3; ++k)
            for (int p = 0; p < quarter; ++p)
            {
                const auto angle = -2.0 * juce::MathConstants<double>::pi * k * p / length;
                twiddleRe.push_back (static_cast<float> (std::cos (angle)));
                twiddleIm.push_back (static_cast<float> (std::sin (angle)));
            }
        length /= 4;
        stride *= 4;
    }
    finalRadix2 = length == 2;

    joinRe.assign (static_cast<size_t> ((radix - 1) * powerOfTwo), 0.0f);
    joinIm.assign (joinRe.size(), 0.0f);
    for (int r = 1; r < radix; ++r)
        for (int j = 0; j < powerOfTwo; ++j)
        {
            const auto angle = -2.0 * juce::MathConstants<double>::pi * r * j / size;
            const auto index = static_cast<size_t> ((r - 1) * powerOfTwo + j);
            joinRe[index] = static_cast<float> (std::cos (angle));
            joinIm[index] = static_cast<float> (std::sin (angle));
        }

    workRe.assign (static_cast<size_t> (size), 0.0f);
    workIm.assign (workRe.size(), 0.0f);
    splitRe.assign (radix > 1 ? workRe.size() : 0, 0.0f);
    splitIm.assign (splitRe.size(), 0.0f);
}

void ComplexFft::forward (float* re, float* im) noexcept { transform<false> (re, im); }
void ComplexFft::inverse (float* re, float* im) noexcept { transform<true> (re, im); }

template <bool isInverse>
void ComplexFft::transform (float* re, float* im) noexcept
{
    if (radix == 1)
    {
        transformPowerOfTwo<isInverse> (re, im);
        return;
    }

    // Sequence r holds x[jR + r], laid out contiguously.
    for (int r = 0; r < radix; ++r)
    {
        auto* destRe = splitRe.data() + r * powerOfTwo;
        auto* destIm = splitIm.data() + r * powerOfTwo;
        for (int j = 0; j < powerOfTwo; ++j)
        {
            destRe[j] = re[j * radix + r];
            destIm[j] = im[j * radix + r];
        }
        transformPowerOfTwo<isInverse> (destRe, destIm);
    }
    joinSequences<isInverse> (re, im);
}

template <bool isInverse>
void ComplexFft::transformPowerOfTwo (float* re, float* im) noexcept
{
    // Stockham autosort: each pass reads one buffer and writes the other, so no bit reversal.
    float* xRe = re;
    float* xIm = im;
    float* yRe = workRe.data();
    float* yIm = workIm.data();

    for (const auto& pass : passes)
    {
        const auto s = pass.stride;
        const auto quarter = pass.length / 4;
        const auto* w1Re = twiddleRe.data() + pass.twiddleOffset;
        const auto* w1Im = twiddleIm.data() + pass.twiddleOffset;
        const auto* w2Re = w1Re + quarter;
        const auto* w2Im = w1Im + quarter;
        const auto* w3Re = w2Re + quarter;
        const auto* w3Im = w2Im + quarter;

        for (int p = 0; p < quarter; ++p)
        {
            const auto c1 = w1Re[p], s1 = isInverse ? -w1Im[p] : w1Im[p];
            const auto c2 = w2Re[p], s2 = isInverse ? -w2Im[p] : w2Im[p];
            const auto c3 = w3Re[p], s3 = isInverse ? -w3Im[p] : w3Im[p];

            const auto* aRe = xRe + s * p;
            const auto* aIm = xIm + s * p;
            const auto* bRe = aRe + s * quarter;
            const auto* bIm = aIm + s * quarter;
            const auto* cRe = bRe + s * quarter;
            const auto* cIm = bIm + s * quarter;
            const auto* dRe = cRe + s * quarter;
            const auto* dIm = cIm + s * quarter;
            auto* out0Re = yRe + s * 4 * p;
            auto* out0Im = yIm + s * 4 * p;
            auto* out1Re = out0Re + s;
            auto* out1Im = out0Im + s;
            auto* out2Re = out1Re + s;
            auto* out2Im = out1Im + s;
            auto* out3Re = out2Re + s;
            auto* out3Im = out2Im + s;

            for (int q = 0; q < s; ++q)
            {
                const auto apcRe = aRe[q] + cRe[q], apcIm = aIm[q] + cIm[q];
                const auto amcRe = aRe[q] - cRe[q], amcIm = aIm[q] - cIm[q];
                const auto bpdRe = bRe[q] + dRe[q], bpdIm = bIm[q] + dIm[q];
                // i·(b − d) forward, −i·(b − d) inverse.
                const auto bmdRe = bRe[q] - dRe[q], bmdIm = bIm[q] - dIm[q];
                const auto jRe = isInverse ? bmdIm : -bmdIm;
                const auto jIm = isInverse ? -bmdRe : bmdRe;

                out0Re[q] = apcRe + bpdRe;
                out0Im[q] = apcIm + bpdIm;

                const auto t1Re = amcRe - jRe, t1Im = amcIm - jIm;
                out1Re[q] = t1Re * c1 - t1Im * s1;
                out1Im[q] = t1Re * s1 + t1Im * c1;

                const auto t2Re = apcRe - bpdRe, t2Im = apcIm - bpdIm;
                out2Re[q] = t2Re * c2 - t2Im * s2;
                out2Im[q] = t2Re * s2 + t2Im * c2;

                const auto t3Re = amcRe + jRe, t3Im = amcIm + jIm;
                out3Re[q] = t3Re * c3 - t3Im * s3;
                out3Im[q] = t3Re * s3 + t3Im * c3;
            }
        }
        std::swap (xRe, yRe);
        std::swap (xIm, yIm);
    }

    if (finalRadix2)
    {
        const auto s = powerOfTwo / 2;
        for (int q = 0; q < s; ++q)
        {
            const auto aRe = xRe[q], aIm = xIm[q];
            const auto bRe = xRe[q + s], bIm = xIm[q + s];
            xRe[q] = aRe + bRe;
            xIm[q] = aIm + bIm;
            xRe[q + s] = aRe - bRe;
            xIm[q + s] = aIm - bIm;
        }
    }

    if (xRe != re)
    {
        std::copy (xRe, xRe + powerOfTwo, re);
        std::copy (xIm, xIm + powerOfTwo, im);
    }
}

template <bool isInverse>
void ComplexFft::joinSequences (float* re, float* im) noexcept
{
    const auto count = powerOfTwo;
    for (int r = 1; r < radix; ++r)
    {
        auto* seqRe = splitRe.data() + r * count;
        auto* seqIm = splitIm.data() + r * count;
        const auto* wRe = joinRe.data() + (r - 1) * count;
        const auto* wIm = joinIm.data() + (r - 1) * count;
        for (int j = 0; j < count; ++j)
        {
            const auto c = wRe[j];
            const auto s = isInverse ? -wIm[j] : wIm[j];
            const auto xr = seqRe[j], xi = seqIm[j];
            seqRe[j] = xr * c - xi * s;
            seqIm[j] = xr * s + xi * c;
        }
    }

    // Multiplying by −i (forward) or +i (inverse): (x, y) → (sign·y, −sign·x).
    constexpr float sign = isInverse ? -1.0f : 1.0f;
    const auto* s0Re = splitRe.data();
    const auto* s0Im = splitIm.data();
    const auto* s1Re = s0Re + count;
    const auto* s1Im = s0Im + count;
    const auto* s2Re = s1Re + count;
    const auto* s2Im = s1Im + count;

    if (radix == 3)
    {
        for (int j = 0; j < count; ++j)
        {
            const auto sumRe = s1Re[j] + s2Re[j], sumIm = s1Im[j] + s2Im[j];
            const auto midRe = s0Re[j] - 0.5f * sumRe, midIm = s0Im[j] - 0.5f * sumIm;
            const auto difRe = sin60 * (s1Re[j] - s2Re[j]), difIm = sin60 * (s1Im[j] - s2Im[j]);
            re[j] = s0Re[j] + sumRe;
            im[j] = s0Im[j] + sumIm;
            re[j + count] = midRe + sign * difIm;
            im[j + count] = midIm - sign * difRe;
            re[j + 2 * count] = midRe - sign * difIm;
            im[j + 2 * count] = midIm + sign * difRe;
        }
        return;
    }

    const auto* s3Re = s2Re + count;
    const auto* s3Im = s2Im + count;
    const auto* s4Re = s3Re + count;
    const auto* s4Im = s3Im + count;
    for (int j = 0; j < count; ++j)
    {
        const auto aRe = s0Re[j], aIm = s0Im[j];
        const auto bePlusRe = s1Re[j] + s4Re[j], bePlusIm = s1Im[j] + s4Im[j];
        const auto beMinusRe = s1Re[j] - s4Re[j], beMinusIm = s1Im[j] - s4Im[j];
        const auto cdPlusRe = s2Re[j] + s3Re[j], cdPlusIm = s2Im[j] + s3Im[j];
        const auto cdMinusRe = s2Re[j] - s3Re[j], cdMinusIm = s2Im[j] - s3Im[j];

        const auto near1Re = aRe + cos72 * bePlusRe + cos144 * cdPlusRe;
        const auto near1Im = aIm + cos72 * bePlusIm + cos144 * cdPlusIm;
        const auto rot1Re = sin72 * beMinusRe + sin144 * cdMinusRe;
        const auto rot1Im = sin72 * beMinusIm + sin144 * cdMinusIm;
        const auto near2Re = aRe + cos144 * bePlusRe + cos72 * cdPlusRe;
        const auto near2Im = aIm + cos144 * bePlusIm + cos72 * cdPlusIm;
        const auto rot2Re = sin144 * beMinusRe - sin72 * cdMinusRe;
        const auto rot2Im = sin144 * beMinusIm - sin72 * cdMinusIm;

        re[j] = aRe + bePlusRe + cdPlusRe;
        im[j] = aIm + bePlusIm + cdPlusIm;
        re[j + count] = near1Re + sign * rot1Im;
        im[j + count] = near1Im - sign * rot1Re;
        re[j + 4 * count] = near1Re - sign * rot1Im;
        im[j + 4 * count] = near1Im + sign * rot1Re;
        re[j + 2 * count] = near2Re + sign * rot2Im;
        im[j + 2 * count] = near2Im - sign * rot2Re;
        re[j + 3 * count] = near2Re - sign * rot2Im;
        im[j + 3 * count] = near2Im + sign * rot2Re;
    }
}
} // namespace tulo
