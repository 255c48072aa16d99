#include "engine/mix/CascadeLanes.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__GNUC__) && ! defined(__clang__)
// The vectors never cross a call between the versions of a cloned loop.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tulo::iir
{
namespace
{
    // As the stereo cascade's: a section's output that small is taken as silence.
    constexpr double settleLevel = 1.0e-20;
    constexpr int quadWidth = 4;
    constexpr int mostQuads = 2;
    // The samples of a pass are turned into rows of lanes this many at a time.
    constexpr int rowsAtOnce = 32;

    typedef double Quad __attribute__ ((vector_size (32)));
    typedef std::int64_t QuadBits __attribute__ ((vector_size (32)));
    typedef float FloatQuad __attribute__ ((vector_size (16)));
    typedef std::int32_t FloatQuadBits __attribute__ ((vector_size (16)));

#if defined(__clang__)
#define TULO_SHUFFLE_QUAD(a, b, ...) __builtin_shufflevector (a, b, __VA_ARGS__)
#else
#define TULO_SHUFFLE_QUAD(a, b, ...) __builtin_shuffle (a, b, FloatQuadBits { __VA_ARGS__ })
#endif

    /** Four rows of four lanes become four lanes of four rows, and back. */
    TULO_VECTOR_INLINE void transpose (FloatQuad& a, FloatQuad& b, FloatQuad& c, FloatQuad& d) noexcept
    {
        const auto ab0 = TULO_SHUFFLE_QUAD (a, b, 0, 4, 1, 5);
        const auto ab1 = TULO_SHUFFLE_QUAD (a, b, 2, 6, 3, 7);
        const auto cd0 = TULO_SHUFFLE_QUAD (c, d, 0, 4, 1, 5);
        const auto cd1 = TULO_SHUFFLE_QUAD (c, d, 2, 6, 3, 7);
        a = TULO_SHUFFLE_QUAD (ab0, cd0, 0, 1, 4, 5);
        b = TULO_SHUFFLE_QUAD (ab0, cd0, 2, 3, 6, 7);
        c = TULO_SHUFFLE_QUAD (ab1, cd1, 0, 1, 4, 5);
        d = TULO_SHUFFLE_QUAD (ab1, cd1, 2, 3, 6, 7);
    }

    TULO_VECTOR_INLINE FloatQuad loadFloats (const float* source) noexcept
    {
        FloatQuad v;
        std::memcpy (&v, source, sizeof v);
        return v;
    }

    TULO_VECTOR_INLINE void storeFloats (float* destination, FloatQuad v) noexcept
    {
        std::memcpy (destination, &v, sizeof v);
    }

    /** Whether every section of every lane takes as its past inputs the past outputs of the
        section before it, as a cascade run from rest keeps them (a band left out for a while
        and put back breaks it until the histories are cleared). */
    bool chainedHistories (int count, const CascadeLane* lanes, int numLanes) noexcept
    {
        const auto same = [] (double a, double b) noexcept
        { return std::memcmp (&a, &b, sizeof a) == 0; };
        for (int k = 0; k < numLanes; ++k)
            for (int b = 1; b < count; ++b)
            {
                const auto& h = lanes[k].histories[lanes[k].order[b]];
                const auto& before = lanes[k].histories[lanes[k].order[b - 1]];
                if (! same (h.x1, before.y1) || ! same (h.x2, before.y2))
                    return false;
            }
        return true;
    }

    /** `quads` registers of four lanes; the lanes past `numLanes` run on silence through unity
        sections and are dropped. With `chained` histories a section reads its past inputs from
        the section before it, which keeps the histories of two registers in the processor's
        registers; the arithmetic is the same. */
    template <int count, int quads, bool chained>
    TULO_TARGET_CLONES void runQuads (const CascadeLane* lanes, int numLanes, int n) noexcept
    {
        constexpr int width = quadWidth * quads;
        const QuadBits magnitudeBits = QuadBits {} + 0x7fffffffffffffffL;
        Quad b0[quads][count], b1[quads][count], b2[quads][count], a1[quads][count], a2[quads][count];
        Quad x1[quads][count], x2[quads][count], y1[quads][count], y2[quads][count];
        float* samples[width] {};
        for (int q = 0; q < quads; ++q)
            for (int b = 0; b < count; ++b)
            {
                b0[q][b] = Quad {} + 1.0;
                b1[q][b] = b2[q][b] = a1[q][b] = a2[q][b] = x1[q][b] = x2[q][b] = y1[q][b] = y2[q][b] = Quad {};
                for (int j = 0; j < quadWidth; ++j)
                {
                    const auto k = quadWidth * q + j;
                    if (k >= numLanes)
                        continue;
                    const auto& lane = lanes[k];
                    samples[k] = lane.samples;
                    const auto& c = lane.coefficients[lane.order[b]];
                    const auto& h = lane.histories[lane.order[b]];
                    b0[q][b][j] = c.b0;
                    b1[q][b][j] = c.b1;
                    b2[q][b][j] = c.b2;
                    a1[q][b][j] = c.a1;
                    a2[q][b][j] = c.a2;
                    x1[q][b][j] = h.x1;
                    x2[q][b][j] = h.x2;
                    y1[q][b][j] = h.y1;
                    y2[q][b][j] = h.y2;
                }
            }

        alignas (32) Quad rows[rowsAtOnce][quads];
        for (int start = 0; start < n; start += rowsAtOnce)
        {
            const auto m = std::min (rowsAtOnce, n - start);

            // Each lane's samples into a column of rows.
            for (int q = 0; q < quads; ++q)
            {
                float* const* s = samples + quadWidth * q;
                int i = 0;
                for (; i + quadWidth <= m; i += quadWidth)
                {
                    auto a = s[0] != nullptr ? loadFloats (s[0] + start + i) : FloatQuad {};
                    auto b = s[1] != nullptr ? loadFloats (s[1] + start + i) : FloatQuad {};
                    auto c = s[2] != nullptr ? loadFloats (s[2] + start + i) : FloatQuad {};
                    auto d = s[3] != nullptr ? loadFloats (s[3] + start + i) : FloatQuad {};
                    transpose (a, b, c, d);
                    rows[i][q] = __builtin_convertvector(a, Quad);
                    rows[i + 1][q] = __builtin_convertvector(b, Quad);
                    rows[i + 2][q] = __builtin_convertvector(c, Quad);
                    rows[i + 3][q] = __builtin_convertvector(d, Quad);
                }
                for (; i < m; ++i)
                    for (int j = 0; j < quadWidth; ++j)
                        rows[i][q][j] = s[j] != nullptr ? s[j][start + i] : 0.0f;
            }

            // The recursion, term for term as the stereo cascade's. Settling by a mask on every
            // sample: with four lanes a register, a select costs fewer operations than the test
            // that would branch past it.
            const auto settle = [magnitudeBits] (Quad y) noexcept
            {
                const auto keep = (Quad) ((QuadBits) y & magnitudeBits) > settleLevel;
                return (Quad) ((QuadBits) y & keep);
            };
            // One row: `xNew`, `yNew` hold the latest past values and `xOld`, `yOld` the ones
            // before, which the row overwrites with its own. Two rows in turn swap the roles, so
            // the histories stay in their registers instead of moving down a place every sample.
            const auto row = [&] (int i, auto& xNew, auto& xOld, auto& yNew, auto& yOld) noexcept
            {
                for (int q = 0; q < quads; ++q)
                {
                    const auto input = rows[i][q];
                    auto x = input;
                    if constexpr (chained)
                    {
                        Quad y[count];
                        for (int b = 0; b < count; ++b)
                        {
                            const auto past1 = b == 0 ? xNew[q][0] : yNew[q][b - 1];
                            const auto past2 = b == 0 ? xOld[q][0] : yOld[q][b - 1];
                            y[b] = settle (b1[q][b] * past1 + b2[q][b] * past2 + b0[q][b] * x - a2[q][b] * yOld[q][b] - a1[q][b] * yNew[q][b]);
                            x = y[b];
                        }
                        xOld[q][0] = input;
                        for (int b = 0; b < count; ++b)
                            yOld[q][b] = y[b];
                    }
                    else
                    {
                        for (int b = 0; b < count; ++b)
                        {
                            const auto y = settle (b1[q][b] * xNew[q][b] + b2[q][b] * xOld[q][b] + b0[q][b] * x - a2[q][b] * yOld[q][b] - a1[q][b] * yNew[q][b]);
                            xOld[q][b] = x;
                            yOld[q][b] = y;
                            x = y;
                        }
                    }
                    rows[i][q] = x;
                }
            };
            int r = 0;
            for (; r + 2 <= m; r += 2)
            {
                row (r, x1, x2, y1, y2);
                row (r + 1, x2, x1, y2, y1);
            }
            if (r < m)
            {
                // An odd row last (only the last pass has one): its values are the latest, so
                // they take their places as such.
                row (r, x1, x2, y1, y2);
                std::swap (x1, x2);
                std::swap (y1, y2);
            }

            // Back into the lanes, each sample rounded to float once.
            for (int q = 0; q < quads; ++q)
            {
                float* const* s = samples + quadWidth * q;
                int i = 0;
                for (; i + quadWidth <= m; i += quadWidth)
                {
                    auto a = __builtin_convertvector(rows[i][q], FloatQuad);
                    auto b = __builtin_convertvector(rows[i + 1][q], FloatQuad);
                    auto c = __builtin_convertvector(rows[i + 2][q], FloatQuad);
                    auto d = __builtin_convertvector(rows[i + 3][q], FloatQuad);
                    transpose (a, b, c, d);
                    if (s[0] != nullptr)
                        storeFloats (s[0] + start + i, a);
                    if (s[1] != nullptr)
                        storeFloats (s[1] + start + i, b);
                    if (s[2] != nullptr)
                        storeFloats (s[2] + start + i, c);
                    if (s[3] != nullptr)
                        storeFloats (s[3] + start + i, d);
                }
                for (; i < m; ++i)
                {
                    const auto out = __builtin_convertvector(rows[i][q], FloatQuad);
                    for (int j = 0; j < quadWidth; ++j)
                        if (s[j] != nullptr)
                            s[j][start + i] = out[j];
                }
            }
        }

        for (int q = 0; q < quads; ++q)
            for (int j = 0; j < quadWidth; ++j)
            {
                const auto k = quadWidth * q + j;
                if (k >= numLanes)
                    continue;
                const auto& lane = lanes[k];
                for (int b = 0; b < count; ++b)
                {
                    const auto past1 = chained && b > 0 ? y1[q][b - 1][j] : x1[q][b][j];
                    const auto past2 = chained && b > 0 ? y2[q][b - 1][j] : x2[q][b][j];
                    lane.histories[lane.order[b]] = { past1, past2, y1[q][b][j], y2[q][b][j] };
                }
            }
    }

    template <int count>
    void runCount (const CascadeLane* lanes, int numLanes, int n) noexcept
    {
        // Each register's sections wait on their own recursions (a multiply, a subtraction and
        // the settling's mask a sample), so two registers run side by side where their
        // histories fit the processor's registers; otherwise one at a time, since spilled
        // histories would lengthen every recursion.
        constexpr int most = quadWidth * mostQuads;
        const auto chained = chainedHistories (count, lanes, numLanes);
        for (int first = 0; first < numLanes; first += most)
        {
            const auto here = std::min (most, numLanes - first);
            if (here <= quadWidth)
                chained ? runQuads<count, 1, true> (lanes + first, here, n) : runQuads<count, 1, false> (lanes + first, here, n);
            else if (chained && count <= 3)
                runQuads<count, 2, true> (lanes + first, here, n);
            else
            {
                // Four lanes at a time.
                for (int part = first; part < first + here; part += quadWidth)
                {
                    const auto lanesHere = std::min (quadWidth, first + here - part);
                    chained ? runQuads<count, 1, true> (lanes + part, lanesHere, n) : runQuads<count, 1, false> (lanes + part, lanesHere, n);
                }
            }
        }
    }
#undef TULO_SHUFFLE_QUAD
} // namespace

void runCascadeLanes (int count, const CascadeLane* lanes, int numLanes, int n) noexcept
{
    if (numLanes <= 0 || n <= 0)
        return;

    switch (count)
    {
        case 1: return runCount<1> (lanes, numLanes, n);
        case 2: return runCount<2> (lanes, numLanes, n);
        case 3: return runCount<3> (lanes, numLanes, n);
        case 4: return runCount<4> (lanes, numLanes, n);
        case 5: return runCount<5> (lanes, numLanes, n);
        case 6: return runCount<6> (lanes, numLanes, n);
        case 7: return runCount<7> (lanes, numLanes, n);
        case 8: return runCount<8> (lanes, numLanes, n);
        default: return;
    }
}

void runCascadeLanesByCount (const CascadeLane* lanes, const int* counts, int numLanes, int n) noexcept
{
    numLanes = std::min (numLanes, mostLanesByCount);
    // The lanes filed by their counts in one pass, each count's in the order they came.
    constexpr int mostCount = 8;
    int filed[mostCount + 1] {};
    for (int k = 0; k < numLanes; ++k)
        if (counts[k] >= 1 && counts[k] <= mostCount)
            ++filed[counts[k]];
    int begins[mostCount + 1] {};
    for (int count = 2; count <= mostCount; ++count)
        begins[count] = begins[count - 1] + filed[count - 1];
    CascadeLane sameCount[mostLanesByCount];
    int next[mostCount + 1];
    std::copy (std::begin (begins), std::end (begins), std::begin (next));
    for (int k = 0; k < numLanes; ++k)
        if (counts[k] >= 1 && counts[k] <= mostCount)
            sameCount[next[counts[k]]++] = lanes[k];
    for (int count = 1; count <= mostCount; ++count)
        runCascadeLanes (count, sameCount + begins[count], filed[count], n);
}
} // namespace tulo::iir
