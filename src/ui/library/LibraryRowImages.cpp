/*
 * Keeps one finished picture per sample id, stored with the Look it was drawn from. Each paint
 * builds a fresh Look, finds the picture by id, and has the row painter draw a new one when there
 * is none or the Looks differ. The picture is then copied to the target.
 */
#include "ui/library/LibraryRowImages.h"

#include "ui/face/assets/ScaledImageCache.h"
#include "ui/library/LibraryRowThumbnails.h"

namespace tulo
{
// The thumbnail is compared by its pixel object, not its contents, so a waveform made anew counts
// as a change. Anything the row painter starts to draw from must be added here, or a stale picture
// stays on screen.
bool LibraryRowImages::Look::operator== (const Look& other) const
{
    const auto& a = display;
    const auto& b = other.display;
    return a.name == b.name && a.bpmText == b.bpmText && a.keyText == b.keyText && a.lengthText == b.lengthText && a.pending == b.pending
           && a.classText == b.classText && a.lowConfidence == b.lowConfidence && present == other.present && favourite == other.favourite
           && state.selected == other.state.selected && state.auditioning == other.state.auditioning
           && state.previewPlaying == other.state.previewPlaying && withThumbnail == other.withThumbnail
           && thumbnail.getPixelData() == other.thumbnail.getPixelData() && width == other.width && height == other.height
           && scale == other.scale;
}

void LibraryRowImages::paintSampleRow (juce::Graphics& g, const library::LibraryBrowserViewModel::Row& row, int width, int height,
                                       libraryRowPainter::SampleState state, LibraryRowThumbnails* thumbnails)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pw = juce::roundToInt (static_cast<float> (width) * scale), ph = juce::roundToInt (static_cast<float> (height) * scale);
    // The negated test also catches a NaN scale. Rows that round to no pixels, or to more than
    // 8192 on a side, are painted directly and get no picture.
    if (! (scale > 0.0f) || ! std::isfinite (scale) || pw <= 0 || ph <= 0 || pw > 8192 || ph > 8192)
    {
        libraryRowPainter::paintRow (g, row, width, height, state, thumbnails);
        return;
    }

    Look look;
    look.display = library::LibraryBrowserViewModel::displayInfo (row.record);
    look.present = row.record.present != 0;
    look.favourite = row.record.favorite != 0;
    look.state = state;
    // Without thumbnails no waveform is drawn, while a waveform still to come shows a flat line.
    // Both leave the image empty, so this flag tells them apart.
    look.withThumbnail = thumbnails != nullptr;
    // Asked for on each paint, so a row without its waveform still has it fetched.
    if (thumbnails != nullptr)
        look.thumbnail = thumbnails->thumbnailFor (row.record.id);
    look.width = width;
    look.height = height;
    look.scale = scale;

    auto* picture = pictures.find (row.record.id);
    if (picture == nullptr || ! (picture->look == look))
    {
        juce::Image image (juce::Image::ARGB, pw, ph, true);
        {
            juce::Graphics pg (image);
            // The ratio comes from the rounded size, so the row fills the picture exactly: width
            // 301 at scale 1.25 gives 376 pixels and a factor of 376/301, not 1.25.
            pg.addTransform (juce::AffineTransform::scale (static_cast<float> (pw) / static_cast<float> (width),
                                                           static_cast<float> (ph) / static_cast<float> (height)));
            libraryRowPainter::paintRow (pg, row, width, height, state, thumbnails);
        }
        pictures.put (row.record.id, Picture { std::move (look), std::move (image) });
        picture = pictures.find (row.record.id);
    }
    ui::drawPreparedImage (g, picture->image, { 0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height) });
}
} // namespace tulo
