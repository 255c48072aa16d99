/*
 * Checks the arithmetic that maps a visible sample range to pixels and turns pointer positions
 * into regions and selections. The view tests change one range step by step, so each expectation
 * builds on the one before. The geometry tests pass a view and plain ranges to free functions and
 * compare the returned range or hit. Throughout, results stay inside the sample, and ranges made
 * from a non-empty sample keep at least one sample.
 */
#include "ui/waveform/WaveformViewRange.h"
#include "ui/waveform/WaveformEditGeometry.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::waveformEdit;

// The length is set before the range, because the range is placed within that length.
WaveformViewRange viewOf (juce::int64 total, juce::int64 start, juce::int64 end)
{
    WaveformViewRange view;
    view.resetToLength (total);
    view.setViewRange (start, end);
    return view;
}

void expectView (const WaveformViewRange& view, juce::int64 start, juce::int64 end)
{
    EXPECT_EQ (view.viewStart, start);
    EXPECT_EQ (view.viewEnd, end);
}

TEST (WaveformViewRange, ZoomKeepsTheCentreAndTheMinimumSpan)
{
    // Ten samples are fewer than the minimum span of 16, so the view stays on the whole sample.
    WaveformViewRange small;
    small.resetToLength (10);
    small.zoomBy (0.8);
    expectView (small, 0, 10);

    WaveformViewRange view;
    view.resetToLength (100000);
    // The span shrinks from 100000 to 80000 around 50000, giving 10000 to 90000; the next step
    // gives 64000 around the same centre.
    view.zoomBy (0.8);
    expectView (view, 10000, 90000);
    view.zoomBy (0.8);
    expectView (view, 18000, 82000);

    // The anchor is pixel 0, so the start stays at 18000 while the span halves from 64000 to
    // 32000.
    view.zoomAround (0.0, 100, 0.5);
    expectView (view, 18000, 50000);
    for (int i = 0; i < 100; ++i)
        view.zoomBy (0.5);
    EXPECT_EQ (view.span(), 16);
    view.zoomBy (0.0);
    EXPECT_EQ (view.span(), 16) << "a factor that is not positive does nothing";

    WaveformViewRange none;
    // A negative length is treated as an empty sample.
    none.resetToLength (-4);
    expectView (none, 0, 0);
    EXPECT_EQ (none.totalSamples, 0);
}

TEST (WaveformViewRange, CentreScrollAndEnsureVisibleStayInsideTheSample)
{
    auto view = viewOf (100000, 0, 1000);
    view.centreOn (0);
    expectView (view, 0, 1000);
    view.scrollBySamples (-5);
    expectView (view, 0, 1000);
    // Half the width of a 1000-sample view is 500 samples.
    view.scrollByPixels (50.0, 100);
    expectView (view, 500, 1500);
    // Scrolling too far stops at the end with the span of 1000 intact, rather than shortening the
    // view.
    view.scrollBySamples (1000000);
    expectView (view, 99000, 100000);

    struct Case
    {
        juce::int64 viewStart, viewEnd, a, b, expectedStart, expectedEnd;
    };
    // A range that fits is scrolled in with a margin of 5% of the span: 540 + 5 = 545. One that
    // doesn't fit widens the view to 1.25 times its length, so 200 samples get 250 around 600. For
    // 0..8000 the 10000-sample view would start at -1000, so it shifts to 0. A range already
    // visible changes nothing.
    for (const auto& c : std::vector<Case> { { 0, 100, 500, 540, 445, 545 },
                                             { 0, 100, 500, 700, 475, 725 },
                                             { 0, 1000, 0, 8000, 0, 10000 },
                                             { 0, 1000, 10, 20, 0, 1000 } })
    {
        auto v = viewOf (100000, c.viewStart, c.viewEnd);
        v.ensureVisible (c.a, c.b);
        EXPECT_EQ (v.viewStart, c.expectedStart) << c.a << ".." << c.b;
        EXPECT_EQ (v.viewEnd, c.expectedEnd) << c.a << ".." << c.b;
    }
}

TEST (WaveformViewRange, PixelsAndSamplesMapBothWays)
{
    const auto view = viewOf (100000, 1000, 2000);
    // 1000 + 50/100 of the 1000-sample span is 1500. With no width there is nothing to divide by,
    // and the view start or pixel 0 comes back.
    EXPECT_EQ (view.sampleAtX (50.0, 100), 1500);
    EXPECT_EQ (view.sampleAtX (150.0, 100), 2500) << "not clamped";
    EXPECT_EQ (view.sampleAtX (50.0, 0), 1000);
    EXPECT_DOUBLE_EQ (view.xOfSample (1250, 100), 25.0);
    EXPECT_DOUBLE_EQ (view.xOfSample (1250, 0), 0.0);
}

TEST (WaveformRegionGeometry, EdgesWithinTwelvePixelsAreHitEarlierOnesFirst)
{
    const auto view = viewOf (100000, 0, 1000);
    const int width = 1000; // one sample per pixel

    EXPECT_EQ (hitTestRegions (205.0, view, width, { { 200, 400 }, { 210, 600 } }), (RegionHit { 0, RegionHit::startEdge })) << "both 5 px away: the earlier wins";
    EXPECT_EQ (hitTestRegions (112.0, view, width, { { 100, 400 } }), (RegionHit { 0, RegionHit::startEdge }));
    EXPECT_EQ (hitTestRegions (112.5, view, width, { { 100, 400 } }), (RegionHit { 0, RegionHit::inside })) << "12.5 px is no edge";
    EXPECT_EQ (hitTestRegions (395.0, view, width, { { 100, 400 } }), (RegionHit { 0, RegionHit::endEdge }));
    // Pixel 300 is 100 px from the nearest edge, so only the insides compete, and there the later
    // region wins, the reverse of the rule for tied edges.
    EXPECT_EQ (hitTestRegions (300.0, view, width, { { 100, 500 }, { 200, 400 } }), (RegionHit { 1, RegionHit::inside })) << "the later overlapping region";
    EXPECT_EQ (hitTestRegions (700.0, view, width, { { 100, 500 } }), RegionHit {});
    EXPECT_EQ (hitTestRegions (999.0, view, width, { { 1000, 1500 } }), RegionHit {}) << "an edge outside the view is not hit";
    EXPECT_EQ (hitTestRegions (5.0, view, 0, { { 0, 10 } }), RegionHit {});
}

TEST (WaveformRegionGeometry, RegionsStayAtLeastOneSampleLongInsideTheSample)
{
    // The largest end is length - 1, here 99, so a point pair at 99 grows to the left instead.
    // Points may come in either order and are clamped: 70 and -5 give 0..70.
    EXPECT_EQ (regionFromPoints (40, 40, 100), (SampleRange { 40, 41 }));
    EXPECT_EQ (regionFromPoints (99, 99, 100), (SampleRange { 98, 99 }));
    EXPECT_EQ (regionFromPoints (70, -5, 100), (SampleRange { 0, 70 }));
    EXPECT_EQ (regionFromPoints (3, 4, 0), (SampleRange {}));

    // A move keeps the length of 20 and clamps the position, so the last possible place is 79..99.
    EXPECT_EQ (moveRegion (10, 30, 1000, 100), (SampleRange { 79, 99 }));
    EXPECT_EQ (moveRegion (10, 30, -50, 100), (SampleRange { 0, 20 }));

    // Edge 1 moves the start and edge 2 the end; each stops one sample short of the other. With 3
    // the region comes back unchanged.
    EXPECT_EQ (dragRegionEdge (1, 80, { 10, 30 }, 100), (SampleRange { 29, 30 }));
    EXPECT_EQ (dragRegionEdge (2, 0, { 10, 30 }, 100), (SampleRange { 10, 11 }));
    EXPECT_EQ (dragRegionEdge (2, 500, { 10, 30 }, 100), (SampleRange { 10, 99 }));
    EXPECT_EQ (dragRegionEdge (3, 50, { 10, 30 }, 100), (SampleRange { 10, 30 }));
}

TEST (WaveformSelectionGeometry, HandlesAndDragKinds)
{
    const auto view = viewOf (100000, 0, 1000);
    EXPECT_EQ (hitTestSelectionHandles (100.0, view, 1000, 100, 100), startHandle) << "the start wins at equal distance";
    // Both handles are within reach, 8 px and 2 px away, and the nearer one wins.
    EXPECT_EQ (hitTestSelectionHandles (108.0, view, 1000, 100, 110), endHandle);
    EXPECT_EQ (hitTestSelectionHandles (500.0, view, 1000, 100, 110), noHandle);
    EXPECT_EQ (hitTestSelectionHandles (995.0, view, 1000, 2000, 1000), noHandle) << "handles outside the view";
    EXPECT_EQ (hitTestSelectionHandles (5.0, view, 0, 5, 6), noHandle);

    struct Case
    {
        int kind;
        juce::int64 position, anchor, start, end, length;
        SampleRange expected;
    };
    // A dragged edge stops one sample from the other, a new selection spans anchor and position in
    // either order, and a move keeps its length of 200. An unknown kind returns the given start
    // and end, and a length of zero gives an empty range.
    for (const auto& c : std::vector<Case> {
             { dragStart, 900, 0, 100, 500, 1000, { 499, 500 } },
             { dragStart, -20, 0, 100, 500, 1000, { 0, 500 } },
             { dragEnd, 50, 0, 100, 500, 1000, { 100, 101 } },
             { dragEnd, 5000, 0, 100, 500, 1000, { 100, 999 } },
             { dragNewSelection, 200, 700, 0, 0, 1000, { 200, 700 } },
             { dragNewSelection, 999, 999, 0, 0, 1000, { 998, 999 } },
             { dragMoveSelection, 2000, 0, 100, 300, 1000, { 799, 999 } },
             { dragMoveSelection, 0, 500, 100, 300, 1000, { 0, 200 } },
             { 9, 1, 2, 3, 4, 1000, { 3, 4 } },
             { dragStart, 1, 2, 3, 4, 0, { 0, 0 } },
         })
        EXPECT_EQ (resolveHandleDrag (c.kind, c.position, c.anchor, c.start, c.end, c.length), c.expected) << "kind " << c.kind << " to " << c.position;
}

TEST (WaveformSelectionGeometry, SnapSearchesFivePointEightMillisecondsOr256Samples)
{
    // 44100 * 0.0058 is 255.78, rounded to 256, and 48000 gives 278. A rate of zero falls back to
    // 256, and a tiny rate still searches one sample.
    EXPECT_EQ (zeroCrossingRadius (44100.0), 256);
    EXPECT_EQ (zeroCrossingRadius (0.0), 256);
    EXPECT_EQ (zeroCrossingRadius (48000.0), 278);
    EXPECT_EQ (zeroCrossingRadius (10.0), 1);

    // Positive up to the crossing, negative from it on.
    const auto withCrossingAt = [] (int crossing)
    {
        juce::AudioBuffer<float> buffer (1, 4000);
        for (int i = 0; i < 4000; ++i)
            buffer.setSample (0, i, i < crossing ? 0.5f : -0.5f);
        return buffer;
    };
    for (const auto rate : { 44100.0, 0.0 })
    {
        // The crossing lies exactly on the radius, so it is still found; one sample further, the
        // start stays where it was. Rate 0 must behave the same through its fallback radius.
        const auto near = withCrossingAt (1000 + 256);
        EXPECT_EQ (snapSelectionToZeroCrossings (near, rate, dragStart, { 1000, 3000 }, 4000), (SampleRange { 1256, 3000 })) << rate;
        const auto far = withCrossingAt (1000 + 257);
        EXPECT_EQ (snapSelectionToZeroCrossings (far, rate, dragStart, { 1000, 3000 }, 4000), (SampleRange { 1000, 3000 })) << rate;
    }

    const auto buffer = withCrossingAt (2000);
    // The start snaps to 2000, beyond the end at 1950, and is pulled back to 1949. The end doesn't
    // snap, since only the start is being dragged.
    EXPECT_EQ (snapSelectionToZeroCrossings (buffer, 44100.0, dragStart, { 1900, 1950 }, 4000), (SampleRange { 1949, 1950 })) << "a start snapped past the end";
    // Both edges reach the same crossing at 2000, so the end is pushed on by one sample.
    EXPECT_EQ (snapSelectionToZeroCrossings (buffer, 44100.0, dragNewSelection, { 1900, 1950 }, 4000), (SampleRange { 2000, 2001 }));
    // Only the start looks for a crossing; the end follows 50 samples behind it.
    EXPECT_EQ (snapRegionToZeroCrossings (buffer, 44100.0, RegionHit::inside, { 1900, 1950 }, 4000), (SampleRange { 2000, 2050 })) << "a moved region keeps its length";
    EXPECT_EQ (snapRegionToZeroCrossings (buffer, 44100.0, 0, { 1800, 1900 }, 4000), (SampleRange { 2000, 2001 }));
    // Without audio there is no crossing to find, so the range is returned as given.
    EXPECT_EQ (snapRegionToZeroCrossings (juce::AudioBuffer<float>(), 44100.0, 0, { 5, 9 }, 4000), (SampleRange { 5, 9 }));
}
} // namespace
