/*
 * Draws the part of a pad's sample that a hit plays, from cached peak thumbnails. During a paint,
 * beginPaint opens a new generation, padSampleInfoFor reads a pad's settings once in it and looks
 * for a matching thumbnail, and a missing one is queued by key. buildPendingThumbnails later works
 * through that queue, so a hit has no waveform until a paint after the build. windowFor is the
 * pure arithmetic between them: it maps the visible columns of a hit's rectangle to sample frames.
 */
#include "DrumGridHitWaveforms.h"

#include "engine/cache/SampleCache.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Thumbnails are shared by every pad on the same sample, whatever each pad's audio
    // mode: the sum of both sides stands for the sample.
    constexpr int thumbnailChannelMode = 1;

    // Multiplies in double, as a float cannot hold every frame number of a long sample. For 1000
    // frames, 0.2504 gives frame 250.
    int framesAt (int frames, float fraction)
    {
        return juce::jlimit (0, frames, static_cast<int> (std::lround (static_cast<double> (frames) * fraction)));
    }
} // namespace

void DrumGridHitWaveforms::setSources (IPadManager* pads, SampleCache* cache) noexcept
{
    padManager = pads;
    sampleCache = cache;
}

void DrumGridHitWaveforms::beginPaint() noexcept
{
    // The count wraps to 1 and skips 0, because 0 marks a summary that was never read.
    padSampleInfoGeneration = padSampleInfoGeneration >= std::numeric_limits<int>::max() || padSampleInfoGeneration < 0
                                  ? 1
                                  : padSampleInfoGeneration + 1;
}

DrumGridHitWaveforms::PadSampleInfo& DrumGridHitWaveforms::padSampleInfoFor (int pad)
{
    auto& info = padSampleInfo[static_cast<std::size_t> (juce::jlimit (0, 31, pad))];
    if (info.generation == padSampleInfoGeneration && info.generation != 0)
        return info;
    // Clearing the slot drops the peaks pointer of an earlier paint, whose thumbnail may have been
    // evicted or rebuilt since.
    info = {};
    // Stamped before the checks below, so a pad that fails one of them is not looked up again for
    // its other hits in this paint.
    info.generation = padSampleInfoGeneration;
    if (padManager == nullptr)
        return info;
    const auto* parameters = padManager->getPadParametersByIndex (pad);
    if (parameters == nullptr)
        return info;
    const auto& live = parameters->getLiveSnapshot();
    info.pitch = live.pitch.get();
    info.start = live.startPoint.get();
    info.end = live.endPoint.get();
    if (sampleCache == nullptr)
        return info;
    info.sampleKey = parameters->getSampleId();
    if (info.sampleKey.isEmpty())
        return info;

    const auto* buffer = sampleCache->find (info.sampleKey);
    if (buffer == nullptr || buffer->getNumSamples() <= 0)
        return info;
    const auto frames = buffer->getNumSamples();
    const auto generation = sampleCache->getGeneration();
    const auto sequence = sampleCache->sequenceFor (info.sampleKey);
    for (auto& thumbnail : peakThumbnails)
    {
        // A sample replaced under the same key differs in length, generation or sequence, so its
        // old thumbnail no longer matches and a new build is requested.
        if (thumbnail->sampleKey != info.sampleKey || thumbnail->frames != frames || thumbnail->cacheGeneration != generation
            || thumbnail->cacheSequence != sequence)
            continue;
        if (thumbnail->peaks.getNumLanes() > 0 && thumbnail->peaks.getNumLevels (0) > 0)
        {
            thumbnail->lastUse = ++thumbnailUseCounter;
            info.frames = frames;
            info.peaks = &thumbnail->peaks;
            info.sourceRate = sampleCache->sourceRateFor (info.sampleKey);
            return info;
        }
        // A build that gave no peaks is not queued again while the sample data stays the same.
        if (thumbnail->failed)
            return info;
    }
    requestThumbnail (info.sampleKey);
    return info;
}

// A key turned away by a full queue is not lost for good: the next paint misses the thumbnail
// again and repeats the request.
void DrumGridHitWaveforms::requestThumbnail (const juce::String& key)
{
    if (key.isEmpty() || static_cast<int> (pendingThumbnailKeys.size()) >= maxPendingKeys
        || std::find (pendingThumbnailKeys.begin(), pendingThumbnailKeys.end(), key) != pendingThumbnailKeys.end())
        return;
    pendingThumbnailKeys.push_back (key);
}

// Evicts and rewrites thumbnails that summaries point to, so it must not run between
// padSampleInfoFor and the use of its peaks.
int DrumGridHitWaveforms::buildPendingThumbnails()
{
    if (pendingThumbnailKeys.empty())
        return 0;
    if (sampleCache == nullptr)
    {
        pendingThumbnailKeys.clear();
        return 0;
    }
    int built = 0;
    while (built < buildsPerTick && ! pendingThumbnailKeys.empty())
    {
        // A copy, since the erase on the next line destroys the queued string.
        const auto key = pendingThumbnailKeys.front();
        pendingThumbnailKeys.erase (pendingThumbnailKeys.begin());
        const auto* buffer = sampleCache->find (key);
        // A sample that is no longer available leaves the queue without counting towards the
        // builds of this call.
        if (buffer == nullptr || buffer->getNumSamples() <= 0)
            continue;
        // An outdated thumbnail is rebuilt in place, which keeps one entry per key.
        auto found = std::find_if (peakThumbnails.begin(), peakThumbnails.end(), [&key] (const auto& t)
                                   { return t->sampleKey == key; });
        PeakThumbnail* thumbnail = nullptr;
        if (found != peakThumbnails.end())
            thumbnail = found->get();
        else
        {
            // Room is made before adding, by removing the thumbnail used longest ago, so the list
            // never exceeds its limit.
            while (static_cast<int> (peakThumbnails.size()) >= maxThumbnails)
                peakThumbnails.erase (std::min_element (peakThumbnails.begin(), peakThumbnails.end(), [] (const auto& a, const auto& b)
                                                        { return a->lastUse < b->lastUse; }));
            peakThumbnails.push_back (std::make_unique<PeakThumbnail>());
            thumbnail = peakThumbnails.back().get();
        }
        thumbnail->peaks.build (*buffer, thumbnailChannelMode);
        ++buildCount;
        // These are the values padSampleInfoFor compares; leaving one out would make the thumbnail
        // look outdated and be rebuilt again and again.
        thumbnail->sampleKey = key;
        thumbnail->frames = buffer->getNumSamples();
        thumbnail->cacheGeneration = sampleCache->getGeneration();
        thumbnail->cacheSequence = sampleCache->sequenceFor (key);
        thumbnail->lastUse = ++thumbnailUseCounter;
        thumbnail->failed = thumbnail->peaks.getNumLanes() == 0 || thumbnail->peaks.getNumLevels (0) == 0;
        ++built;
    }
    return built;
}

void DrumGridHitWaveforms::reset()
{
    peakThumbnails.clear();
    pendingThumbnailKeys.clear();
    peakScratch.clear();
    peakScratch.shrink_to_fit();
    // The summaries hold raw pointers into the thumbnails just destroyed, so they have to go as
    // well.
    padSampleInfo.fill ({});
}

// Example: 1000 frames over a rectangle at x 10, 100 wide, in a lane from 30 to 80, without a
// gate. Each column covers 10 frames, 20 columns are cut off on the left and 50 are visible, so
// the window is frames 200 to 700, skip 20, columns 50.
std::optional<DrumGridHitWaveforms::Window> DrumGridHitWaveforms::windowFor (int frames, float s, float e, double playedFrames,
                                                                             float rectX, float rectWidth, float laneLeft, float laneRight)
{
    const auto c = juce::jmax (laneLeft - rectX, 0.0f);
    const auto v = juce::jmin (laneRight, rectX + rectWidth) - (rectX + c);
    // Written as a negation so that NaN from the rectangle is refused too.
    if (! (v >= 1.0f))
        return std::nullopt;
    s = std::isfinite (s) ? juce::jlimit (0.0f, 1.0f, s) : 0.0f;
    e = std::isfinite (e) ? juce::jlimit (0.0f, 1.0f, e) : 1.0f;
    const auto first = framesAt (frames, s);
    const auto last = framesAt (frames, e);
    if (first >= last || ! std::isfinite (rectWidth) || rectWidth < 1.0f)
        return std::nullopt;
    const auto n = static_cast<int> (std::floor (rectWidth));

    Window w { first, last, 0, n };
    if (playedFrames > 0.0)
    {
        // A gate longer than the sample leaves the rest of the rectangle empty: 1000 frames in a
        // gate of 4000 over 100 pixels fill 25 columns. A gate of 500 frames fills all 100 with
        // the first 500.
        const auto k = juce::jmin (static_cast<int> (std::floor (playedFrames)), last - first);
        if (k <= 0)
            return std::nullopt;
        w.last = first + k;
        w.columns = juce::jlimit (0, n, static_cast<int> (std::lround (k * static_cast<double> (rectWidth) / playedFrames)));
        if (w.columns == 0)
            return std::nullopt;
    }

    // Fixed before the left cut changes the first frame, so scrolling does not alter the
    // horizontal scale. The column count is at least 1 here.
    const auto perColumn = static_cast<double> (w.last - w.first) / w.columns;
    if (c >= 1.0f)
    {
        w.skip = static_cast<int> (std::floor (c));
        w.first += static_cast<int> (std::lround (w.skip * perColumn));
    }
    // Nothing remains when the visible part of the rectangle begins after the sample has run out.
    w.columns = juce::jmin (static_cast<int> (std::floor (v)), w.columns - w.skip);
    if (w.columns <= 0)
        return std::nullopt;
    w.last = juce::jmin (w.first + static_cast<int> (std::lround (w.columns * perColumn)), w.last);
    if (w.last <= w.first)
        return std::nullopt;
    return w;
}

void DrumGridHitWaveforms::drawHitWaveform (juce::Graphics& g, const SequencerEvent& hit, juce::Rectangle<float> rect,
                                            juce::Rectangle<int> laneArea, juce::Colour colour, float opacity, double ticksPerSecond,
                                            bool gate, const std::function<double (float)>& ratioFor)
{
    if (sampleCache == nullptr || padManager == nullptr || rect.getWidth() < 2.0f || rect.getHeight() < 5.0f || hit.eventPad < 0
        || hit.eventPad > 31)
        return;
    const auto lane = laneArea.toFloat();
    if (rect.getRight() <= lane.getX() || rect.getX() >= lane.getRight() || rect.getBottom() <= lane.getY() || rect.getY() >= lane.getBottom())
        return;
    const auto& info = padSampleInfoFor (hit.eventPad);
    if (info.peaks == nullptr || info.frames <= 0)
        return;

    // Zero tells windowFor that there is no gate, and the sample is stretched over the whole
    // rectangle.
    double played = 0.0;
    if (gate)
    {
        auto ratio = ratioFor ? ratioFor (info.pitch) : 1.0;
        // An unusable ratio counts as normal speed.
        ratio = std::isfinite (ratio) && ratio > 0.0 ? juce::jlimit (1.0 / 64.0, 64.0, ratio) : 1.0;
        if (hit.gateLength <= 0 || ticksPerSecond <= 0.0 || info.sourceRate <= 0.0)
            return;
        // Ticks become seconds, then source frames: 480 ticks at 960 per second are 0.5 s, which
        // at ratio 2 and a rate of 44100 gives 44100 frames.
        played = ratio * (hit.gateLength / ticksPerSecond) * info.sourceRate;
        if (played < 1.0)
            return;
    }
    // A start or end set on the hit itself takes precedence over the pad's.
    const auto window = windowFor (info.frames, hit.startOverride.value_or (info.start), hit.endOverride.value_or (info.end), played,
                                   rect.getX(), rect.getWidth(), lane.getX(), lane.getRight());
    if (! window.has_value())
        return;

    info.peaks->readPeaks (0, window->first, window->last, window->columns, peakScratch);
    if (peakScratch.empty())
        return;

    const auto m = rect.getY() + rect.getHeight() / 2.0f;
    const auto amplitude = rect.getHeight() * 0.5f * 0.78f;
    const auto x0 = rect.getX() + static_cast<float> (window->skip);
    // One rectangle per pixel column, spanning the outline between two peaks, all filled as
    // one list: a path through every peak, and the hit's rounded outline as a clip, would build
    // their edge tables again on every frame. The peaks stay clear of the rounded corners.
    columnScratch.clear();
    columnScratch.ensureStorageAllocated (static_cast<int> (peakScratch.size()));
    // Screen y grows downwards, so the second value of a peak gives the upper edge and the first
    // the lower.
    const auto top = [&] (std::size_t i)
    { return m - amplitude * peakScratch[i].second; };
    const auto bottom = [&] (std::size_t i)
    { return m - amplitude * peakScratch[i].first; };
    // Each rectangle needs a peak and its right neighbour, so a single peak draws nothing.
    // Comparing i + 1 avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < peakScratch.size(); ++i)
    {
        const auto x = x0 + static_cast<float> (i);
        const auto left = std::max (x, rect.getX());
        const auto right = std::min (x + 1.0f, rect.getRight());
        // Taking the outer edges of both neighbours joins the columns even where the signal jumps,
        // and the limits keep them inside the hit.
        const auto y0 = std::max (std::min (top (i), top (i + 1)), rect.getY());
        const auto y1 = std::min (std::max (bottom (i), bottom (i + 1)), rect.getBottom());
        if (right > left && y1 > y0)
            columnScratch.addWithoutMerging ({ left, y0, right - left, y1 - y0 });
    }
    g.setColour (colour.darker (0.85f).withAlpha (juce::jlimit (0.0f, 1.0f, 0.9f * opacity)));
    g.fillRectList (columnScratch);
}
} // namespace tulo
