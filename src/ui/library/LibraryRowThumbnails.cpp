/*
 * Serves waveform images from a cache and fills that cache a few at a time, so painting never
 * waits for the store. A paint that finds no image queues the id and starts the timer; each tick
 * reads and decodes queued waveforms, then repaints the list. Ids without a usable waveform are
 * marked missing and handed to the import service to be made. News of a finished analysis drops
 * both the image and the mark, so the next paint asks again.
 */
#include "ui/library/LibraryRowThumbnails.h"

#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "sampleproc/analysis/AudioFingerprint.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryServices.h"

namespace tulo
{
LibraryRowThumbnails::LibraryRowThumbnails (const LibraryServices& libraryServices, juce::Component& list) : services (libraryServices), rows (list) {}

LibraryRowThumbnails::~LibraryRowThumbnails()
{
    // Stopped first, so that no tick runs while the members are being destroyed.
    stopTimer();
}

void LibraryRowThumbnails::drawThumbnail (juce::Graphics& g, int64_t sampleId, juce::Rectangle<int> area)
{
    using namespace libraryPalette;
    if (const auto image = thumbnailFor (sampleId); image.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.setOpacity (0.16f);
        g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
        // Opacity and resampling stay set on the context, so they are put back for the rest of the
        // row.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    }
    else
    {
        g.setColour (withAlphaByte (secondary, 0x38));
        g.fillRect (static_cast<float> (area.getX()), static_cast<float> (area.getCentreY()) - 0.5f, static_cast<float> (area.getWidth()), 1.0f);
    }
    g.setColour (withAlphaByte (panelFill, 0x47));
    g.fillRect (area);
}

juce::Image LibraryRowThumbnails::thumbnailFor (int64_t sampleId)
{
    if (auto* image = cache.images().find (sampleId))
        return *image;
    // An id marked missing is not queued again; otherwise each repaint would read the store for it
    // once more.
    if (! cache.missing().contains (sampleId))
    {
        pending.insert (sampleId);
        scheduleThumbPoll();
    }
    return {};
}

void LibraryRowThumbnails::scheduleThumbPoll()
{
    // Starting a running timer resets its countdown, so frequent paints could keep putting the
    // tick off.
    if (! isTimerRunning())
        startTimer (33);
}

void LibraryRowThumbnails::thumbPollTick()
{
    auto* store = services.getStore();
    // With no store the queued ids stay where they are, and the next paint that queues an id
    // starts the timer again.
    if (store == nullptr || pending.empty())
    {
        stopTimer();
        return;
    }
    auto* service = services.getImportService();
    auto repaintDue = false;
    // Six ids at most per tick keep the message thread responsive: 14 queued ids take three ticks.
    for (int taken = 0; taken < 6 && ! pending.empty(); ++taken)
    {
        const auto id = *pending.begin();
        pending.erase (pending.begin());
        const auto blob = store->getWaveform (id);
        if (blob.has_value() && ! blob->empty())
        {
            if (const auto peaks = sampleAnalysis::decodeWaveformPeaks (*blob))
            {
                cache.missing().erase (id);
                cache.images().put (id, makeThumbnailImage (peaks->minMax));
                repaintDue = true;
                continue;
            }
            cache.markMissing (id);
            // Insertion succeeds only the first time, so a waveform that comes back unreadable is
            // not cleared and remade endlessly.
            if (regenerationRequested.insert (id).second && service != nullptr)
            {
                // An unreadable waveform is cleared so that the analysis makes it anew.
                service->enqueueWrite ([id] (library::LibraryStore& s)
                                       { s.setWaveform (id, {}); },
                                       [service, store]
                                       {
                                           if (store->isOpen())
                                               service->requestWaveformBackfill();
                                       });
            }
            continue;
        }
        // Nothing is stored yet, so the mark stops further lookups until the analysis reports this
        // id.
        cache.markMissing (id);
        if (service != nullptr && store->isOpen() && id >= 0)
            service->requestWaveform (id);
    }
    if (repaintDue)
        rows.repaint();
    if (pending.empty())
        stopTimer();
}

// The input holds pairs of values, two per point. With no pair the image is valid but transparent,
// so no flat line is drawn for it.
juce::Image LibraryRowThumbnails::makeThumbnailImage (const std::vector<float>& minMax)
{
    juce::Image image (juce::Image::ARGB, 256, 40, true);
    const auto count = static_cast<int> (minMax.size() / 2);
    if (count == 0)
        return image;
    auto largest = 0.0f;
    for (const auto v : minMax)
        largest = std::max (largest, std::abs (v));
    // The largest peak is scaled to full height: a peak of 0.5 gives a gain of 2. The floor of
    // 0.03 limits the gain to about 33, so near silence still looks quiet.
    const auto s = 1.0f / std::max (0.03f, largest);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF9A9A9A));
    for (int x = 0; x < 256; ++x)
    {
        // Spreads the points over 256 columns: 128 points fill two columns each, while of 512
        // points every second one is drawn.
        const auto index = static_cast<size_t> (juce::jlimit (0, count - 1, x * count / 256));
        // Full scale reaches 19 px either side of the middle at 20, so 1 lands at y = 1 and -1 at
        // y = 39.
        const auto y1 = 20.0f - juce::jlimit (-1.0f, 1.0f, s * minMax[index * 2]) * 19.0f;
        const auto y2 = 20.0f - juce::jlimit (-1.0f, 1.0f, s * minMax[index * 2 + 1]) * 19.0f;
        g.fillRect (static_cast<float> (x), std::min (y1, y2), 1.0f, std::max (std::abs (y2 - y1), 1.0f));
    }
    return image;
}

void LibraryRowThumbnails::onSamplesAnalysed (const std::vector<int64_t>& ids)
{
    for (const auto id : ids)
    {
        // Both entries go, since an old image would hide the new waveform and an old mark would
        // keep it from being read.
        cache.images().erase (id);
        cache.missing().erase (id);
    }
    rows.repaint();
}

void LibraryRowThumbnails::forgetMissing()
{
    // No repaint is asked for here; the ids are queued again when their rows are next painted.
    cache.missing().clear();
}
} // namespace tulo
