// The machine's artwork, drawn from code so every image is reproducible and readable. A
// handful of parts (caps, domes, plates, pictograms) are shared by many images; each image is
// one of them in its own colours, at the size its user draws it.

#include "Artwork.h"

#include "ui/mixer/FaderLaw.h"
#include "ui/mixer/StripGeometry.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace artgen
{
namespace
{
    using juce::Colour;
    using juce::ColourGradient;
    using juce::Graphics;
    using juce::Image;
    using juce::Path;
    using juce::Point;
    using juce::Rectangle;

    constexpr float pi = juce::MathConstants<float>::pi;

    // The 32-bit FNV-1a hash: xor in a byte, then multiply, with the product wrapping modulo 2^32.
    // faceplate turns a plate's key into its grain seed with it, so the same key gives the same
    // grain in every build. std::hash would not do here, because its results may differ between
    // standard libraries. An empty text returns the starting value.
    std::uint32_t hashOf (const std::string& text)
    {
        std::uint32_t hash = 2166136261u;
        // The cast to an unsigned byte matters where char is signed: a character above 127 would
        // otherwise be sign-extended and flip the upper 24 bits of the hash, giving different
        // seeds on different platforms.
        for (const auto c : text)
            hash = (hash ^ static_cast<std::uint8_t> (c)) * 16777619u;
        return hash;
    }

    // The repeatable random value behind the noise: the same point and seed give the same number
    // in 0..1, with both ends reachable. No state is kept between calls, so the worker threads can
    // evaluate it side by side and the images do not depend on the order of drawing.
    float latticeValue (int x, int y, std::uint32_t seed)
    {
        // The coordinates become unsigned before they are multiplied, because these products
        // overflow for quite small x and y. Unsigned arithmetic wraps by definition, while signed
        // overflow would be undefined behaviour.
        auto h = static_cast<std::uint32_t> (x) * 374761393u + static_cast<std::uint32_t> (y) * 668265263u + seed * 2246822519u;
        // A multiplication carries changes only towards the higher bits, so the shifts fold high
        // bits back down. Without them neighbouring points would share patterns in their low bits,
        // and the low bits are what the next line keeps.
        h = (h ^ (h >> 13)) * 1274126177u;
        // Keeps the low 16 bits and divides by 65535, not 65536, so 0xffff gives exactly 1.0.
        return static_cast<float> ((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
    }

    /** Smooth value noise in 0..1 that wraps after cellsX × cellsY cells, so tiled images have no seam. */
    float wrappedNoise (float u, float v, int cellsX, int cellsY, std::uint32_t seed)
    {
        // floor rounds towards minus infinity, where a plain cast would round towards zero, so the
        // fractions on the next line stay in 0..1 for negative positions too. For u = 2.25 this
        // gives x0 = 2 and fx = 0.25.
        const auto x0 = static_cast<int> (std::floor (u)), y0 = static_cast<int> (std::floor (v));
        const auto fx = u - static_cast<float> (x0), fy = v - static_cast<float> (y0);
        // Smoothstep, 3t² - 2t³: its slope is zero at 0 and at 1, so the blend has no visible
        // crease where two cells meet. With fx = 0.25 it gives 0.0625 * 2.5 = 0.156, against 0.25
        // for a straight blend.
        const auto sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
        // The remainder is taken twice because % keeps the sign of its left side: for i = -1 and n
        // = 4 it gives -1, then adding 4 and taking it again gives 3. n must be at least 1, which
        // grainAt sees to.
        const auto wrap = [] (int i, int n)
        { return ((i % n) + n) % n; };
        // Wrapping the lattice index is what closes the seam: with 4 cells across, the right-hand
        // neighbour of cell 3 is column 0, the column the image starts with, so the noise at the
        // right edge runs on into the left edge.
        const auto at = [&] (int dx, int dy)
        { return latticeValue (wrap (x0 + dx, cellsX), wrap (y0 + dy, cellsY), seed); };
        // Blends along the cell's upper and lower edges first, then between the two results. Since
        // the weights lie in 0..1, the outcome stays within the range of the four corner values.
        const auto top = at (0, 0) + (at (1, 0) - at (0, 0)) * sx;
        const auto bottom = at (0, 1) + (at (1, 1) - at (0, 1)) * sx;
        return top + (bottom - top) * sy;
    }

    /** Grain in -1..1 at a pixel: octaves of wrapped noise whose cells are cellW × cellH pixels. */
    float grainAt (int x, int y, int width, int height, float cellW, float cellH, int octaves, std::uint32_t seed)
    {
        // The octaves have weights 1, 1/2, 1/4 and so on. Their total is collected in weight so
        // that the result can be brought back to a fixed range whatever the number of octaves;
        // three octaves add up to 1.75.
        float sum = 0.0f, weight = 0.0f, amplitude = 1.0f;
        for (int o = 0; o < octaves; ++o)
        {
            // Each octave halves the cell size: the scale runs 1, 2, 4, so finer detail is added
            // at half the strength of the octave before.
            const auto scale = static_cast<float> (1 << o);
            // The cell count is rounded to a whole number, since a fraction of a cell at the edge
            // would break the wrap. A width of 1000 with 300-pixel cells gives 3 cells of about
            // 333 pixels. A cell much longer than the image would round to 0, so the count is held
            // at 1, and with a single cell the noise is constant along that axis.
            const auto cellsX = std::max (1, juce::roundToInt (static_cast<float> (width) * scale / cellW));
            const auto cellsY = std::max (1, juce::roundToInt (static_cast<float> (height) * scale / cellH));
            // Maps the pixel to cell units: x runs from 0 to width - 1, so u stays below cellsX
            // and the column after the last pixel would be the first one again.
            const auto u = static_cast<float> (x) * static_cast<float> (cellsX) / static_cast<float> (width);
            const auto v = static_cast<float> (y) * static_cast<float> (cellsY) / static_cast<float> (height);
            // Adding the octave number to the seed gives the octave a lattice of its own;
            // otherwise the finer octaves would repeat the coarse one's values and line up with it
            // at the origin.
            sum += amplitude * wrappedNoise (u, v, cellsX, cellsY, seed + static_cast<std::uint32_t> (o));
            weight += amplitude;
            amplitude *= 0.5f;
        }
        // Dividing by the weights gives 0..1, which is then stretched to -1..1, so the grain
        // lightens and darkens about equally. octaves must be at least 1, or this divides zero by
        // zero; the callers here pass 2 to 5.
        return 2.0f * sum / weight - 1.0f;
    }

    /** Brightens and darkens each pixel by grain × amount (in 0..255 steps), leaving alpha alone.
        Streaked grain (cells much longer one way) is the sum of a row and a column pattern,
        which costs two lookups a pixel on the large plates instead of a noise evaluation. */
    void addGrain (Image& image, float amount, float cellW, float cellH, int octaves, std::uint32_t seed)
    {
        // Works on the finished pixels in place, so the drawing has to come first. Reading and
        // writing the image this way bypasses Graphics, its clipping and its transforms.
        const auto w = image.getWidth(), h = image.getHeight();
        // A ratio above 20 to 1 counts as streaked. The brushed panels are far beyond it, for
        // example 2000 x 3 on the faceplates and 87 x 3 for the fader background; the pad's 3 x 3
        // cells are not, so the pad takes the noise evaluation at each pixel.
        const auto streaked = cellW > 20.0f * cellH || cellH > 20.0f * cellW;
        std::vector<float> rows, columns;
        if (streaked)
        {
            // Calls the same noise for an image one pixel wide, so the result depends on y alone.
            // The values are pushed in order, which makes the vector's index the row number in the
            // loop below.
            for (int y = 0; y < h; ++y)
                rows.push_back (grainAt (0, y, 1, h, 1.0f, cellH, octaves, seed));
            // The offset seed keeps the column pattern independent of the row pattern; with equal
            // seeds and similar cells the two could repeat each other.
            for (int x = 0; x < w; ++x)
                columns.push_back (grainAt (x, 0, w, 1, cellW, 1.0f, octaves, seed + 99u));
        }
        const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                // Fully transparent pixels are left out, so the grain stays on the drawn shape and
                // the open areas of icons, rack frames and rounded corners remain untouched.
                if (c.getAlpha() == 0)
                    continue;
                // The pattern across the streaks gets 70 percent and the slow one along them 30.
                // With cellW > cellH the rows change quickly and the columns slowly, which reads
                // as horizontal brushing whose strength drifts a little along its length;
                // otherwise the roles are swapped and the brushing runs upright.
                const auto grain = streaked ? 0.7f * (cellW > cellH ? rows[static_cast<std::size_t> (y)] : columns[static_cast<std::size_t> (x)])
                                                  + 0.3f * (cellW > cellH ? columns[static_cast<std::size_t> (x)] : rows[static_cast<std::size_t> (y)])
                                            : grainAt (x, y, w, h, cellW, cellH, octaves, seed);
                const auto d = grain * amount;
                // The same step is added to red, green and blue, so the grain changes lightness
                // with little change of tint. The limit comes before the narrowing cast, because
                // 250 + 10 would otherwise wrap round to 4 and show as a dark speck on a light
                // surface.
                const auto shift = [d] (std::uint8_t v)
                { return static_cast<std::uint8_t> (juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (v) + d))); };
                pixels.setPixelColour (x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
            }
    }

    /** Light from above: brightens the top rows and darkens the bottom ones by up to `amount` steps. */
    void shadeFromAbove (Image& image, float amount)
    {
        const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
        {
            // The step falls in a straight line from +amount in the first row to -amount in the
            // last. With 101 rows and an amount of 24, row 25 gets +12, row 50 gets 0 and row 100
            // gets -24. The max keeps a one-row image from dividing by zero; it is simply
            // brightened by the full amount.
            const auto d = amount * (1.0f - 2.0f * static_cast<float> (y) / static_cast<float> (std::max (1, image.getHeight() - 1)));
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                if (c.getAlpha() == 0)
                    continue;
                // Clamped before the cast for the same reason as in addGrain: light ink near 255
                // would wrap to black in the top rows.
                const auto shift = [d] (std::uint8_t v)
                { return static_cast<std::uint8_t> (juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (v) + d))); };
                pixels.setPixelColour (x, y, Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha()));
            }
        }
    }

    // Multiplies where the two functions above add, so the proportions between the channels, and
    // with them the hue, are kept: at 0.55 a value of 200 becomes 110 and black stays black.
    // faceplate uses it to dim a whole bypassed plate.
    void scaleBrightness (Image& image, float factor)
    {
        const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                const auto scale = [factor] (std::uint8_t v)
                { return static_cast<std::uint8_t> (juce::jlimit (0, 255, juce::roundToInt (static_cast<float> (v) * factor))); };
                pixels.setPixelColour (x, y, Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha()));
            }
    }

    void verticalFill (Graphics& g, Rectangle<float> area, Colour top, Colour bottom)
    {
        // Sets the fill and draws nothing; the caller has to fill a shape straight afterwards,
        // before another colour or gradient is set. The gradient is pinned to the area's top and
        // bottom edge, and a shape reaching beyond them continues in the end colours.
        g.setGradientFill (ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    }

    /** A raised rounded cap lit from the top: skirt, bevel, top face and a highlight line. */
    void drawCap (Graphics& g, Rectangle<float> area, float corner, Colour face, bool pressed)
    {
        // Proportions follow the shorter side, so a wide key and a square one get bevels and
        // shadows of the same character. The corner radius is passed in separately.
        const auto unit = std::min (area.getWidth(), area.getHeight());
        // A contact shadow on the panel below the cap.
        for (int i = 4; i > 0; --i)
        {
            // Four translucent layers from the widest to the narrowest: where they overlap, near
            // the cap, the black adds up to about 34 percent, and it thins out towards the edge.
            // With unit = 100 the widest spreads 4.8 pixels and drops by the same amount, or by
            // 1.9 when pressed. The shadow therefore falls outside the area, so the caller has to
            // leave a margin or it is cut off.
            const auto spread = static_cast<float> (i) * unit * 0.012f;
            g.setColour (juce::Colours::black.withAlpha (0.10f));
            g.fillRoundedRectangle (area.expanded (spread * 0.5f, spread * 0.3f).translated (0.0f, spread * (pressed ? 0.4f : 1.0f)), corner + spread);
        }
        // A pressed cap shrinks slightly and moves down, while its shadow above was drawn closer
        // in; together these make it look pushed into the panel without changing the area passed
        // in.
        const auto body = pressed ? area.reduced (unit * 0.01f).translated (0.0f, unit * 0.02f) : area;
        verticalFill (g, body, face.darker (0.35f), face.darker (0.9f));
        g.fillRoundedRectangle (body, corner);

        // The bevel is uneven on purpose of the perspective: for unit = 100 an unpressed cap loses
        // 8.5 at the sides, 5.1 at the top and 12.75 at the bottom, so more of the front skirt
        // shows below the face. Pressed, the bevel is thinner.
        const auto bevel = unit * (pressed ? 0.06f : 0.085f);
        const auto top = body.withTrimmedLeft (bevel).withTrimmedRight (bevel).withTrimmedTop (bevel * 0.6f).withTrimmedBottom (bevel * 1.5f);
        // The raised face runs from lighter than its colour to slightly darker; the pressed one
        // starts darker already, so the two states differ in tone as well as in position.
        verticalFill (g, top, pressed ? face.darker (0.15f) : face.brighter (0.25f), pressed ? face.darker (0.45f) : face.darker (0.15f));
        g.fillRoundedRectangle (top, corner * 0.8f);

        // Light from the top catches the front edge of the face.
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (pressed ? 0.10f : 0.28f), top.getX(), top.getY(),
                                           juce::Colours::white.withAlpha (0.0f), top.getX(), top.getY() + top.getHeight() * 0.35f, false));
        g.fillRoundedRectangle (top, corner * 0.8f);
        // The light rim goes round the top face and the dark one round the whole body. Both are at
        // least one pixel wide, because a share of the size would vanish on small caps, and both
        // are inset by half a pixel to keep the line inside its shape.
        g.setColour (juce::Colours::white.withAlpha (pressed ? 0.12f : 0.3f));
        g.drawRoundedRectangle (top.reduced (0.5f), corner * 0.8f, std::max (1.0f, unit * 0.01f));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (body.reduced (0.5f), corner, std::max (1.0f, unit * 0.012f));
    }

    /** A round cap seen from above: knurled skirt, shaded top and an optional pointer line. */
    void drawKnobCap (Graphics& g, Rectangle<float> area, Colour face, bool pointer, Colour pointerColour)
    {
        // The radius comes from the width, while the ellipses follow the area itself, so the area
        // has to be square for the ridges to meet the skirt evenly.
        const auto r = area.getWidth() * 0.5f;
        const auto c = area.getCentre();
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (area.reduced (r * 0.02f).translated (0.0f, r * 0.04f));
        const auto skirt = area.reduced (r * 0.06f);
        verticalFill (g, skirt, face.brighter (0.2f), face.darker (0.8f));
        g.fillEllipse (skirt);
        g.setColour (face.darker (1.2f).withAlpha (0.6f));
        for (int i = 0; i < 48; ++i)
        {
            // Angles are measured clockwise from twelve o'clock, as in the rest of these drawings:
            // the direction is (sin a, -cos a) because y grows downwards. Ridge 12 of 48 has a =
            // pi / 2 and points to (1, 0), three o'clock.
            const auto a = 2.0f * pi * static_cast<float> (i) / 48.0f;
            const auto dir = Point<float> (std::sin (a), -std::cos (a));
            g.drawLine ({ c + dir * (r * 0.8f), c + dir * (r * 0.93f) }, std::max (1.0f, r * 0.025f));
        }
        // Leaves a face of radius 0.78 r. The ridges drawn before run from 0.8 r to 0.93 r, so
        // they fill the ring between this face and the skirt's edge at 0.94 r and are not painted
        // over.
        const auto top = area.reduced (r * 0.22f);
        // A radial gradient whose bright centre sits on the face's upper edge, left of the middle,
        // so the light comes from above as on the other caps.
        g.setGradientFill (ColourGradient (face.brighter (0.5f), top.getX() + top.getWidth() * 0.3f, top.getY(),
                                           face.darker (0.5f), top.getRight(), top.getBottom(), true));
        g.fillEllipse (top);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawEllipse (top.reduced (1.0f), std::max (1.0f, r * 0.015f));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawEllipse (skirt.reduced (0.5f), std::max (1.0f, r * 0.015f));
        if (pointer)
        {
            // The pointer is drawn straight up, from 0.2 r to 0.9 r, and crosses the face and the
            // ridges. It has to come last, since the face would cover it.
            g.setColour (pointerColour);
            g.drawLine ({ c.translated (0.0f, -r * 0.2f), c.translated (0.0f, -r * 0.9f) }, std::max (2.0f, r * 0.07f));
        }
    }

    /** A glowing or dark lamp dome. */
    void drawLamp (Graphics& g, Rectangle<float> area, Colour colour, bool lit)
    {
        const auto r = area.getWidth() * 0.5f;
        g.setColour (juce::Colour (0xff141414));
        g.fillEllipse (area.reduced (r * 0.08f));
        // The dome has a radius of 0.8 r inside a dark socket of 0.92 r, so a ring of socket stays
        // visible round it in both states.
        const auto dome = area.reduced (r * 0.2f);
        if (lit)
        {
            // The halo spreads over the socket and fades to nothing at the area's edge, so a lit
            // lamp shows no hard border in its picture. It is filled before the dome, whose own
            // gradient is set directly after it.
            g.setGradientFill (ColourGradient (colour.withAlpha (0.55f), area.getCentreX(), area.getCentreY(), colour.withAlpha (0.0f), area.getRight(), area.getCentreY(), true));
            g.fillEllipse (area);
            g.setGradientFill (ColourGradient (colour.brighter (0.9f), dome.getCentreX(), dome.getCentreY() - dome.getHeight() * 0.1f, colour.darker (0.2f), dome.getRight(), dome.getBottom(), true));
        }
        else
            g.setGradientFill (ColourGradient (colour.darker (1.6f), dome.getCentreX(), dome.getY(), colour.darker (3.5f), dome.getCentreX(), dome.getBottom(), false));
        // Both branches end with a gradient set and not yet used; this one call fills the dome
        // with whichever it is. Setting a colour in between would flatten it.
        g.fillEllipse (dome);
        // The small reflection near the top is drawn on a dark lamp too, at less than half the
        // strength, so the unlit dome still reads as glass.
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.55f : 0.22f));
        g.fillEllipse (dome.getX() + dome.getWidth() * 0.28f, dome.getY() + dome.getHeight() * 0.12f, dome.getWidth() * 0.3f, dome.getHeight() * 0.2f);
    }

    /** A fader cap seen from above: ridged grip with a centre line, smooth lower face. */
    void drawFaderCap (Graphics& g, Rectangle<float> area, Colour face, Colour line, float gripShare)
    {
        const auto corner = std::min (area.getWidth(), area.getHeight()) * 0.08f;
        verticalFill (g, area, face.brighter (0.3f), face.darker (0.6f));
        g.fillRoundedRectangle (area, corner);
        // The grip takes the upper gripShare of the cap's height, 0.3 or 0.6 for the caps drawn in
        // this program, and what is left below it stays smooth.
        const auto grip = area.withHeight (area.getHeight() * gripShare).reduced (area.getWidth() * 0.05f, area.getHeight() * 0.02f);
        const auto ridges = 7;
        for (int i = 0; i < ridges; ++i)
        {
            // Ridges sit in the middle of seven equal bands: with i = 3 the position is 3.5 / 7,
            // the exact centre of the grip. The centre line drawn afterwards reaches 5 percent of
            // the grip's height to both sides and hides that ridge, so the number of ridges should
            // stay odd.
            const auto y = grip.getY() + grip.getHeight() * (static_cast<float> (i) + 0.5f) / ridges;
            // A light strip directly above a dark one makes a ridge look raised under light from
            // above; swapping the two would make it look like a groove.
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (grip.getX(), y - grip.getHeight() * 0.03f, grip.getWidth(), grip.getHeight() * 0.03f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRect (grip.getX(), y, grip.getWidth(), grip.getHeight() * 0.04f);
        }
        g.setColour (line);
        g.fillRect (grip.getX(), grip.getCentreY() - grip.getHeight() * 0.05f, grip.getWidth(), grip.getHeight() * 0.1f);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawRoundedRectangle (area.reduced (1.0f), corner, std::max (1.0f, area.getHeight() * 0.01f));
    }

    Rectangle<float> bounds (const Image& image)
    {
        return image.getBounds().toFloat();
    }

    // ---- Pictograms -------------------------------------------------------------------------

    /** Draws a pictogram in a 0..1 square; the caller scales it into the icon. */
    using Pictogram = std::function<void (Graphics&, Colour)>;

    // Widths are in the same 0..1 units as the shapes, because the transform that scales the
    // pictogram scales the pen as well: 0.08 is 8 percent of the icon's side. The rounded ends
    // reach half a width beyond the path's end points, which matters for strokes close to the edge
    // of the square.
    void strokeUnit (Graphics& g, const Path& p, float width)
    {
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        Path p;
        p.addTriangle (x1, y1, x2, y2, x3, y3);
        return p;
    }

    /** An arc from one angle to another (clockwise from twelve o'clock) with its head at the end. */
    void arcArrow (Graphics& g, float cx, float cy, float r, float from, float to, float width)
    {
        // The direction follows from the order of the angles: from < to runs clockwise, from > to
        // anticlockwise.
        Path arc;
        arc.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
        strokeUnit (g, arc, width);
        const auto tip = Point<float> (cx + r * std::sin (to), cy - r * std::cos (to));
        // The tangent is the derivative of the circle point (sin, -cos), that is (cos, sin), and
        // it is reversed for an anticlockwise arc so that the head points the way the arc travels.
        // A clockwise arc ending at pi / 2, three o'clock, gets (0, 1), straight down.
        const auto tangent = Point<float> (std::cos (to), std::sin (to)) * (to > from ? 1.0f : -1.0f);
        const auto normal = Point<float> (std::sin (to), -std::cos (to));
        Path head;
        // The head is 0.22 wide, across the stroke, and reaches 0.13 past the end angle. An arc's
        // end therefore has to leave that much room before the next shape.
        head.addTriangle (tip + tangent * 0.13f, tip + normal * 0.11f, tip - normal * 0.11f);
        g.fillPath (head);
    }

    void waveform (Graphics& g, Rectangle<float> area, float width)
    {
        // Two full sine periods under a half-sine envelope, which is zero at both ends. The curve
        // thus starts and ends on the area's centre line, so it can be joined to a flat line, and
        // its swing stays within half the area's height.
        Path p;
        for (int i = 0; i <= 40; ++i)
        {
            // Forty-one points, with t running from 0 to exactly 1, are joined by straight pieces;
            // at icon size the rounded joints make them look like a smooth curve.
            const auto t = static_cast<float> (i) / 40.0f;
            const auto y = area.getCentreY() - std::sin (t * 4.0f * pi) * std::sin (t * pi) * area.getHeight() * 0.5f;
            const auto x = area.getX() + t * area.getWidth();
            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }
        strokeUnit (g, p, width);
    }

    // Letters in whatever colour is current. The last argument turns the ellipsis off, so text
    // that is too wide is not replaced by dots; the caller has to pick a height that fits.
    void textIn (Graphics& g, const Typefaces& faces, const juce::String& text, Rectangle<float> area, float height)
    {
        g.setFont (faces.displayFont (height));
        g.drawText (text, area, juce::Justification::centred, false);
    }

    // Builds the table of icon drawings by name. A drawing works in a 0..1 square and expects the
    // caller to have set the transform and the colour; it also receives that colour, because a
    // drawing that changes it for faint parts must be able to set it back. drawIcon calls it
    // twice, for the shadow and for the ink, so a fixed colour here would spoil the shadow.
    std::map<std::string, std::function<void (Graphics&, Colour, const Typefaces&)>> pictograms()
    {
        // The key has to equal the picture's file name without its extension, since drawArtwork
        // looks it up that way after its other rules. A new icon whose name starts with one of the
        // prefixes tested there, such as "top", would be drawn by that rule and not reach this
        // table.
        std::map<std::string, std::function<void (Graphics&, Colour, const Typefaces&)>> m;
        // Captured by value in the drawings below, because they outlive this function inside the
        // returned map; a reference to this local would dangle.
        const auto line = [] (Graphics& g, float x1, float y1, float x2, float y2, float w)
        {
            Path p;
            p.startNewSubPath (x1, y1);
            p.lineTo (x2, y2);
            strokeUnit (g, p, w);
        };
        m["play"] = [] (Graphics& g, Colour, const Typefaces&)
        { g.fillPath (triangle (0.3f, 0.2f, 0.3f, 0.8f, 0.8f, 0.5f)); };
        m["stop"] = [] (Graphics& g, Colour, const Typefaces&)
        { g.fillRoundedRectangle (0.25f, 0.25f, 0.5f, 0.5f, 0.05f); };
        m["copy"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawRoundedRectangle (0.18f, 0.14f, 0.44f, 0.54f, 0.05f, 0.07f);
            g.drawRoundedRectangle (0.38f, 0.32f, 0.44f, 0.54f, 0.05f, 0.07f);
        };
        m["paste"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawRoundedRectangle (0.2f, 0.16f, 0.6f, 0.7f, 0.06f, 0.07f);
            g.fillRoundedRectangle (0.35f, 0.1f, 0.3f, 0.14f, 0.04f);
            g.fillRect (0.32f, 0.45f, 0.36f, 0.06f);
            g.fillRect (0.32f, 0.6f, 0.28f, 0.06f);
        };
        m["cut"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawEllipse (0.16f, 0.62f, 0.22f, 0.22f, 0.07f);
            g.drawEllipse (0.62f, 0.62f, 0.22f, 0.22f, 0.07f);
            line (g, 0.33f, 0.65f, 0.7f, 0.12f, 0.07f);
            line (g, 0.67f, 0.65f, 0.3f, 0.12f, 0.07f);
        };
        // The second arc is the first one turned by half a circle (0.3 + 3.15 = 3.45). Gaps of
        // about 0.75 radians remain between them for the two arrowheads.
        m["loop"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            arcArrow (g, 0.5f, 0.5f, 0.3f, 0.3f, 2.7f, 0.08f);
            arcArrow (g, 0.5f, 0.5f, 0.3f, 3.45f, 5.85f, 0.08f);
        };
        // Goes from 1.6 down to -1.3, so arcArrow runs it anticlockwise over the top and the head
        // ends on the left. "redo" uses the same numbers with opposite signs and is its mirror
        // image.
        m["undo"] = [] (Graphics& g, Colour, const Typefaces&)
        { arcArrow (g, 0.5f, 0.55f, 0.28f, 1.6f, -1.3f, 0.08f); };
        m["redo"] = [] (Graphics& g, Colour, const Typefaces&)
        { arcArrow (g, 0.5f, 0.55f, 0.28f, -1.6f, 1.3f, 0.08f); };
        m["snap"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            // The arc runs over the top from nine to three o'clock with a radius of 0.25, so its
            // ends lie at x = 0.25 and 0.75. The two poles are as wide as the stroke, 0.14, and
            // start 0.07 left of those points, which makes them continue the arc without a step.
            Path magnet;
            magnet.addCentredArc (0.5f, 0.45f, 0.25f, 0.25f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
            strokeUnit (g, magnet, 0.14f);
            g.fillRect (0.18f, 0.45f, 0.14f, 0.3f);
            g.fillRect (0.68f, 0.45f, 0.14f, 0.3f);
            line (g, 0.1f, 0.88f, 0.9f, 0.88f, 0.05f);
        };
        m["fit"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawRect (0.3f, 0.3f, 0.4f, 0.4f, 0.06f);
            // One set of numbers draws both arrows: s mirrors them about the centre. With s = -1
            // the line runs from 0.38 to 0.08 and the head's tip is at 0.04.
            for (const auto s : { -1.0f, 1.0f })
            {
                line (g, 0.5f + s * 0.12f, 0.5f, 0.5f + s * 0.42f, 0.5f, 0.06f);
                g.fillPath (triangle (0.5f + s * 0.46f, 0.5f, 0.5f + s * 0.34f, 0.4f, 0.5f + s * 0.34f, 0.6f));
            }
        };
        m["add"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.5f, 0.2f, 0.5f, 0.8f, 0.1f);
            line (g, 0.2f, 0.5f, 0.8f, 0.5f, 0.1f);
        };
        m["remove"] = [line] (Graphics& g, Colour, const Typefaces&)
        { line (g, 0.2f, 0.5f, 0.8f, 0.5f, 0.1f); };
        m["delete"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawRoundedRectangle (0.28f, 0.3f, 0.44f, 0.56f, 0.05f, 0.07f);
            line (g, 0.18f, 0.22f, 0.82f, 0.22f, 0.07f);
            line (g, 0.42f, 0.14f, 0.58f, 0.14f, 0.07f);
            line (g, 0.42f, 0.42f, 0.42f, 0.74f, 0.05f);
            line (g, 0.58f, 0.42f, 0.58f, 0.74f, 0.05f);
        };
        m["rack-remove"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.25f, 0.25f, 0.75f, 0.75f, 0.1f);
            line (g, 0.75f, 0.25f, 0.25f, 0.75f, 0.1f);
        };
        m["rack-arrow-up"] = [] (Graphics& g, Colour, const Typefaces&)
        { g.fillPath (triangle (0.5f, 0.22f, 0.82f, 0.72f, 0.18f, 0.72f)); };
        m["rack-arrow-down"] = [] (Graphics& g, Colour, const Typefaces&)
        { g.fillPath (triangle (0.5f, 0.78f, 0.82f, 0.28f, 0.18f, 0.28f)); };
        m["leftarrow"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.3f, 0.5f, 0.8f, 0.5f, 0.09f);
            g.fillPath (triangle (0.15f, 0.5f, 0.42f, 0.25f, 0.42f, 0.75f));
        };
        m["export"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.5f, 0.62f, 0.5f, 0.22f, 0.08f);
            g.fillPath (triangle (0.5f, 0.1f, 0.3f, 0.32f, 0.7f, 0.32f));
            Path tray;
            tray.startNewSubPath (0.2f, 0.55f);
            tray.lineTo (0.2f, 0.85f);
            tray.lineTo (0.8f, 0.85f);
            tray.lineTo (0.8f, 0.55f);
            strokeUnit (g, tray, 0.07f);
        };
        m["load"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            Path folder;
            folder.startNewSubPath (0.12f, 0.3f);
            folder.lineTo (0.4f, 0.3f);
            folder.lineTo (0.48f, 0.38f);
            folder.lineTo (0.88f, 0.38f);
            folder.lineTo (0.88f, 0.8f);
            folder.lineTo (0.12f, 0.8f);
            folder.closeSubPath();
            strokeUnit (g, folder, 0.07f);
            line (g, 0.12f, 0.48f, 0.88f, 0.48f, 0.05f);
        };
        m["zoom"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawEllipse (0.16f, 0.16f, 0.48f, 0.48f, 0.08f);
            line (g, 0.58f, 0.58f, 0.84f, 0.84f, 0.1f);
            line (g, 0.4f, 0.28f, 0.4f, 0.52f, 0.06f);
            line (g, 0.28f, 0.4f, 0.52f, 0.4f, 0.06f);
        };
        m["unzoom"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            g.drawEllipse (0.16f, 0.16f, 0.48f, 0.48f, 0.08f);
            line (g, 0.58f, 0.58f, 0.84f, 0.84f, 0.1f);
            line (g, 0.28f, 0.4f, 0.52f, 0.4f, 0.06f);
        };
        m["select"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            Path arrow;
            arrow.startNewSubPath (0.28f, 0.14f);
            arrow.lineTo (0.28f, 0.8f);
            arrow.lineTo (0.43f, 0.65f);
            arrow.lineTo (0.55f, 0.88f);
            arrow.lineTo (0.64f, 0.83f);
            arrow.lineTo (0.53f, 0.61f);
            arrow.lineTo (0.74f, 0.6f);
            arrow.closeSubPath();
            g.fillPath (arrow);
        };
        m["trim"] = [line] (Graphics& g, Colour c, const Typefaces&)
        {
            // Paints the cut-off ends faintly, then returns to the full colour for the part that
            // is kept; without the second setColour the waveform and the two markers would be
            // faint as well.
            g.setColour (c.withAlpha (0.35f));
            g.fillRect (0.1f, 0.3f, 0.2f, 0.4f);
            g.fillRect (0.7f, 0.3f, 0.2f, 0.4f);
            g.setColour (c);
            waveform (g, { 0.3f, 0.3f, 0.4f, 0.4f }, 0.05f);
            line (g, 0.3f, 0.15f, 0.3f, 0.85f, 0.06f);
            line (g, 0.7f, 0.15f, 0.7f, 0.85f, 0.06f);
        };
        m["silence"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            // The waveforms end on their centre line, at x = 0.33 and from x = 0.67 at y = 0.5,
            // exactly where the flat line starts and stops, so the three pieces read as one
            // signal.
            waveform (g, { 0.08f, 0.3f, 0.25f, 0.4f }, 0.05f);
            line (g, 0.33f, 0.5f, 0.67f, 0.5f, 0.05f);
            waveform (g, { 0.67f, 0.3f, 0.25f, 0.4f }, 0.05f);
        };
        m["stretch"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            waveform (g, { 0.25f, 0.3f, 0.5f, 0.4f }, 0.05f);
            for (const auto s : { -1.0f, 1.0f })
            {
                line (g, 0.5f + s * 0.3f, 0.82f, 0.5f + s * 0.1f, 0.82f, 0.05f);
                g.fillPath (triangle (0.5f + s * 0.42f, 0.82f, 0.5f + s * 0.3f, 0.74f, 0.5f + s * 0.3f, 0.9f));
            }
        };
        m["autochop"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            waveform (g, { 0.1f, 0.3f, 0.8f, 0.4f }, 0.05f);
            for (const auto x : { 0.3f, 0.5f, 0.7f })
                line (g, x, 0.15f, x, 0.85f, 0.035f);
        };
        m["finepitch"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.5f, 0.12f, 0.5f, 0.88f, 0.05f);
            for (int i = 0; i < 5; ++i)
            {
                // Five scale marks 0.15 apart. The middle one, i = 2, lies at y = 0.5 and is
                // nearly twice as long; the pointer drawn after the loop aims at it.
                const auto y = 0.2f + static_cast<float> (i) * 0.15f;
                line (g, 0.5f - (i == 2 ? 0.25f : 0.13f), y, 0.5f + (i == 2 ? 0.25f : 0.13f), y, 0.05f);
            }
            g.fillPath (triangle (0.88f, 0.5f, 0.78f, 0.42f, 0.78f, 0.58f));
        };
        m["normalize"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.1f, 0.15f, 0.9f, 0.15f, 0.05f);
            line (g, 0.1f, 0.85f, 0.9f, 0.85f, 0.05f);
            waveform (g, { 0.15f, 0.2f, 0.7f, 0.6f }, 0.07f);
        };
        m["reverse"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            waveform (g, { 0.15f, 0.15f, 0.7f, 0.4f }, 0.06f);
            line (g, 0.82f, 0.75f, 0.3f, 0.75f, 0.07f);
            g.fillPath (triangle (0.14f, 0.75f, 0.34f, 0.62f, 0.34f, 0.88f));
        };
        m["resample"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            for (int i = 0; i < 6; ++i)
            {
                const auto x = 0.15f + static_cast<float> (i) * 0.14f;
                // The heights follow a rectified sine, which looks irregular yet is the same in
                // every build, and stay between 0.2 and 0.7. With the foot at 0.85 the highest dot
                // therefore stays inside the square.
                const auto h = 0.2f + 0.5f * std::abs (std::sin (static_cast<float> (i) * 0.9f + 0.4f));
                line (g, x, 0.85f, x, 0.85f - h, 0.06f);
                g.fillEllipse (x - 0.05f, 0.85f - h - 0.05f, 0.1f, 0.1f);
            }
        };
        m["mute"] = [] (Graphics& g, Colour, const Typefaces& f)
        { textIn (g, f, "M", { 0.0f, 0.0f, 1.0f, 1.0f }, 0.8f); };
        m["solo"] = [] (Graphics& g, Colour, const Typefaces& f)
        { textIn (g, f, "S", { 0.0f, 0.0f, 1.0f, 1.0f }, 0.8f); };
        m["rename"] = [line] (Graphics& g, Colour, const Typefaces& f)
        {
            g.drawRoundedRectangle (0.1f, 0.3f, 0.8f, 0.4f, 0.05f, 0.05f);
            textIn (g, f, "Ab", { 0.15f, 0.3f, 0.5f, 0.4f }, 0.3f);
            line (g, 0.72f, 0.2f, 0.72f, 0.8f, 0.05f);
        };
        m["edit-waveform"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            waveform (g, { 0.08f, 0.25f, 0.6f, 0.5f }, 0.06f);
            line (g, 0.62f, 0.85f, 0.9f, 0.3f, 0.1f);
        };
        // A second name for the same drawing, used by the sidebar's button table. It copies the
        // function, so it has to come after "edit-waveform" has been set: looking up a missing key
        // this way would insert an empty function, and calling that throws.
        m["waveformeditor"] = m["edit-waveform"];
        m["help-button"] = [] (Graphics& g, Colour, const Typefaces& f)
        {
            g.drawEllipse (0.1f, 0.1f, 0.8f, 0.8f, 0.07f);
            textIn (g, f, "?", { 0.0f, 0.05f, 1.0f, 0.9f }, 0.6f);
        };
        m["settings"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            Path gear;
            for (int i = 0; i < 8; ++i)
            {
                // Places the teeth 45 degrees apart. A tooth is built above the origin, turned
                // about it and then moved to the middle; with the move first, the rotation would
                // swing it round the icon's corner.
                const auto a = 2.0f * pi * static_cast<float> (i) / 8.0f;
                Path tooth;
                tooth.addRectangle (-0.07f, -0.42f, 0.14f, 0.16f);
                gear.addPath (tooth, juce::AffineTransform::rotation (a).translated (0.5f, 0.5f));
            }
            gear.addEllipse (0.2f, 0.2f, 0.6f, 0.6f);
            gear.addEllipse (0.38f, 0.38f, 0.24f, 0.24f);
            gear.setUsingNonZeroWinding (false);
            g.fillPath (gear);
        };
        m["library"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            for (int i = 0; i < 3; ++i)
                g.fillRoundedRectangle (0.15f + static_cast<float> (i) * 0.2f, 0.2f, 0.14f, 0.62f, 0.02f);
            g.fillPath (triangle (0.7f, 0.22f, 0.84f, 0.18f, 0.95f, 0.8f), juce::AffineTransform::translation (-0.05f, 0.02f));
        };
        // The load-sound chooser's sources: a shelf of sample boxes and books, a document
        // in front of its folder, and a stack of photographs.
        m["load-source-library"] = [line] (Graphics& g, Colour c, const Typefaces&)
        {
            line (g, 0.1f, 0.84f, 0.9f, 0.84f, 0.06f);
            // Left, top and width of the books. Their height is worked out from the shelf, 0.8 -
            // top, so they stand on one line whatever their size: the first is 0.54 high.
            const float books[][3] = { { 0.12f, 0.26f, 0.11f }, { 0.25f, 0.18f, 0.1f }, { 0.37f, 0.3f, 0.11f }, { 0.5f, 0.36f, 0.09f } };
            for (const auto& b : books)
            {
                // Set again for each book, because the two bands across the spine leave the faint
                // colour behind.
                g.setColour (c);
                g.fillRoundedRectangle (b[0], b[1], b[2], 0.8f - b[1], 0.015f);
                // Multiplies the alpha instead of replacing it, so during drawIcon's shadow pass,
                // whose colour is already translucent, the faint parts stay fainter than the rest.
                g.setColour (c.withMultipliedAlpha (0.35f));
                g.fillRect (b[0] + 0.02f, b[1] + 0.08f, b[2] - 0.04f, 0.03f);
                g.fillRect (b[0] + 0.02f, 0.68f, b[2] - 0.04f, 0.03f);
            }
            g.setColour (c);
            // The sample box on the shelf's right end, with its label and a waveform on it.
            g.drawRoundedRectangle (0.64f, 0.56f, 0.24f, 0.24f, 0.02f, 0.04f);
            g.fillRect (0.64f, 0.56f, 0.24f, 0.06f);
            waveform (g, { 0.68f, 0.66f, 0.16f, 0.1f }, 0.025f);
        };
        m["load-source-files"] = [line] (Graphics& g, Colour c, const Typefaces&)
        {
            Path folder;
            folder.startNewSubPath (0.1f, 0.3f);
            folder.lineTo (0.34f, 0.3f);
            folder.lineTo (0.41f, 0.37f);
            folder.lineTo (0.9f, 0.37f);
            folder.lineTo (0.9f, 0.84f);
            folder.lineTo (0.1f, 0.84f);
            folder.closeSubPath();
            // The picture is built from back to front: the folder's body, the page, its text lines
            // and then the front flap. The order is what places the page inside the folder, with
            // its foot behind the flap.
            g.setColour (c.withMultipliedAlpha (0.45f));
            g.fillPath (folder);
            g.setColour (c);
            strokeUnit (g, folder, 0.045f);
            // A document standing in the folder, its corner folded.
            Path page;
            page.startNewSubPath (0.3f, 0.14f);
            page.lineTo (0.58f, 0.14f);
            page.lineTo (0.7f, 0.26f);
            page.lineTo (0.7f, 0.74f);
            page.lineTo (0.3f, 0.74f);
            page.closeSubPath();
            g.setColour (c.withMultipliedAlpha (0.2f));
            g.fillPath (page);
            g.setColour (c);
            strokeUnit (g, page, 0.045f);
            Path fold;
            fold.startNewSubPath (0.58f, 0.14f);
            fold.lineTo (0.58f, 0.26f);
            fold.lineTo (0.7f, 0.26f);
            strokeUnit (g, fold, 0.035f);
            // The lowest text line, at 0.56, stays just above the flap's upper edge at 0.6, so the
            // flap drawn next does not run through it.
            for (const auto y : { 0.36f, 0.46f, 0.56f })
                line (g, 0.37f, y, 0.63f, y, 0.03f);
            // The folder's front flap over the page's foot.
            Path flap;
            flap.startNewSubPath (0.1f, 0.84f);
            flap.lineTo (0.16f, 0.6f);
            flap.lineTo (0.9f, 0.6f);
            flap.lineTo (0.9f, 0.84f);
            flap.closeSubPath();
            g.setColour (c.withMultipliedAlpha (0.7f));
            g.fillPath (flap);
            g.setColour (c);
            strokeUnit (g, flap, 0.045f);
        };
        m["load-source-photos"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            // The print behind, turned a little, then the photograph: hills under a sun.
            Path back;
            back.addRoundedRectangle (0.0f, 0.0f, 0.62f, 0.46f, 0.03f);
            g.setColour (c.withMultipliedAlpha (0.4f));
            // The print is laid out at the origin, turned about its own corner by about 12.6
            // degrees anticlockwise and moved into place last. Moving first would make the
            // rotation displace it as well.
            g.fillPath (back, juce::AffineTransform::rotation (-0.22f).translated (0.14f, 0.3f));
            const Rectangle<float> photo (0.24f, 0.32f, 0.64f, 0.48f);
            g.setColour (c.withMultipliedAlpha (0.25f));
            g.fillRoundedRectangle (photo, 0.03f);
            g.setColour (c);
            g.drawRoundedRectangle (photo, 0.03f, 0.045f);
            // The hills and the sun are placed relative to this inset, which keeps them clear of
            // the photograph's frame; moving or resizing the photo takes its contents along.
            const auto inner = photo.reduced (0.06f);
            Path hills;
            hills.startNewSubPath (inner.getX(), inner.getBottom());
            hills.lineTo (inner.getX() + 0.16f, inner.getY() + 0.14f);
            hills.lineTo (inner.getX() + 0.28f, inner.getY() + 0.26f);
            hills.lineTo (inner.getX() + 0.38f, inner.getY() + 0.1f);
            hills.lineTo (inner.getRight(), inner.getBottom());
            hills.closeSubPath();
            g.fillPath (hills);
            g.fillEllipse (inner.getRight() - 0.14f, inner.getY(), 0.1f, 0.1f);
        };
        m["user"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            g.fillEllipse (0.35f, 0.15f, 0.3f, 0.3f);
            g.fillRoundedRectangle (0.2f, 0.52f, 0.6f, 0.35f, 0.15f);
        };
        m["tool"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.25f, 0.75f, 0.6f, 0.4f, 0.12f);
            g.drawEllipse (0.55f, 0.15f, 0.3f, 0.3f, 0.1f);
        };
        m["switch-drum"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                    g.fillRoundedRectangle (0.15f + static_cast<float> (c) * 0.38f, 0.15f + static_cast<float> (r) * 0.38f, 0.32f, 0.32f, 0.05f);
        };
        m["switch-piano"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            g.drawRect (0.1f, 0.2f, 0.8f, 0.6f, 0.04f);
            // The borders between five white keys, 0.16 apart, each line centred on its border.
            for (int i = 1; i < 5; ++i)
                g.fillRect (0.1f + static_cast<float> (i) * 0.16f - 0.01f, 0.2f, 0.02f, 0.6f);
            g.setColour (c);
            // Black keys sit centred on borders 1, 2 and 4. Border 3 has none, as between E and F
            // when the five white keys are read as C to G.
            for (const auto i : { 1, 2, 4 })
                g.fillRect (0.1f + static_cast<float> (i) * 0.16f - 0.045f, 0.2f, 0.09f, 0.36f);
        };
        m["gridseq"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                {
                    // Lights one step in each column: (r + 3 * col) % 4 is zero exactly when r
                    // equals col, which gives the diagonal from the top left to the bottom right.
                    g.setColour (c.withAlpha ((r + col * 3) % 4 == 0 ? 1.0f : 0.35f));
                    g.fillRoundedRectangle (0.12f + static_cast<float> (col) * 0.2f, 0.12f + static_cast<float> (r) * 0.2f, 0.16f, 0.16f, 0.03f);
                }
        };
        m["pianoroll"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            g.setColour (c.withAlpha (0.35f));
            for (int i = 0; i < 6; ++i)
                g.fillRect (0.1f, 0.12f + static_cast<float> (i) * 0.13f, 0.8f, 0.01f);
            g.setColour (c);
            // Left, top and width of the notes; their height is fixed at 0.1.
            const float notes[][3] = { { 0.12f, 0.15f, 0.25f }, { 0.4f, 0.41f, 0.2f }, { 0.3f, 0.54f, 0.3f }, { 0.62f, 0.28f, 0.25f }, { 0.5f, 0.67f, 0.15f } };
            for (const auto& n : notes)
                g.fillRoundedRectangle (n[0], n[1], n[2], 0.1f, 0.02f);
        };
        m["songtracker"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            const float blocks[][3] = { { 0.1f, 0.2f, 0.35f }, { 0.5f, 0.2f, 0.4f }, { 0.2f, 0.45f, 0.5f }, { 0.1f, 0.7f, 0.25f }, { 0.4f, 0.7f, 0.5f } };
            for (const auto& b : blocks)
                g.fillRoundedRectangle (b[0], b[1], b[2], 0.15f, 0.03f);
        };
        m["timeline"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            line (g, 0.08f, 0.7f, 0.92f, 0.7f, 0.05f);
            for (int i = 0; i < 5; ++i)
                line (g, 0.1f + static_cast<float> (i) * 0.2f, 0.6f, 0.1f + static_cast<float> (i) * 0.2f, 0.8f, 0.035f);
            g.fillRoundedRectangle (0.18f, 0.28f, 0.3f, 0.18f, 0.03f);
            g.fillRoundedRectangle (0.55f, 0.28f, 0.25f, 0.18f, 0.03f);
        };
        m["effectsrack"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            for (int i = 0; i < 3; ++i)
            {
                const auto y = 0.14f + static_cast<float> (i) * 0.25f;
                g.setColour (c);
                g.drawRoundedRectangle (0.1f, y, 0.8f, 0.2f, 0.03f, 0.04f);
                g.fillEllipse (0.2f, y + 0.05f, 0.1f, 0.1f);
                g.fillEllipse (0.36f, y + 0.05f, 0.1f, 0.1f);
                g.fillRect (0.6f, y + 0.08f, 0.22f, 0.04f);
            }
        };
        m["plugins"] = [] (Graphics& g, Colour, const Typefaces&)
        {
            g.fillRoundedRectangle (0.2f, 0.35f, 0.6f, 0.35f, 0.06f);
            g.fillRect (0.32f, 0.15f, 0.08f, 0.22f);
            g.fillRect (0.6f, 0.15f, 0.08f, 0.22f);
            g.fillRect (0.46f, 0.68f, 0.08f, 0.2f);
        };
        m["mixericon"] = [line] (Graphics& g, Colour, const Typefaces&)
        {
            for (int i = 0; i < 3; ++i)
            {
                const auto x = 0.25f + static_cast<float> (i) * 0.25f;
                line (g, x, 0.12f, x, 0.88f, 0.04f);
                // The term (i * 2) % 3 gives 0, 2, 1, so the three caps stand at 0.25, 0.65 and
                // 0.45 and not in a straight slope.
                g.fillRoundedRectangle (x - 0.09f, 0.25f + static_cast<float> ((i * 2) % 3) * 0.2f, 0.18f, 0.12f, 0.02f);
            }
        };
        m["turntableicon"] = [] (Graphics& g, Colour c, const Typefaces&)
        {
            g.drawRoundedRectangle (0.08f, 0.12f, 0.84f, 0.76f, 0.06f, 0.05f);
            g.fillEllipse (0.14f, 0.2f, 0.6f, 0.6f);
            // The record's middle has to stand out against a disc of the icon's own colour, so its
            // colour is derived from that one instead of being fixed. The next setColour returns
            // to the icon's colour for the arm.
            g.setColour (c.contrasting().withAlpha (0.8f));
            g.fillEllipse (0.38f, 0.44f, 0.12f, 0.12f);
            g.setColour (c);
            Path arm;
            arm.startNewSubPath (0.84f, 0.2f);
            arm.lineTo (0.8f, 0.62f);
            arm.lineTo (0.66f, 0.72f);
            strokeUnit (g, arm, 0.04f);
        };
        return m;
    }

    /** The effect icons: a symbol of what each effect does. */
    void drawEffectSymbol (Graphics& g, const std::string& key, const Typefaces& faces, Colour c)
    {
        // Plots a function of t in 0..1 whose values lie roughly in -1..1. The middle of the icon
        // is zero and up is positive: 1 lands at y = 0.2 and -1 at y = 0.8. Larger values are not
        // clipped and would leave the icon.
        const auto curve = [&] (std::function<float (float)> f, float width)
        {
            Path p;
            for (int i = 0; i <= 60; ++i)
            {
                // Sixty straight pieces, enough for the six periods of the busiest curve here,
                // which leaves ten pieces to a period.
                const auto t = static_cast<float> (i) / 60.0f;
                const auto point = Point<float> (0.12f + 0.76f * t, 0.5f - 0.3f * f (t));
                if (i == 0)
                    p.startNewSubPath (point);
                else
                    p.lineTo (point);
            }
            strokeUnit (g, p, width);
        };
        const auto sine = [] (float cycles)
        { return [cycles] (float t)
          { return std::sin (t * 2.0f * pi * cycles); }; };

        if (key == "autowah" || key == "filter")
            curve ([] (float t)
                   { return t < 0.5f ? 0.3f + 0.4f * std::exp (-std::pow ((t - 0.45f) * 8.0f, 2.0f)) : 0.3f + 0.4f * std::exp (-std::pow ((t - 0.45f) * 8.0f, 2.0f)) - (t - 0.5f) * 2.2f; },
                   0.07f);
        else if (key == "bitcrush" || key == "samplerate")
            curve ([key] (float t)
                   { const auto steps = key == "bitcrush" ? 4.0f : 8.0f; return std::round (std::sin (t * 2.0f * pi) * 2.0f) / 2.0f * (key == "bitcrush" ? 1.0f : 0.8f) + 0.0f * steps; },
                   0.07f);
        else if (key == "chorus" || key == "flanger" || key == "phaser")
        {
            // The signal and a fainter copy of it, shifted by 0.8 radians, show a delayed voice
            // added to the original. The copy is drawn second and leaves the faint colour set,
            // which does no harm as nothing follows it in this branch.
            curve (sine (2.0f), 0.06f);
            g.setColour (c.withAlpha (0.5f));
            curve ([] (float t)
                   { return std::sin (t * 2.0f * pi * 2.0f + 0.8f); },
                   0.05f);
        }
        else if (key == "delay" || key == "stutter")
            for (int i = 0; i < 4; ++i)
            {
                // Each echo has 0.7 of the height of the one before, 0.6, 0.42, 0.29, 0.21, and
                // loses a fifth of the full opacity. The bars stay centred on the middle line
                // because half the height is taken off the top.
                const auto h = 0.6f * std::pow (0.7f, static_cast<float> (i));
                g.setColour (c.withAlpha (1.0f - static_cast<float> (i) * 0.2f));
                g.fillRoundedRectangle (0.15f + static_cast<float> (i) * 0.2f, 0.5f - h * 0.5f, 0.1f, h, 0.03f);
            }
        else if (key == "reverb")
            for (int i = 0; i < 4; ++i)
            {
                g.setColour (c.withAlpha (1.0f - static_cast<float> (i) * 0.22f));
                // Radii from 0.1 to 0.4 round a point at the left. The arcs run from 0.5 to pi -
                // 0.5, clockwise from twelve o'clock, so they open to the right like spreading
                // waves.
                const auto r = 0.1f + static_cast<float> (i) * 0.1f;
                Path arc;
                arc.addCentredArc (0.25f, 0.5f, r, r, 0.0f, 0.5f, pi - 0.5f, true);
                strokeUnit (g, arc, 0.05f);
            }
        else if (key == "tremolo" || key == "tapewobble" || key == "vinyl")
            curve ([key] (float t)
                   { return (key == "tremolo" ? (0.5f + 0.5f * std::sin (t * 2.0f * pi * 2.0f)) : 1.0f) * std::sin (t * 2.0f * pi * (key == "vinyl" ? 6.0f : 4.0f) + (key == "tapewobble" ? std::sin (t * 9.0f) : 0.0f)); },
                   0.05f);
        else if (key == "gain" || key == "limiter" || key == "overcompensator" || key == "qvx160" || key == "ducker" || key == "gate")
        {
            // A transfer curve: straight, then bending or clamping.
            Path p;
            // Input runs to the right and output upwards, so the curves begin in the lower left
            // corner.
            p.startNewSubPath (0.15f, 0.85f);
            if (key == "gate")
            {
                // A closed gate keeps the output at the floor up to x = 0.4, then jumps to y =
                // 0.6. That point lies on the diagonal from (0.15, 0.85) to (0.85, 0.15), so above
                // the threshold the signal passes unchanged.
                p.lineTo (0.4f, 0.85f);
                p.lineTo (0.4f, 0.6f);
                p.lineTo (0.85f, 0.15f);
            }
            else if (key == "gain")
                p.lineTo (0.85f, 0.15f);
            else
            {
                // The others rise in a straight line and then bend. The limiter's curve ends at
                // the height where its bend began, 0.4, while the compressors' curves go on rising
                // to 0.28.
                p.lineTo (0.5f, 0.4f);
                p.quadraticTo (0.6f, 0.3f, 0.85f, key == "limiter" ? 0.4f : 0.28f);
            }
            g.drawRect (0.12f, 0.12f, 0.76f, 0.76f, 0.03f);
            strokeUnit (g, p, 0.07f);
        }
        else if (key == "graphiceq" || key == "qv560")
            for (int i = 0; i < 6; ++i)
            {
                const auto x = 0.17f + static_cast<float> (i) * 0.13f;
                g.setColour (c.withAlpha (0.4f));
                g.fillRect (x - 0.01f, 0.15f, 0.02f, 0.7f);
                g.setColour (c);
                // A rectified sine sets the caps to different heights between 0.3 and 0.65 of the
                // icon, the same ones in every build, so the row looks like an equalizer in use.
                g.fillRoundedRectangle (x - 0.05f, 0.3f + 0.35f * std::abs (std::sin (static_cast<float> (i) * 1.3f)), 0.1f, 0.07f, 0.02f);
            }
        else if (key == "saturation" || key == "blockbusta" || key == "thicc")
            curve ([] (float t)
                   { return std::tanh (3.0f * std::sin (t * 2.0f * pi * 1.5f)); },
                   0.08f);
        else if (key == "stereowidth")
        {
            g.drawEllipse (0.15f, 0.3f, 0.4f, 0.4f, 0.06f);
            g.drawEllipse (0.45f, 0.3f, 0.4f, 0.4f, 0.06f);
        }
        else if (key == "trenshaper")
            curve ([] (float t)
                   { return t < 0.15f ? t / 0.15f : std::exp (-(t - 0.15f) * 5.0f) * 1.0f - 0.6f * (1.0f - std::exp (-(t - 0.15f) * 5.0f)); },
                   0.07f);
        else
            textIn (g, faces, juce::String (key).toUpperCase().substring (0, 2), { 0.0f, 0.0f, 1.0f, 1.0f }, 0.5f);
    }

    Image makeImage (int w, int h, bool alpha)
    {
        // The fourth argument clears the pixels, so an image with alpha starts fully transparent,
        // which the drawings rely on where they paint nothing. The software image type keeps the
        // pixels in ordinary memory, where the grain and shading functions work on them directly.
        // An Image is a handle, so returning one by value does not copy its pixels.
        return Image (alpha ? Image::ARGB : Image::RGB, w, h, true, juce::SoftwareImageType());
    }

    /** An icon: the pictogram in light grey on a transparent square, with a soft dark edge so it reads on light panels too. */
    Image drawIcon (int w, int h, const std::function<void (Graphics&, Colour)>& paint)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        // The unit square is scaled to the shorter side and centred along the longer one: an icon
        // of 120 x 100 gets a scale of 100 and is moved 10 pixels to the right.
        const auto side = static_cast<float> (std::min (w, h));
        const auto transform = juce::AffineTransform::scale (side).translated ((static_cast<float> (w) - side) * 0.5f, (static_cast<float> (h) - side) * 0.5f);
        {
            // Restores the transform when the block ends. addTransform combines with what is
            // already set, so without this the ink pass would be scaled twice and land far outside
            // the image.
            const Graphics::ScopedSaveState saved (g);
            g.addTransform (transform.translated (0.0f, side * 0.02f));
            // The first pass paints the whole pictogram in translucent black, 2 percent of the
            // side lower. The second pass covers it except along the lower edges, which is the
            // dark edge that sets the icon off from a light panel.
            const auto shadow = Colour (0x90000000);
            g.setColour (shadow);
            paint (g, shadow);
        }
        g.addTransform (transform);
        const auto ink = Colour (0xffe8e6e0);
        g.setColour (ink);
        paint (g, ink);
        // Shading comes last, as it changes finished pixels. It runs over the image's full height,
        // not the pictogram's, so icons of one size are lit alike whatever their shape.
        shadeFromAbove (image, 24.0f);
        return image;
    }

    // ---- Face parts -------------------------------------------------------------------------

    const Colour keyGrey (0xff5a5d63);
    const Colour keyRed (0xffc7352b);
    const Colour panelGrey (0xff3a3c40);

    Image keyImage (int w, int h, Colour face, bool pressed)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        // Leaves 7 percent free on the sides and 9 percent below, because drawCap's shadow spreads
        // beyond the area it is given, mostly downwards.
        const auto area = bounds (image).reduced (static_cast<float> (w) * 0.07f, static_cast<float> (h) * 0.07f).withTrimmedBottom (static_cast<float> (h) * 0.02f);
        drawCap (g, area, static_cast<float> (w) * 0.1f, face, pressed);
        return image;
    }

    Image padImage (int w, int h)
    {
        auto image = makeImage (w, h, false);
        {
            Graphics g (image);
            const auto area = bounds (image);
            g.fillAll (Colour (0xff1b1c1e));
            const auto cap = area.reduced (static_cast<float> (w) * 0.035f);
            const auto corner = static_cast<float> (w) * 0.09f;
            // The rubber rolls off over a soft edge: concentric steps from the gap's dark to the cap's grey.
            for (int i = 0; i < 10; ++i)
            {
                // t goes from 0 to 1 in ten steps, and later steps cover the middle of earlier
                // ones. For a pad 500 pixels wide the inset grows from 0 to 20 pixels, while the
                // corner radius shrinks from 45 to 35, so the outlines stay roughly parallel round
                // the corners.
                const auto t = static_cast<float> (i) / 9.0f;
                g.setColour (Colour (0xff202124).interpolatedWith (Colour (0xff3d3f43), t));
                g.fillRoundedRectangle (cap.reduced (t * static_cast<float> (w) * 0.04f), corner - t * static_cast<float> (w) * 0.02f);
            }
            // Inset by 4.5 percent, just inside the last of the ten steps at 4 percent, so the
            // steps remain visible as a narrow rolled edge.
            const auto top = cap.reduced (static_cast<float> (w) * 0.045f);
            g.setGradientFill (ColourGradient (Colour (0xff46484d), top.getCentreX(), top.getY() + top.getHeight() * 0.3f, Colour (0xff303236), top.getRight(), top.getBottom(), true));
            g.fillRoundedRectangle (top, corner * 0.7f);
            g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.10f), top.getX(), top.getY(), juce::Colours::white.withAlpha (0.0f), top.getX(), top.getCentreY(), false));
            g.fillRoundedRectangle (top, corner * 0.7f);
        }
        // Small square cells give rubber its even speckle instead of a brushed look. The grain is
        // added after the block above has closed the Graphics, over the cap and the gap alike.
        addGrain (image, 5.0f, 3.0f, 3.0f, 2, 7);
        return image;
    }

    /** The LCD: bezel and backlit glass. The display draws a negative source with its colour
        channels inverted, so that source keeps the glass as it is (it shows dark) and carries its
        bezel pre-inverted (it shows as usual). */
    Image lcdGlass (int w, int h, bool glare, bool negative)
    {
        auto image = makeImage (w, h, true);
        const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
        // The glass lies between fixed margins, given as shares of the picture: 4.9 percent left,
        // 4.7 right, 14.1 above and 14.5 below. At 1000 x 400 it starts at (49, 56.4) and measures
        // 904 x 285.6. The negative branch below uses the same rectangle, so the two cannot drift
        // apart.
        const Rectangle<float> glass (0.049f * fw, 0.141f * fh, fw * (1.0f - 0.049f - 0.047f), fh * (1.0f - 0.141f - 0.145f));
        {
            Graphics g (image);
            const auto area = bounds (image);
            // The bezel: black plastic that slopes down to the glass.
            g.setColour (Colour (0xff111213));
            g.fillRoundedRectangle (area, fh * 0.06f);
            verticalFill (g, area.reduced (fh * 0.02f), Colour (0xff2c2e31), Colour (0xff151617));
            g.fillRoundedRectangle (area.reduced (fh * 0.02f), fh * 0.05f);
            g.setColour (Colour (0xff0a0a0a));
            g.fillRect (glass.expanded (fh * 0.015f));

            g.setGradientFill (ColourGradient (Colour (0xffa9c2a2), glass.getCentreX(), glass.getCentreY(), Colour (0xff9bb596), glass.getX(), glass.getY(), true));
            g.fillRect (glass);
            // The glass sits behind the bezel: a shadow along its top edge.
            g.setGradientFill (ColourGradient (Colour (0x30000000), glass.getX(), glass.getY(), Colour (0x00000000), glass.getX(), glass.getY() + fh * 0.05f, false));
            g.fillRect (glass);
            if (glare)
            {
                // The reflection is a slanted band a quarter of the glass wide: from 55 to 80
                // percent along the top edge, from 20 to 45 percent along the bottom. It is drawn
                // after the glass and its shadow, and stays within the glass because its corners
                // lie on the edges.
                Path band;
                band.startNewSubPath (glass.getX() + glass.getWidth() * 0.55f, glass.getY());
                band.lineTo (glass.getX() + glass.getWidth() * 0.8f, glass.getY());
                band.lineTo (glass.getX() + glass.getWidth() * 0.45f, glass.getBottom());
                band.lineTo (glass.getX() + glass.getWidth() * 0.2f, glass.getBottom());
                band.closeSubPath();
                g.setColour (juce::Colours::white.withAlpha (0.07f));
                g.fillPath (band);
            }
        }
        if (negative)
        {
            // Rounds the glass outwards to whole pixels, so a row or column that the glass covers
            // in part, such as the one at 56.4, counts as glass and keeps its colours.
            const auto inside = glass.getSmallestIntegerContainer();
            const Image::BitmapData pixels (image, Image::BitmapData::readWrite);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (! inside.contains (x, y))
                    {
                        const auto c = pixels.getPixelColour (x, y);
                        // Taking 255 - v twice gives v again, so a bezel tone of 0x11 is stored as
                        // 0xee and comes out as 0x11 once the display has inverted it. Alpha is
                        // kept, or the rounded corners would turn opaque.
                        pixels.setPixelColour (x, y, Colour (static_cast<std::uint8_t> (255 - c.getRed()), static_cast<std::uint8_t> (255 - c.getGreen()), static_cast<std::uint8_t> (255 - c.getBlue()), c.getAlpha()));
                    }
        }
        return image;
    }

    /** Panel metal: a vertical gradient with grain that wraps, so the image tiles without seams. */
    Image metal (int w, int h, bool alpha, Colour top, Colour bottom, float grain, float cellW, float cellH, std::uint32_t seed)
    {
        auto image = makeImage (w, h, alpha);
        {
            Graphics g (image);
            // verticalFill leaves the gradient set and fillAll spreads it over the image. Only the
            // grain wraps in both directions: the gradient meets itself from top to bottom only
            // when both colours are equal, as for bg-texture.png and faders-bg.png; with two
            // colours the image repeats sideways.
            verticalFill (g, bounds (image), top, bottom);
            g.fillAll();
        }
        // The grain's cell sizes decide the look: long and low cells brush the metal sideways,
        // narrow and tall ones upright. The seed separates panels that would otherwise show the
        // same streaks.
        addGrain (image, grain, cellW, cellH, 3, seed);
        return image;
    }

    /** A case edge: an extrusion shaded across its short side, light on the side facing up. */
    Image border (int w, int h)
    {
        auto image = makeImage (w, h, true);
        {
            Graphics g (image);
            const auto area = bounds (image);
            // An image narrower than it is high is an upright edge and is shaded from left to
            // right; otherwise it is shaded from top to bottom, with a lighter start because that
            // side faces the light.
            const auto across = w < h;
            const auto gradient = across ? ColourGradient (Colour (0xff2b2c2f), 0.0f, 0.0f, Colour (0xff1a1b1d), static_cast<float> (w), 0.0f, false)
                                         : ColourGradient (Colour (0xff55575c), 0.0f, 0.0f, Colour (0xff1c1d1f), 0.0f, static_cast<float> (h), false);
            auto shaded = gradient;
            // A third colour at 30 percent makes the ridge of the extrusion. The thin light line
            // drawn below sits at the same 30 percent, so the two have to be moved together.
            shaded.addColour (0.3, Colour (0xff4a4c51));
            g.setGradientFill (shaded);
            g.fillRect (area);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            if (across)
                g.fillRect (area.withWidth (1.5f).withX (static_cast<float> (w) * 0.3f));
            else
                g.fillRect (area.withHeight (1.5f).withY (static_cast<float> (h) * 0.3f));
        }
        // The streaks run along the edge's length: cells 4 wide and 400 high for an upright edge,
        // the reverse for a flat one.
        addGrain (image, 4.0f, w < h ? 4.0f : 400.0f, w < h ? 400.0f : 4.0f, 2, 11);
        return image;
    }

    Image background (int w, int h, const std::string& name)
    {
        auto image = makeImage (w, h, false);
        // The pixels are opened for writing alone, which fits because the loops set each of them
        // once and do not read what was there.
        const Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
        const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Position relative to the centre, from -0.5 to 0.5. The vignette falls with the
                // squared distance: 1 in the middle and 0.75 in the corners, where both squares
                // are 0.25.
                const auto nx = static_cast<float> (x) / fw - 0.5f, ny = static_cast<float> (y) / fh - 0.5f;
                const auto vignette = 1.0f - 0.5f * (nx * nx + ny * ny);
                Colour c;
                if (name == "marblebackground.jpg")
                {
                    // Large, soft noise that bends the veins. Without it the sine on the next line
                    // would draw straight, evenly spaced diagonal stripes.
                    const auto warp = grainAt (x, y, w, h, 500.0f, 500.0f, 4, 21);
                    const auto vein = std::abs (std::sin ((static_cast<float> (x) * 0.6f + static_cast<float> (y)) * 0.004f + warp * 4.0f));
                    // Veins lie where the sine crosses zero. The eighth power keeps them thin: at
                    // vein = 0 the stone darkens by 70, at 0.1 by about 30 and at 0.5 by less than
                    // 1. A fine mottling of up to 6 steps is added on top.
                    const auto v = 225.0f - 70.0f * std::pow (1.0f - vein, 8.0f) + 6.0f * grainAt (x, y, w, h, 40.0f, 40.0f, 2, 22);
                    c = Colour::fromFloatRGBA (v * vignette / 255.0f, v * vignette / 255.0f, (v + 4.0f) * vignette / 255.0f, 1.0f);
                }
                else if (name == "stonebackground.jpg")
                {
                    // Five octaves on 300-pixel cells give coarse blotches with fine detail, 30
                    // steps to either side of a mid grey; the different offsets for red, green and
                    // blue below warm it slightly.
                    const auto v = 118.0f + 30.0f * grainAt (x, y, w, h, 300.0f, 300.0f, 5, 31);
                    c = Colour::fromFloatRGBA ((v + 6.0f) * vignette / 255.0f, (v + 2.0f) * vignette / 255.0f, (v - 4.0f) * vignette / 255.0f, 1.0f);
                }
                else
                {
                    // The remaining name gets dark brushed metal: cells 900 wide and 6 high. This
                    // evaluates the noise at each pixel through grainAt and does not use
                    // addGrain's shortcut for streaks.
                    const auto v = 46.0f + 10.0f * grainAt (x, y, w, h, 900.0f, 6.0f, 3, 41);
                    c = Colour::fromFloatRGBA (v * vignette / 255.0f, v * vignette / 255.0f, (v + 3.0f) * vignette / 255.0f, 1.0f);
                }
                pixels.setPixelColour (x, y, c);
            }
        return image;
    }

    /** A mixer strip: every part at the fractions where the strip component places its
        controls and regions (the knob seats and their scales, the FX key or the master's chain
        display, the group display and its step keys, the meter window with its unlit LEDs,
        the fader's slot with the dB marks of its law, mute and solo, the name strip, the
        master's run/stop well). The live parts (knobs, cap, lit LEDs, texts) are drawn over it. */
    Image mixerStrip (int w, int h, bool dark, bool master, bool group, const Typefaces& faces)
    {
        namespace geo = tulo::stripGeometry;
        // Master takes precedence over group, and a strip that is neither is a pad's. The look
        // selects the meter and the fader's place and law further down, so these follow the same
        // choice as the drawing.
        const auto look = master ? geo::masterLook : group ? geo::groupLook
                                                           : geo::padLook;
        const auto base = dark ? Colour (0xff2a2b2e) : Colour (0xff8d9096);
        // Upright brushing, made before the Graphics is opened. The seed is the same for all
        // strips, so strips of one size have matching metal.
        auto image = metal (w, h, false, base.brighter (0.1f), base.darker (0.2f), 4.0f, 6.0f, 500.0f, 51);
        Graphics g (image);
        const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
        // Turns a box given in fractions of the strip into pixels. The geometry is shared with the
        // strip component through the header, so a control that moves there moves in this picture
        // as well; fixed pixel positions here would break that.
        const auto box = [fw, fh] (const geo::Box& b)
        { return Rectangle<float> (b.x * fw, b.y * fh, b.w * fw, b.h * fh); };
        // Legends in the colour the strip letters its labels with; the LCD glass of the displays.
        const auto ink = dark ? Colour (0xffb9b2ab) : Colour (0xff241e1a);
        const auto keyFace = dark ? Colour (0xff45484e) : Colour (0xffc9ccd2);
        const Colour glass (0xff459a90);
        // The smallest legend: 27 units of a 1686-unit strip read 9 pixels at the desk's
        // smallest default size.
        const auto legend = fh * 27.0f / 1686.0f;

        // A dark line down the left edge and a light one down the right: strips standing side by
        // side show the pair as a groove between them.
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (0.0f, 0.0f, 2.0f, fh);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (fw - 2.0f, 0.0f, 2.0f, fh);
        if (master || group)
        {
            g.setColour ((master ? Colour (0xffc7352b) : Colour (0xff3f7fbf)).withAlpha (0.8f));
            g.fillRect (0.0f, 0.0f, fw, fh * 0.012f);
        }

        // A sunken part: a dark surround first, the fill over it, then a faint light outline just
        // outside the surround. The surround and outline reach about 3 pixels beyond the area
        // whatever the strip's size.
        const auto recess = [&g] (Rectangle<float> area, float corner, Colour fill)
        {
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRoundedRectangle (area.expanded (2.0f), corner + 2.0f);
            g.setColour (fill);
            g.fillRoundedRectangle (area, corner);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawRoundedRectangle (area.expanded (2.5f), corner + 2.5f, 1.0f);
        };
        const auto lcdWindow = [&] (Rectangle<float> bezel, Rectangle<float> lcd)
        {
            // The corner radii follow the heights of the bezel and the glass. The bezel is drawn
            // first, so the glass has to lie inside it to leave a frame.
            recess (bezel, bezel.getHeight() * 0.15f, Colour (0xff141517));
            g.setGradientFill (ColourGradient (glass.brighter (0.15f), lcd.getX(), lcd.getY(), glass.darker (0.25f), lcd.getX(), lcd.getBottom(), false));
            g.fillRoundedRectangle (lcd, lcd.getHeight() * 0.12f);
        };
        const auto key = [&] (Rectangle<float> area, const juce::String& text)
        {
            drawCap (g, area.reduced (fw * 0.01f, fh * 0.002f), fw * 0.03f, keyFace, false);
            g.setColour (dark ? Colour (0xffd8d4cc) : Colour (0xff241e1a));
            // Cutting 8 percent off the bottom raises the centred text by 4 percent of the key's
            // height, onto the cap's face, which sits higher than the middle because drawCap
            // leaves more skirt below it.
            textIn (g, faces, text, area.withTrimmedBottom (area.getHeight() * 0.08f), legend);
        };

        // Knob seats, each with its scale from -135 to +135 degrees.
        const auto seat = [&] (const geo::KnobPlace& place)
        {
            const Point<float> c (place.cx * fw, place.cy * fh);
            // The radius is a share of the width and is used in both directions, so seats stay
            // round whatever the strip's proportions, while their centres follow width and height
            // separately.
            const auto r = place.r * fw;
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillEllipse (Rectangle<float> (2.16f * r, 2.16f * r).withCentre (c.translated (0.0f, r * 0.03f)));
            g.setColour (ink.withAlpha (0.75f));
            for (int i = 0; i <= 10; ++i)
            {
                // Eleven marks over 270 degrees, 27 apart: i = 0 gives -135, i = 5 gives 0,
                // straight up, and i = 10 gives +135. The ends and the middle get longer marks,
                // and the marks begin at 1.15 r, clear of the seat's dark disc at 1.08 r.
                const auto a = (-0.75f + 1.5f * static_cast<float> (i) / 10.0f) * pi;
                const Point<float> dir (std::sin (a), -std::cos (a));
                const auto outer = i == 0 || i == 5 || i == 10 ? 1.34f : 1.27f;
                g.drawLine ({ c + dir * (r * 1.15f), c + dir * (r * outer) }, std::max (1.5f, r * 0.035f));
            }
        };
        // The master has separate knob tables for its dark and light versions; pad and group
        // strips share one table in both.
        if (master)
            for (const auto& place : dark ? geo::masterKnobsDark : geo::masterKnobsLight)
                seat (place);
        else
            for (const auto& place : geo::channelKnobs)
                seat (place);

        // The FX key, or the master's chain display that opens the effects.
        if (master)
            lcdWindow (box (geo::masterFx), box (dark ? geo::masterChainDark : geo::masterChainLight));
        else
            key (box (geo::channelFx), "FX");

        // The pad's group display and its step keys.
        if (look == geo::padLook)
        {
            // Present on pad strips alone; group and master strips leave this space as plain
            // metal.
            lcdWindow (box (geo::groupDisplay), box (geo::groupTextRect));
            for (const auto& part : { geo::groupMinus, geo::groupPlus })
            {
                const auto area = box (part);
                drawCap (g, area.reduced (fw * 0.01f, fh * 0.001f), fw * 0.025f, keyFace, false);
                const auto c = area.getCentre();
                // Sizes the sign by the key's height: 100 pixels give bars 44 long and 6.6 thick.
                const auto arm = area.getHeight() * 0.22f;
                g.setColour (ink);
                g.fillRect (Rectangle<float> (2.0f * arm, arm * 0.3f).withCentre (c));
                // Both keys get the level bar, and the upright one is added where the box's x
                // equals that of the plus key. This tells the two apart as long as they stand side
                // by side and not one above the other.
                if (part.x == geo::groupPlus.x)
                    g.fillRect (Rectangle<float> (arm * 0.3f, 2.0f * arm).withCentre (c));
            }
        }

        // The meter's window and its LEDs, unlit; the meter lights them.
        {
            const auto window = box (geo::meterFor (look));
            recess (window, fw * 0.02f, Colour (0xff0e0f10));
            // The segment layout is read from the geometry as shares of the meter window, so the
            // unlit LEDs painted here can line up with what is drawn over them live.
            const auto& m = geo::meterSegmentsFor (look);
            for (int i = 0; i < m.count; ++i)
            {
                // The segments run evenly from 0 dB at the top to -60 dB at the last. With 21
                // segments the step is 3 dB: the first two, 0 and -3, are red, the next three down
                // to -12 are yellow and the rest green. A single segment would divide by zero, so
                // it is taken as 0 dB.
                const auto threshold = m.count <= 1 ? 0.0f : -60.0f * static_cast<float> (i) / static_cast<float> (m.count - 1);
                const auto lamp = threshold >= -3.0f ? Colour (0xffe8342b) : threshold >= -12.0f ? Colour (0xffe8c22b)
                                                                                                 : Colour (0xff3fd44b);
                // The unlit LEDs show their own colour at 16 percent, so the red and yellow zones
                // can be seen before there is a signal.
                g.setColour (lamp.withAlpha (0.16f));
                // The left and right columns of a segment share one y and one height; they differ
                // just in where they begin and end across the window.
                const auto y = window.getY() + (m.firstTop + static_cast<float> (i) * m.pitch) * window.getHeight();
                const auto height = m.segmentHeight * window.getHeight();
                g.fillRect (window.getX() + m.leftFrom * window.getWidth(), y, (m.leftTo - m.leftFrom) * window.getWidth(), height);
                g.fillRect (window.getX() + m.rightFrom * window.getWidth(), y, (m.rightTo - m.rightFrom) * window.getWidth(), height);
            }
        }

        // The fader's slot between the ends its cap travels, marked where the law puts its dB.
        {
            const auto& place = geo::faderFor (look, dark);
            // The marks come from the law's own table and not from a second formula, so the
            // printed scale changes together with the law.
            const auto& law = tulo::faderLawFor (look, dark);
            const auto x = place.x * fw;
            const auto top = place.top * fh, bottom = place.bottom * fh;
            const auto slotWidth = fw * 0.03f;
            recess ({ x - slotWidth * 0.5f, top, slotWidth, bottom - top }, slotWidth * 0.5f, Colour (0xff0c0c0d));
            // Half the width of the cap that travels over this slot, taken as the wider of two
            // measures: its share of the strip's width and one worked out from its height. The
            // ticks start beyond it on both sides, so the cap does not cover them.
            const auto capHalf = std::max (geo::capArtWidth / geo::artWidth (look) * fw, 0.453125f * geo::capHeight * fh) * 0.5f;
            const auto tickFrom = x + capHalf + fw * 0.012f, tickLength = fw * 0.045f;
            // One label for each position of the law, matched by index. The two lists have to stay
            // in the same order, and the law may have at most ten positions, or the loop reads
            // past the end of this array.
            const char* const marks[] = { "OFF", "-40", "-30", "-20", "-15", "-10", "-5", "0", "+5", "+12" };
            g.setFont (faces.displayFont (legend));
            for (std::size_t i = 0; i < law.positions.size(); ++i)
            {
                // A position of 0 is the bottom of the travel and 1 the top. With top = 400 and
                // bottom = 1400, a position of 0.75 lands at y = 650.
                const auto y = bottom - law.positions[i] * (bottom - top);
                // Compares exactly, so the law has to hold 0 dB as a plain 0 and not as a computed
                // value close to it. That mark is drawn at full strength and 1.3 times as long.
                const auto unity = law.gainsDb[i] == 0.0f;
                g.setColour (ink.withAlpha (unity ? 1.0f : 0.8f));
                g.fillRect (tickFrom, y - 1.0f, tickLength * (unity ? 1.3f : 1.0f), 2.0f);
                g.fillRect (x - capHalf - fw * 0.012f - tickLength * 0.6f, y - 1.0f, tickLength * 0.6f, 2.0f);
                // The label's box is one legend high and centred on the tick, and its width is
                // what remains up to the strip's right edge less a small margin.
                const Rectangle<float> text (tickFrom + tickLength * 1.4f, y - legend * 0.5f, fw - (tickFrom + tickLength * 1.4f) - fw * 0.015f, legend);
                g.drawText (marks[i], text, juce::Justification::centredLeft, false);
            }
        }

        if (master)
        {
            // The run/stop button's well and its lamp's socket; the button is drawn over it.
            const auto button = box (geo::runStopButton (fh / fw));
            recess (button.expanded (button.getWidth() * 0.06f), button.getWidth() * 0.12f, Colour (0xff111213));
            const auto lamp = box (geo::runStopLed (fh / fw));
            g.setColour (Colour (0xff0e0e0f));
            g.fillEllipse (lamp.expanded (lamp.getWidth() * 0.2f));
            g.setColour (ink);
            // The master strip ends here: it carries its title at the foot and returns before the
            // mute and solo keys and the name strip, which belong to the other two kinds.
            textIn (g, faces, "MASTER", { 0.0f, fh * 0.935f, fw, fh * 0.04f }, fh * 0.032f);
            return image;
        }

        // Mute and solo, their lamps' sockets, and the name strip at the foot.
        key (box (geo::mute), "MUTE");
        key (box (geo::solo), "SOLO");
        // The sockets are round whatever the shape of their boxes: both sides are taken from the
        // box's height and centred in it.
        for (const auto& socket : { geo::muteLedRect, geo::soloLedRect })
        {
            const auto area = box (socket);
            g.setColour (Colour (0xff0e0e0f));
            g.fillEllipse (area.withSizeKeepingCentre (area.getHeight() * 0.9f, area.getHeight() * 0.9f));
        }
        const auto plate = box (geo::namePlate);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRoundedRectangle (plate.expanded (2.0f), fw * 0.02f + 2.0f);
        verticalFill (g, plate, dark ? Colour (0xff222326) : Colour (0xffece7da), dark ? Colour (0xff18191b) : Colour (0xffd9d3c3));
        g.fillRoundedRectangle (plate, fw * 0.02f);
        return image;
    }

    Image rackFrame (int w, int h, const std::string& name)
    {
        // The variant is read from the file name: "hover" adds the blue frame and "filled" leaves
        // the middle open. The two are independent, so a name may contain both.
        const auto hover = name.find ("hover") != std::string::npos;
        const auto filled = name.find ("filled") != std::string::npos;
        auto image = makeImage (w, h, true);
        {
            Graphics g (image);
            const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
            const auto rail = fw * 0.04f;
            // A filled slot has no back panel, so its middle stays transparent between the rails
            // and what is in the rack can show through. addGrain skips those transparent pixels.
            if (! filled)
            {
                verticalFill (g, bounds (image), Colour (0xff141516), Colour (0xff1d1e20));
                g.fillRect (rail, 0.0f, fw - 2.0f * rail, fh);
            }
            for (const auto x : { 0.0f, fw - rail })
            {
                g.setGradientFill (ColourGradient (Colour (0xff6b6e74), x, 0.0f, Colour (0xff3a3c40), x + rail, 0.0f, false));
                g.fillRect (x, 0.0f, rail, fh);
                g.setColour (Colour (0xff0e0e0f));
                // Slots start at 12 percent of the height and repeat every 30, so each rail gets
                // three, at 12, 42 and 72 percent; the next would begin below the image.
                for (float y = fh * 0.12f; y < fh; y += fh * 0.3f)
                    g.fillRoundedRectangle (x + rail * 0.3f, y, rail * 0.4f, rail * 0.25f, rail * 0.1f);
            }
            if (hover)
            {
                g.setColour (Colour (0xff8fc7ff).withAlpha (0.45f));
                g.drawRect (bounds (image).reduced (rail, 0.0f), 6.0f);
            }
        }
        addGrain (image, 3.0f, 3.0f, 300.0f, 2, 61);
        return image;
    }

    Image screwImage (int w, int h)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        const auto area = bounds (image).reduced (static_cast<float> (w) * 0.06f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (area.translated (0.0f, static_cast<float> (h) * 0.03f));
        g.setGradientFill (ColourGradient (Colour (0xffd0d2d6), area.getX(), area.getY(), Colour (0xff55575b), area.getRight(), area.getBottom(), false));
        g.fillEllipse (area);
        const auto c = area.getCentre();
        const auto r = area.getWidth() * 0.5f;
        Path slot;
        // The slot is laid out round the origin so that it can be turned about its own middle and
        // then moved to the screw's centre. It is filled twice, a quarter turn apart, which makes
        // the cross.
        slot.addRoundedRectangle (-r * 0.75f, -r * 0.09f, r * 1.5f, r * 0.18f, r * 0.05f);
        g.setColour (Colour (0xff202124));
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f).translated (c));
        g.fillPath (slot, juce::AffineTransform::rotation (0.6f + pi * 0.5f).translated (c));
        return image;
    }

    Image recordImage (int w, int h)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        const auto side = static_cast<float> (std::min (w, h));
        // A square of the shorter side in the middle of the picture, so the record stays round in
        // a picture that is not square.
        const auto disc = Rectangle<float> (side, side).withCentre (bounds (image).getCentre());
        g.setColour (Colour (0xff0d0d0e));
        g.fillEllipse (disc);
        const auto c = disc.getCentre();
        // About ninety rings from 0.17 of the side, just outside the label's radius of 0.16, to
        // just inside the rim. The step is a share of the side, so the number of rings stays the
        // same at every size.
        for (float r = side * 0.17f; r < side * 0.49f; r += side * 0.0035f)
        {
            // The opacity swings between one half and full with the ring's radius in pixels, which
            // groups the rings into lighter and darker bands like the tracks of a record.
            g.setColour (Colour (0xff262729).withAlpha (0.5f + 0.5f * std::sin (r * 0.7f) * std::sin (r * 0.7f)));
            g.drawEllipse (Rectangle<float> (2.0f * r, 2.0f * r).withCentre (c), 1.0f);
        }
        // The sheen of the vinyl: two opposite light wedges.
        for (const auto a : { -0.6f, pi - 0.6f })
        {
            Path wedge;
            // The inner cut-out of 0.34 is a share of the disc, so the wedge starts at a radius of
            // 0.17 of the side, where the rings begin, and leaves the label alone. The two wedges
            // are half a turn apart and half a radian wide.
            wedge.addPieSegment (disc, a - 0.25f, a + 0.25f, 0.34f);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.fillPath (wedge);
        }
        const auto label = Rectangle<float> (side * 0.32f, side * 0.32f).withCentre (c);
        g.setGradientFill (ColourGradient (Colour (0xffd4452f), label.getX(), label.getY(), Colour (0xff8c2416), label.getRight(), label.getBottom(), false));
        g.fillEllipse (label);
        g.setColour (Colour (0xfff0e6d2));
        g.drawEllipse (label.reduced (side * 0.02f), side * 0.004f);
        g.setColour (Colour (0xff0d0d0e));
        g.fillEllipse (Rectangle<float> (side * 0.02f, side * 0.02f).withCentre (c));
        return image;
    }

    // The turntable's pictures share its design space: one unit is one pixel of the 1760 × 2098
    // deck body. The deck places the platter, the tonearm's pivot and its buttons at these points.
    constexpr float deckPivotX = 412.0f, deckPivotY = 248.0f;
    // The platter covers x from 141 to 1601 and y from 493 to 1953 in these units. deckBase draws
    // its well from these values, and tonearmOverlay takes the pivot from the line above.
    constexpr float platterX = 871.0f, platterY = 1223.0f, platterRadius = 730.0f;

    /** The tonearm lying along +x from its pivot, picture pixel (309, 86); the deck turns it. */
    Image tonearm (int w, int h)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        // Design units to pixels, with a separate scale for each axis. The numbers below are
        // positions in a picture of 1506 x 347 and stay valid at other output sizes.
        const auto sx = static_cast<float> (w) / 1506.0f, sy = static_cast<float> (h) / 347.0f;
        const Point<float> pivot (309.0f * sx, 86.0f * sy);
        // The tube runs out from the pivot and bends down to the headshell.
        Path tube;
        // The tube starts 200 units behind the pivot, under the counterweight, which reaches from
        // 300 to 150 units behind it and hides the tube's end.
        tube.startNewSubPath (pivot.x - 200.0f * sx, pivot.y);
        tube.lineTo (1150.0f * sx, pivot.y);
        tube.quadraticTo (1260.0f * sx, pivot.y, 1300.0f * sx, 200.0f * sy);
        g.setColour (Colour (0xff2a2b2e));
        // The same path, 34 wide and 6 lower, serves as the tube's shadow. The tube itself is 28
        // wide, so the shadow shows 9 units below it and is hidden above it.
        g.strokePath (tube, juce::PathStrokeType (34.0f * sy, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), juce::AffineTransform::translation (0.0f, 6.0f * sy));
        // The gradient spans just the thickness of the straight part, 16 units either side of the
        // pivot's height. Below that, where the tube bends down, the dark end colour continues.
        g.setGradientFill (ColourGradient (Colour (0xffeceef2), 0.0f, pivot.y - 16.0f * sy, Colour (0xff7a7d83), 0.0f, pivot.y + 16.0f * sy, false));
        g.strokePath (tube, juce::PathStrokeType (28.0f * sy, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Counterweight behind the pivot, the pivot's bearing, the headshell and its cartridge.
        const Rectangle<float> weight (pivot.x - 300.0f * sx, pivot.y - 70.0f * sy, 150.0f * sx, 140.0f * sy);
        g.setGradientFill (ColourGradient (Colour (0xff55585e), 0.0f, weight.getY(), Colour (0xff1c1d20), 0.0f, weight.getBottom(), false));
        g.fillRoundedRectangle (weight, 24.0f * sy);
        // The bearing is sized with sy in both directions so that it stays round. Without a
        // pointer the last colour is not used.
        drawKnobCap (g, Rectangle<float> (130.0f * sy, 130.0f * sy).withCentre (pivot), Colour (0xff8e9197), false, {});
        const Rectangle<float> shell (1260.0f * sx, 170.0f * sy, 230.0f * sx, 150.0f * sy);
        g.setGradientFill (ColourGradient (Colour (0xff3a3c41), 0.0f, shell.getY(), Colour (0xff141517), 0.0f, shell.getBottom(), false));
        g.fillRoundedRectangle (shell, 20.0f * sy);
        g.setColour (Colour (0xffc7352b));
        g.fillRoundedRectangle (shell.reduced (50.0f * sx, 40.0f * sy).translated (20.0f * sx, 0.0f), 10.0f * sy);
        g.setColour (Colour (0xffe8e6e0));
        g.fillRoundedRectangle (shell.getRight() - 30.0f * sx, shell.getY() - 40.0f * sy, 16.0f * sx, 60.0f * sy, 6.0f * sy);
        return image;
    }

    /** What covers the tonearm: the collar and cap of its pivot. */
    Image tonearmOverlay (int w, int h)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        // This picture has the deck body's size, not the tonearm's, so laying it over the body at
        // the same size puts the cap on the pivot without a further offset.
        const auto sx = static_cast<float> (w) / 1760.0f, sy = static_cast<float> (h) / 2098.0f;
        const Point<float> pivot (deckPivotX * sx, deckPivotY * sy);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawEllipse (Rectangle<float> (150.0f * sx, 150.0f * sy).withCentre (pivot), 14.0f * sx);
        g.setGradientFill (ColourGradient (Colour (0xffd0d3d8), pivot.x - 40.0f * sx, pivot.y - 40.0f * sy, Colour (0xff55585e), pivot.x + 40.0f * sx, pivot.y + 40.0f * sy, false));
        g.fillEllipse (Rectangle<float> (70.0f * sx, 70.0f * sy).withCentre (pivot));
        return image;
    }

    Image deckBase (int w, int h, bool mixer, const Typefaces& faces)
    {
        auto image = makeImage (w, h, true);
        {
            Graphics g (image);
            const auto area = bounds (image);
            const auto corner = static_cast<float> (w) * 0.04f;
            // The corners outside the rounded plate stay transparent; this is why the image has
            // alpha, and addGrain at the end leaves them so.
            verticalFill (g, area, Colour (0xff45474c), Colour (0xff26272a));
            g.fillRoundedRectangle (area, corner);
            g.setColour (juce::Colours::white.withAlpha (0.15f));
            g.drawRoundedRectangle (area.reduced (3.0f), corner, 3.0f);
            const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
            if (mixer)
            {
                // Laid out where the mixer places its controls (design space 1344 x 3172): the
                // caps and the knob pointers are drawn over it live.
                const auto sx = fw / 1344.0f, sy = fh / 3172.0f;
                // Takes edges in the order left, right, top, bottom, unlike Rectangle, which takes
                // a position and a size. The numbers can thus be read straight off the mixer's
                // layout.
                const auto at = [sx, sy] (float left, float right, float top, float bottom)
                { return Rectangle<float> (left * sx, top * sy, (right - left) * sx, (bottom - top) * sy); };
                g.setColour (Colour (0xffe8e6e0));
                g.setFont (faces.displayFont (64.0f * sy));
                g.drawText ("DECK", at (343, 643, 60, 150), juce::Justification::centred);
                g.drawText ("SP", at (698, 998, 60, 150), juce::Justification::centred);
                // The knobs' names are the mixer's own live text, sharp at every size.
                const float knobs[][2] = { { 493, 257 }, { 493, 423 }, { 493, 584 }, { 848, 257 }, { 849, 424 }, { 847, 585 }, { 660, 2444 } };
                // Seats are 104 units across, centred on the listed points, and are drawn as caps
                // without a pointer.
                for (const auto& knob : knobs)
                    drawKnobCap (g, at (knob[0] - 52, knob[0] + 52, knob[1] - 52, knob[1] + 52), Colour (0xff8a8d93), false, {});
                // The waveform window's screen, set into the panel.
                g.setColour (Colour (0xff0c0c0d));
                g.fillRoundedRectangle (at (180, 1160, 982, 1224), 14.0f * sx);
                g.setColour (Colour (0xff1e1e1e));
                g.fillRect (at (192, 1148, 994, 1212));
                // The upfaders' slots with their scales, and the crossfader's slot.
                for (const auto x : { 417.0f, 929.0f })
                {
                    g.setColour (Colour (0xff0c0c0d));
                    // The slot reaches from 1700 to 2370 and the scale below from 1716 to 2354, so
                    // 16 units stay free beyond both end marks.
                    g.fillRoundedRectangle (at (x - 14, x + 14, 1700, 2370), 14.0f * sx);
                    g.setColour (Colour (0xffe8e6e0).withAlpha (0.6f));
                    for (int step = 0; step <= 10; ++step)
                    {
                        // Eleven marks, 63.8 units apart, counted from the bottom: step 0 is at
                        // 2354 and step 10 at 1716. Steps 0, 5 and 10 are longer.
                        const auto y = 2354.0f - 63.8f * static_cast<float> (step);
                        g.fillRect (at (x + 60, x + (step % 5 == 0 ? 110.0f : 90.0f), y - 2, y + 2));
                    }
                }
                g.setColour (Colour (0xff0c0c0d));
                g.fillRoundedRectangle (at (200, 1137, 2870, 2898), 14.0f * sy);
            }
            else
            {
                const auto sx = fw / 1760.0f, sy = fh / 2098.0f;
                const auto at = [sx, sy] (float left, float right, float top, float bottom)
                { return Rectangle<float> (left * sx, top * sy, (right - left) * sx, (bottom - top) * sy); };
                // The platter's well, with a strobe-dotted rim round the record's place.
                const auto well = Rectangle<float> (2.0f * platterRadius * sx, 2.0f * platterRadius * sy).withCentre ({ platterX * sx, platterY * sy });
                g.setColour (Colour (0xff121314));
                // The well is built up from the outside in: a dark gap, the metal rim, the dots on
                // it, the dark bed and the spindle. A later, smaller disc covers the middle of the
                // one before, so the order must be kept.
                g.fillEllipse (well.expanded (14.0f * sx));
                g.setColour (Colour (0xff5d6066));
                g.fillEllipse (well);
                g.setColour (Colour (0xff2b2c2f));
                for (int i = 0; i < 160; ++i)
                {
                    const auto a = 2.0f * pi * static_cast<float> (i) / 160.0f;
                    // getWidth is the diameter, so 0.485 of it is 0.97 of the radius: 708 units
                    // out of 730. The dark bed drawn next ends at 690, which leaves the 12-unit
                    // dots whole on the rim.
                    g.fillEllipse (Rectangle<float> (12.0f * sx, 12.0f * sy).withCentre (well.getCentre() + Point<float> (std::sin (a) * well.getWidth(), std::cos (a) * well.getHeight()) * 0.485f));
                }
                g.setColour (Colour (0xff1b1c1e));
                g.fillEllipse (well.reduced (40.0f * sx));
                g.setColour (Colour (0xffb8bbc0));
                g.fillEllipse (Rectangle<float> (24.0f * sx, 24.0f * sy).withCentre (well.getCentre()));
                // Start/stop, the speed keys and the pitch range key, with lamp windows where the deck lights them.
                drawCap (g, at (1530, 1720, 1860, 2075).reduced (8.0f * sx), 16.0f * sx, Colour (0xff4a4d53), false);
                // The lamp windows listed below lie inside these caps, so they have to be drawn
                // after them; the same goes for the legends.
                for (const auto& key : { at (1664, 1731, 1608, 1713), at (1662, 1729, 1732, 1838), at (1660, 1727, 40, 145), at (793, 860, 38, 143) })
                    drawCap (g, key, 10.0f * sx, Colour (0xff4a4d53), false);
                g.setColour (Colour (0xff1a0a09));
                for (const auto& lamp : { at (1673, 1718, 1800, 1828), at (1674, 1720, 1617, 1646), at (1670, 1716, 49, 78), at (803, 849, 47, 76) })
                    g.fillRoundedRectangle (lamp, 4.0f * sx);
                g.setColour (Colour (0xffe8e6e0));
                g.setFont (faces.displayFont (56.0f * sy));
                g.drawText ("START", at (1530, 1720, 1940, 2000), juce::Justification::centred);
                g.setFont (faces.displayFont (44.0f * sy));
                g.drawText ("45", at (1664, 1731, 1650, 1700), juce::Justification::centred);
                g.drawText ("33", at (1662, 1729, 1770, 1800), juce::Justification::centred);
                g.drawText ("78", at (1660, 1727, 85, 135), juce::Justification::centred);
                g.drawText ("+/-", at (793, 860, 85, 135), juce::Justification::centred);
                // The pitch fader's slot with its centre mark, and the quartz lock button.
                g.setColour (Colour (0xff0c0c0d));
                g.fillRoundedRectangle (at (935, 1477, 78, 102), 12.0f * sy);
                g.setColour (Colour (0xffe8e6e0).withAlpha (0.7f));
                for (int i = 0; i <= 8; ++i)
                {
                    // Nine marks across the slot's 542 units, 67.75 apart. The fifth, i = 4, falls
                    // on 1206, the middle, and starts higher than the others.
                    const auto x = 935.0f + 542.0f * static_cast<float> (i) / 8.0f;
                    g.fillRect (at (x - 2.0f, x + 2.0f, i == 4 ? 40.0f : 52.0f, 70.0f));
                }
                drawKnobCap (g, Rectangle<float> (72.0f * sx, 72.0f * sy).withCentre ({ 1390.0f * sx, 243.0f * sy }), Colour (0xff3a3c40), false, {});
            }
        }
        // Applies to the mixer and the deck alike, over the finished drawing with its legends, so
        // paint and metal share one fine upright brushing.
        addGrain (image, 3.0f, 4.0f, 600.0f, 2, 71);
        return image;
    }

    /** The cue strip: eight pads where the strip lays them out, in their cue colours, and the MIDI LEARN key. */
    Image cueStrip (int w, int h, const Typefaces& faces)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        // Design units of a 336 x 1429 picture.
        const auto sx = static_cast<float> (w) / 336.0f, sy = static_cast<float> (h) / 1429.0f;
        verticalFill (g, bounds (image), Colour (0xff2f3033), Colour (0xff1d1e20));
        g.fillRoundedRectangle (bounds (image), 30.0f * sx);
        // Upper and lower edges of the eight pads, matched by index with each other and with the
        // colours. The gaps are listed rather than computed because the pads are not spaced quite
        // evenly.
        const float tops[] = { 132, 288, 443, 599, 756, 912, 1068, 1224 };
        const float bottoms[] = { 234, 390, 546, 703, 858, 1015, 1171, 1326 };
        const std::uint32_t cues[] = { 0xffff3b30, 0xffff9500, 0xffffd400, 0xff34c759, 0xff00e5d0, 0xff2796dd, 0xff7a5cff, 0xffff4fd8 };
        g.setFont (faces.displayFont (40.0f * sy));
        for (int i = 0; i < 8; ++i)
        {
            const Rectangle<float> pad (123.0f * sx, tops[i] * sy, 109.0f * sx, (bottoms[i] - tops[i]) * sy);
            // The cue colours are taken down to 55 percent brightness, so a pad in this picture
            // looks unlit next to the full colour.
            drawCap (g, pad, 14.0f * sx, Colour (cues[i]).withMultipliedBrightness (0.55f), false);
            // Set again in every turn, since drawCap leaves its own outline colour behind. The
            // font set before the loop survives, because drawCap does not touch it.
            g.setColour (Colour (0xffe8e6e0).withAlpha (0.8f));
            g.drawText (juce::String (i + 1), Rectangle<float> (40.0f * sx, pad.getY(), 70.0f * sx, pad.getHeight()), juce::Justification::centred);
        }
        drawCap (g, Rectangle<float> (44.0f * sx, 1346.0f * sy, 248.0f * sx, 64.0f * sy), 12.0f * sx, Colour (0xff4a4d53), false);
        g.setColour (Colour (0xffe8e6e0));
        g.setFont (faces.displayFont (36.0f * sy));
        g.drawText ("MIDI LEARN", Rectangle<float> (44.0f * sx, 1346.0f * sy, 248.0f * sx, 60.0f * sy), juce::Justification::centred);
        return image;
    }

    Image pianoKey (int w, int h, bool black)
    {
        auto image = makeImage (w, h, true);
        Graphics g (image);
        const auto area = bounds (image).reduced (2.0f);
        const auto corner = static_cast<float> (h) * 0.1f;
        // Lying along its length: the player's end, with its rounded corners, is on the right.
        if (black)
            g.setGradientFill (ColourGradient (Colour (0xff3a3b3e), 0.0f, 0.0f, Colour (0xff0b0b0c), 0.0f, static_cast<float> (h), false));
        else
            g.setGradientFill (ColourGradient (Colour (0xfff7f6f2), 0.0f, 0.0f, Colour (0xffc9c7c1), 0.0f, static_cast<float> (h), false));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colours::white.withAlpha (black ? 0.18f : 0.6f));
        // The highlight along the upper edge stops one corner radius before the right end, where
        // the key's outline starts to curve away.
        g.fillRect (area.getX(), area.getY() + 2.0f, area.getWidth() - corner, static_cast<float> (h) * 0.08f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (area, corner, 2.0f);
        return image;
    }

    // ---- Effect faceplates ------------------------------------------------------------------

    /** One marked control: a knob's centre and radius (radius as a share of the plate's height),
        or a fader's column and travel. These follow the rack's faceplate layouts, so the live
        controls land on their markings. */
    struct Mark
    {
        const char* label;
        // A knob has a size above zero and uses y. A fader has y and size at zero and uses the two
        // fields below, shares of the plate's height: { "TONE", 0.595f, 0.0f, 0.0f, 0.31f, 0.72f }
        // is a fader at 59.5 percent of the width, from 31 to 72 percent of the height.
        float x, y, size;
        float faderTop = 0.0f, faderBottom = 0.0f;
    };

    struct Plate
    {
        const char* key; // the file name's stem between "fp-" and "-active"
        const char* title; // the name printed on the plate
        std::uint32_t colour; // the plate's paint
        // The edges of the power switch as shares of the plate's width and height, not a position
        // and a size. faceplate also reads from them on which side the switch is, to decide where
        // the name goes.
        float powerLeft, powerTop, powerRight, powerBottom;
        std::vector<Mark> marks;
    };

    // Makes one fader mark for each x, taking the labels in step with it. There must be at least
    // as many labels as positions, since the pointer is moved on without a check; both callers
    // pass eight positions for the eight band labels.
    std::vector<Mark> faders (const char* const* labels, std::initializer_list<float> xs, float top, float bottom)
    {
        std::vector<Mark> marks;
        for (const auto x : xs)
            marks.push_back ({ *labels++, x, 0.0f, 0.0f, top, bottom });
        return marks;
    }

    // Takes the first list by value, appends the others to that copy in the order given and
    // returns it. It lets the table below combine a row of faders with single knobs inside an
    // initialiser.
    template <typename... More>
    std::vector<Mark> join (std::vector<Mark> first, const More&... more)
    {
        (first.insert (first.end(), more.begin(), more.end()), ...);
        return first;
    }

    const char* const bandLabels[] = { "60", "150", "400", "1K", "2.4K", "6K", "10K", "15K" };

    const std::vector<Plate>& plates()
    {
        // Built on the first call and kept until the program ends, so plateFor can hand out
        // pointers into it. The initialisation of a local static is synchronised by the language,
        // which matters because several workers may ask for a faceplate at the same moment.
        static const std::vector<Plate> table {
            { "autowah-env", "AUTO WAH", 0xff3d2f4d, 0.905f, 0.37f, 0.94f, 0.8f, { { "SENS", 0.4125f, 0.5178f, 0.138f }, { "DEPTH", 0.5584f, 0.5173f, 0.138f }, { "RESO", 0.652f, 0.5174f, 0.138f }, { "CENTRE", 0.7454f, 0.5166f, 0.138f }, { "MIX", 0.8393f, 0.5165f, 0.138f } } },
            { "autowah-lfo", "AUTO WAH", 0xff2f3d4d, 0.905f, 0.37f, 0.94f, 0.8f, { { "RATE", 0.3901f, 0.5174f, 0.138f }, { "SYNC", 0.4679f, 0.5173f, 0.138f }, { "DEPTH", 0.5584f, 0.5173f, 0.138f }, { "RESO", 0.652f, 0.5174f, 0.138f }, { "CENTRE", 0.7454f, 0.5166f, 0.138f }, { "MIX", 0.8393f, 0.5165f, 0.138f } } },
            { "bitcrush", "BIT CRUSH", 0xff4a4a3a, 0.866f, 0.27f, 0.962f, 0.66f, { { "BITS", 0.4693f, 0.4986f, 0.2951f }, { "MIX", 0.7112f, 0.4983f, 0.2205f } } },
            { "blockbusta", "BLOCKBUSTA", 0xff5a2222, 0.9189f, 0.1852f, 0.9665f, 0.8681f, { { "SPEED", 0.41f, 0.4558f, 0.1655f }, { "TRACKING", 0.4955f, 0.4558f, 0.1655f }, { "WOW", 0.5834f, 0.4558f, 0.1655f }, { "HISS", 0.6727f, 0.4558f, 0.1655f }, { "DROPOUTS", 0.7631f, 0.4558f, 0.1655f }, { "MIX", 0.8564f, 0.4558f, 0.1655f } } },
            { "chorus", "CHORUS", 0xff2d4a55, 0.9075f, 0.2199f, 0.9323f, 0.7118f, { { "RATE", 0.3498f, 0.5143f, 0.1121f }, { "SYNC", 0.4485f, 0.514f, 0.1121f }, { "DEPTH", 0.5477f, 0.5143f, 0.1121f }, { "DELAY", 0.6423f, 0.5144f, 0.1121f }, { "FEEDBACK", 0.7402f, 0.5146f, 0.1121f }, { "MIX", 0.8378f, 0.5141f, 0.1121f } } },
            { "delay-digital", "DIGITAL DELAY", 0xff23303f, 0.076f, 0.335f, 0.108f, 0.675f, { { "SYNC", 0.476f, 0.4692f, 0.1399f }, { "FEEDBACK", 0.5771f, 0.4692f, 0.1412f }, { "TONE", 0.6596f, 0.4692f, 0.1415f }, { "WOBBLE", 0.7457f, 0.4692f, 0.1424f }, { "MIX", 0.8303f, 0.469f, 0.1401f } } },
            { "delay-pingpong", "PING PONG DELAY", 0xff2b3a2b, 0.076f, 0.335f, 0.108f, 0.675f, { { "SYNC", 0.476f, 0.4692f, 0.1399f }, { "FEEDBACK", 0.5771f, 0.4692f, 0.1412f }, { "TONE", 0.6596f, 0.4692f, 0.1415f }, { "WOBBLE", 0.7457f, 0.4692f, 0.1424f }, { "MIX", 0.8303f, 0.469f, 0.1401f } } },
            { "delay-tape", "TAPE DELAY", 0xff4a3a28, 0.076f, 0.335f, 0.108f, 0.675f, { { "SYNC", 0.476f, 0.4692f, 0.1399f }, { "FEEDBACK", 0.5771f, 0.4692f, 0.1412f }, { "TONE", 0.6596f, 0.4692f, 0.1415f }, { "WOBBLE", 0.7457f, 0.4692f, 0.1424f }, { "MIX", 0.8303f, 0.469f, 0.1401f } } },
            { "ducker", "DUCKER", 0xff333336, 0.838f, 0.66f, 0.908f, 0.93f, { { "THRESHOLD", 0.2944f, 0.5127f, 0.197f }, { "RATIO", 0.4217f, 0.5046f, 0.197f }, { "ATTACK", 0.5605f, 0.5116f, 0.197f }, { "RELEASE", 0.7121f, 0.4977f, 0.197f } } },
            { "filter", "FILTER", 0xff2a2f3a, 0.9106f, 0.2083f, 0.9505f, 0.625f, { { "MODE", 0.3545f, 0.5f, 0.1595f }, { "CUTOFF", 0.5068f, 0.4734f, 0.2289f }, { "RESONANCE", 0.6587f, 0.4876f, 0.1664f }, { "MIX", 0.8064f, 0.4884f, 0.1667f } } },
            { "flanger", "FLANGER", 0xffb8a27a, 0.9054f, 0.1852f, 0.9447f, 0.6944f, { { "RATE", 0.3833f, 0.4919f, 0.108f }, { "SYNC", 0.4751f, 0.4919f, 0.108f }, { "DEPTH", 0.5695f, 0.4919f, 0.108f }, { "DELAY", 0.661f, 0.4919f, 0.108f }, { "FEEDBACK", 0.7537f, 0.4919f, 0.108f }, { "MIX", 0.8467f, 0.4919f, 0.108f } } },
            { "gain", "GAIN", 0xff36383c, 0.8609f, 0.1389f, 0.9044f, 0.706f, { { "GAIN", 0.7334f, 0.5208f, 0.1753f } } },
            { "gate", "GATE", 0xff2e3236, 0.8926f, 0.1852f, 0.9522f, 0.7708f, { { "THRESHOLD", 0.3151f, 0.4863f, 0.111f }, { "ATTACK", 0.4038f, 0.4863f, 0.111f }, { "HOLD", 0.4918f, 0.4863f, 0.111f }, { "RELEASE", 0.579f, 0.4863f, 0.111f }, { "RANGE", 0.6662f, 0.4863f, 0.111f } } },
            // The hosted plug-in's unit: the faceplate prints its name, knob LCDs and wet/dry label.
            { "generic", "", 0xff303236, 0.0174f, 0.5532f, 0.0788f, 0.8819f, { { "", 0.315f, 0.5868f, 0.1389f }, { "", 0.4207f, 0.5868f, 0.1389f }, { "", 0.5257f, 0.5868f, 0.1389f }, { "", 0.6304f, 0.588f, 0.1389f }, { "", 0.7351f, 0.588f, 0.1389f }, { "", 0.8404f, 0.588f, 0.1389f }, { "", 0.9454f, 0.5868f, 0.1389f } } },
            { "graphiceq", "GRAPHIC EQ", 0xff2b2d31, 0.9044f, 0.3125f, 0.9437f, 0.8333f, join (faders (bandLabels, { 0.3308f, 0.3867f, 0.4426f, 0.4989f, 0.555f, 0.6112f, 0.6671f, 0.723f }, 0.3252315f, 0.8130787f), std::vector<Mark> { { "MIX", 0.829f, 0.5509f, 0.1736f } }) },
            { "qv560", "QV560 EQUALIZER", 0xff3a3d44, 0.161f, 0.247f, 0.224f, 0.821f, join (faders (bandLabels, { 0.3157f, 0.4005f, 0.4862f, 0.5708f, 0.6553f, 0.7403f, 0.825f, 0.909f }, 0.21f, 0.8f), std::vector<Mark> { { "MIX", 0.0892f, 0.7998f, 0.112f } }) },
            { "qvx160", "QVX160 COMPRESSOR", 0xffc9c3b4, 0.245f, 0.2f, 0.305f, 0.66f, { { "THRESHOLD", 0.3481f, 0.548f, 0.135f }, { "RATIO", 0.4846f, 0.546f, 0.135f }, { "OUTPUT", 0.6024f, 0.553f, 0.135f }, { "MIX", 0.8772f, 0.55f, 0.135f } } },
            { "limiter", "LIMITER", 0xff2a2c30, 0.9f, 0.32f, 0.955f, 0.66f, { { "CEILING", 0.354f, 0.524f, 0.22f }, { "ATTACK", 0.5f, 0.524f, 0.22f }, { "RELEASE", 0.645f, 0.524f, 0.22f }, { "MIX", 0.791f, 0.524f, 0.22f } } },
            { "overcompensator", "OVERCOMPENSATOR", 0xff4a3420, 0.898f, 0.15f, 0.953f, 0.745f, { { "THRESHOLD", 0.3657f, 0.536f, 0.1736f }, { "RATIO", 0.458f, 0.536f, 0.1736f }, { "KNEE", 0.55f, 0.536f, 0.1736f }, { "ATTACK", 0.6422f, 0.536f, 0.1736f }, { "RELEASE", 0.7345f, 0.536f, 0.1736f }, { "MIX", 0.8265f, 0.536f, 0.1736f } } },
            { "phaser", "PHASER", 0xff6a3a1e, 0.04f, 0.38f, 0.092f, 0.72f, { { "SYNC", 0.1807f, 0.5336f, 0.1331f }, { "RATE", 0.3065f, 0.5278f, 0.1331f }, { "DEPTH", 0.4027f, 0.5312f, 0.1331f }, { "FEEDBACK", 0.4992f, 0.5324f, 0.1331f }, { "CENTRE", 0.5964f, 0.5336f, 0.1331f }, { "STAGES", 0.6958f, 0.5336f, 0.1331f }, { "MIX", 0.8233f, 0.5336f, 0.1331f } } },
            { "reverb", "REVERB", 0xff1f2a3d, 0.795f, 0.665f, 0.885f, 0.915f, { { "PREDELAY", 0.2585f, 0.5949f, 0.124f }, { "SIZE", 0.3498f, 0.5949f, 0.124f }, { "DAMPING", 0.4421f, 0.5949f, 0.124f }, { "LOW CUT", 0.5348f, 0.5949f, 0.124f }, { "WIDTH", 0.6267f, 0.5949f, 0.124f }, { "DRY/WET", 0.7198f, 0.5949f, 0.124f } } },
            { "samplerate", "SAMPLE RATE", 0xff3a3a44, 0.8752f, 0.2257f, 0.9088f, 0.6481f, { { "DOWNSAMPLE", 0.5941f, 0.4823f, 0.2138f }, { "MIX", 0.7687f, 0.4914f, 0.14f } } },
            { "saturation", "SATURATION", 0xff552a1e, 0.813f, 0.347f, 0.896f, 0.648f, { { "DRIVE", 0.3443f, 0.4915f, 0.2172f }, { "OUTPUT", 0.5144f, 0.4895f, 0.217f }, { "MIX", 0.6754f, 0.5013f, 0.1656f } } },
            { "stereowidth", "STEREO WIDTH", 0xff2d3340, 0.118f, 0.7f, 0.163f, 0.85f, { { "WIDTH", 0.5567f, 0.586f, 0.2315f }, { "MIX", 0.7705f, 0.586f, 0.2315f } } },
            { "stutter", "STUTTER", 0xff402d45, 0.935f, 0.43f, 0.985f, 0.72f, { { "SLICE", 0.4329f, 0.525f, 0.16f }, { "REPEATS", 0.5339f, 0.525f, 0.16f }, { "SMOOTH", 0.6374f, 0.525f, 0.16f }, { "SEED", 0.7425f, 0.525f, 0.16f }, { "MIX", 0.8477f, 0.525f, 0.16f } } },
            { "tapewobble", "TAPE WOBBLE", 0xffcfc4aa, 0.892f, 0.4f, 0.948f, 0.75f, { { "WOW RATE", 0.3338f, 0.5856f, 0.115f }, { "WOW DEPTH", 0.411f, 0.5845f, 0.115f }, { "FLUT RATE", 0.4888f, 0.5856f, 0.115f }, { "FLUT DEPTH", 0.5683f, 0.5903f, 0.115f }, { "DRIFT", 0.6575f, 0.5868f, 0.115f }, { "SEED", 0.7477f, 0.5868f, 0.115f }, { "MIX", 0.8377f, 0.5891f, 0.115f } } },
            { "thicc", "THICC", 0xffc76a9a, 0.893f, 0.2315f, 0.9251f, 0.7523f, { { "SUB", 0.3991f, 0.4947f, 0.152f }, { "RANGE", 0.4993f, 0.4947f, 0.152f }, { "DRIVE", 0.5987f, 0.4947f, 0.152f }, { "TIGHT", 0.698f, 0.4947f, 0.152f }, { "MIX", 0.7975f, 0.4947f, 0.152f } } },
            { "tremolo", "TREMOLO", 0xffd6cfc0, 0.924f, 0.1505f, 0.9675f, 0.7002f, { { "RATE", 0.3529f, 0.5122f, 0.162f }, { "SYNC", 0.4545f, 0.5116f, 0.162f }, { "DEPTH", 0.5563f, 0.5116f, 0.162f }, { "SHAPE", 0.654f, 0.5093f, 0.162f }, { "STEREO", 0.7552f, 0.5081f, 0.162f }, { "MIX", 0.8552f, 0.5093f, 0.162f } } },
            { "trenshaper", "TRANSIENT SHAPER", 0xff30343a, 0.9137f, 0.2257f, 0.9489f, 0.7755f, { { "ATTACK", 0.4828f, 0.5023f, 0.2141f }, { "SUSTAIN", 0.5981f, 0.5023f, 0.2141f }, { "OUTPUT", 0.715f, 0.5023f, 0.2141f }, { "MIX", 0.8309f, 0.5023f, 0.2141f } } },
            { "vinyl", "VINYL", 0xff2a2420, 0.892f, 0.22f, 0.93f, 0.66f, { { "NOISE", 0.3403f, 0.5214f, 0.2f }, { "CRACKLE", 0.4646f, 0.5214f, 0.2f }, { "TONE", 0.595f, 0.0f, 0.0f, 0.31f, 0.72f }, { "SEED", 0.7219f, 0.5162f, 0.175f }, { "MIX", 0.835f, 0.0f, 0.0f, 0.31f, 0.72f } } },
        };
        return table;
    }

    // Finds the plate whose key stands between "fp-" and the state: "fp-gain-active.png" gives the
    // entry "gain". The state and its dot are part of the comparison, so a key that is the
    // beginning of another cannot match it by mistake, and knob or fader pictures such as
    // "fp-qv560-knob.png" match nothing. Returns null then.
    const Plate* plateFor (const std::string& name)
    {
        for (const auto& plate : plates())
            for (const auto* state : { "-active.", "-bypassed." })
                if (name.rfind (std::string ("fp-") + plate.key + state, 0) == 0)
                    return &plate;
        return nullptr;
    }

    Image faceplate (int w, int h, bool alpha, const Plate& plate, bool bypassed, const Typefaces& faces)
    {
        const auto paint = Colour (plate.colour);
        // Decides whether the legends are dark or light, so a pale plate and a dark one both stay
        // readable with no extra entry in the table.
        const auto light = paint.getPerceivedBrightness() > 0.55f;
        const auto ink = light ? Colour (0xff1c1c1e) : Colour (0xffe8e4da);
        // Horizontal brushing seeded from the key: plates differ from one another, while the
        // active and the bypassed picture of one effect share their grain, so the metal does not
        // jump when the effect is switched.
        auto image = metal (w, h, alpha, paint.brighter (0.15f), paint.darker (0.35f), 5.0f, 2000.0f, 3.0f, hashOf (plate.key));
        {
            Graphics g (image);
            const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
            // The width of the fine lines grows with the plate but does not fall below 2 pixels,
            // so the scales survive when the plate is drawn smaller.
            const auto hairline = std::max (2.0f, fh * 0.006f);
            // Rack ears with their screws, and a bevel round the plate.
            const auto ear = fh * 0.16f;
            // The two rack ears, whose width is a share of the height, so they look alike on
            // plates of different length.
            for (const auto x : { 0.0f, fw - ear })
            {
                g.setColour (juce::Colours::black.withAlpha (0.25f));
                g.fillRect (x, 0.0f, ear, fh);
                for (const auto y : { fh * 0.15f, fh * 0.85f })
                {
                    const auto r = fh * 0.045f;
                    const auto c = Point<float> (x + ear * 0.5f, y);
                    g.setGradientFill (ColourGradient (Colour (0xffd0d2d6), c.x - r, c.y - r, Colour (0xff55575b), c.x + r, c.y + r, false));
                    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
                    g.setColour (Colour (0xff202124));
                    g.fillRect (c.x - r * 0.7f, c.y - r * 0.12f, r * 1.4f, r * 0.24f);
                }
            }
            g.setColour (juce::Colours::white.withAlpha (0.2f));
            g.drawRect (bounds (image).reduced (1.0f), hairline);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (0.0f, fh - hairline, fw, hairline);

            // The name goes left of the first control when there is room, else along the top.
            auto left = plate.powerLeft < 0.5f ? plate.powerRight + 0.01f : ear / fw + 0.01f;
            // The free space for the name starts after the power switch when that is on the left,
            // otherwise after the ear. It ends at the switch on the right, or at the plate's edge.
            auto right = plate.powerLeft < 0.5f ? 1.0f : plate.powerLeft;
            // Narrows the space to the nearest control. A knob's size is a share of the height, so
            // fh / fw turns it into a share of the width, and 1.45 radii clear its longest tick at
            // 1.28. Controls left of the starting point are ignored, such as the MIX knob of
            // "qv560", which stands before its power switch.
            for (const auto& mark : plate.marks)
                if (mark.x > left)
                    right = std::min (right, mark.x - (mark.size > 0.0f ? 1.45f * mark.size * fh / fw : 0.03f));
            // On a plate of 2000 x 300, "gain" has the space from 0.034 to 0.695, 1322 pixels
            // against the 360 required, so its name goes large on the left. "phaser" has about 100
            // pixels between switch and first knob, so its name goes small along the top.
            const auto roomy = (right - left) * fw > fh * 1.2f;
            const auto nameArea = roomy ? Rectangle<float> (left * fw, fh * 0.25f, (right - left) * fw, fh * 0.5f)
                                        : Rectangle<float> (left * fw, fh * 0.02f, fw * 0.35f, fh * 0.13f);
            g.setColour (ink);
            g.setFont (faces.displayFont (roomy ? fh * 0.2f : fh * 0.11f));
            // Shrinks the text horizontally to no less than 70 percent to make it fit, on up to
            // two lines in the large area and on one along the top.
            g.drawFittedText (plate.title, nameArea.toNearestInt(), juce::Justification::centredLeft, roomy ? 2 : 1, 0.7f);

            // The controls' names are the faceplate's own live text, sharp at every size.
            for (const auto& mark : plate.marks)
            {
                const auto x = mark.x * fw;
                // A size of zero marks a fader.
                if (mark.size <= 0.0f)
                {
                    // A fader's slot with a scale beside it.
                    const auto top = mark.faderTop * fh, bottom = mark.faderBottom * fh;
                    const auto slotWidth = fh * 0.02f;
                    g.setColour (Colour (0xff0b0b0c));
                    g.fillRoundedRectangle (x - slotWidth * 0.5f, top, slotWidth, bottom - top, slotWidth * 0.5f);
                    g.setColour (ink.withAlpha (0.6f));
                    for (int t = 0; t <= 8; ++t)
                    {
                        // Nine marks over the fader's travel; t = 0, 4 and 8, the ends and the
                        // middle, are longer.
                        const auto y = top + (bottom - top) * static_cast<float> (t) / 8.0f;
                        g.fillRect (x + slotWidth * 1.5f, y - hairline * 0.5f, fh * (t % 4 == 0 ? 0.05f : 0.03f), hairline);
                    }
                    // A fader has no radius and no y, so the knob drawing below must be skipped
                    // for it.
                    continue;
                }
                // A knob's scale: eleven ticks over its travel, from seven to five o'clock.
                const auto c = Point<float> (x, mark.y * fh);
                const auto r = mark.size * fh;
                for (int t = 0; t <= 10; ++t)
                {
                    // From -135 to +135 degrees in steps of 27, the same sweep as the knob seats
                    // on the mixer strips.
                    const auto a = -0.75f * pi + 1.5f * pi * static_cast<float> (t) / 10.0f;
                    const auto dir = Point<float> (std::sin (a), -std::cos (a));
                    g.setColour (ink.withAlpha (0.75f));
                    g.drawLine ({ c + dir * (r * 1.08f), c + dir * (r * (t % 5 == 0 ? 1.28f : 1.18f)) }, hairline);
                }
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                // The dark seat reaches 1.02 r sideways and is shifted down by 0.04 r, so its
                // lowest point is at 1.06 r and stays clear of the ticks, which begin at 1.08 r.
                g.fillEllipse (c.x - r * 1.02f, c.y - r * 0.98f, 2.04f * r, 2.04f * r);
            }

            // The power switch and its lamp.
            const Rectangle<float> power (fw * plate.powerLeft, fh * plate.powerTop, fw * (plate.powerRight - plate.powerLeft), fh * (plate.powerBottom - plate.powerTop));
            // The bypassed picture shows the switch pressed in and the lamp dark; the active one
            // shows it raised and lit.
            drawCap (g, power.reduced (power.getWidth() * 0.08f, power.getHeight() * 0.08f), std::min (power.getWidth(), power.getHeight()) * 0.1f, Colour (0xff2a2b2e), bypassed);
            const auto lampSide = std::min (power.getWidth(), power.getHeight()) * 0.35f;
            const auto lamp = Rectangle<float> (lampSide, lampSide).withCentre ({ power.getCentreX(), power.getY() + power.getHeight() * 0.3f });
            drawLamp (g, lamp, Colour (0xffe8352b), ! bypassed);
            g.setColour (ink.withAlpha (0.8f));
            g.drawText ("POWER", Rectangle<float> (power.getCentreX() - fh * 0.2f, power.getBottom(), fh * 0.4f, fh * 0.07f), juce::Justification::centred);
        }
        // Done after the Graphics is closed, so it dims the whole plate at once: metal, legends,
        // scales and the power switch.
        if (bypassed)
            scaleBrightness (image, 0.55f);
        return image;
    }

    using PictogramTable = std::map<std::string, std::function<void (Graphics&, Colour, const Typefaces&)>>;

    /** The launcher's column: printed buttons with their icons, where the launcher places its
        buttons (top left corners in this picture's 770 × 3436 pixels, 331 × 138 each). The names
        above them are the launcher's own live text, sharp at every size. The base picture is the
        same column with its prints dimmed, which the launcher uses to dim a disabled entry. */
    Image sidebar (int w, int h, bool dimmed, const Typefaces& faces, const PictogramTable& icons)
    {
        // The icon names are keys of the pictogram table; "waveformeditor" is there as a second
        // name for "edit-waveform".
        struct Button
        {
            const char* icon;
            float x, y;
        };
        const Button buttons[] = { { "library", 219, 265 }, { "waveformeditor", 219, 572 }, { "gridseq", 219, 888 }, { "pianoroll", 219, 1210 }, { "timeline", 219, 1520 }, { "songtracker", 220, 1828 }, { "effectsrack", 220, 2138 }, { "plugins", 220, 2444 }, { "mixericon", 222, 2753 }, { "turntableicon", 222, 3042 } };
        auto image = metal (w, h, true, Colour (0xff303236), Colour (0xff1c1d20), 4.0f, 8.0f, 800.0f, 91);
        Graphics g (image);
        const auto sx = static_cast<float> (w) / 770.0f, sy = static_cast<float> (h) / 3436.0f;
        // Dims the ink to 45 percent for the base picture, while the caps below go to 70. The
        // positions do not depend on the flag, so the two pictures match pixel for pixel in
        // layout.
        const auto print = Colour (0xffe8e6e0).withMultipliedBrightness (dimmed ? 0.45f : 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillRect (static_cast<float> (w) - 6.0f * sx, 0.0f, 6.0f * sx, static_cast<float> (h));
        for (const auto& b : buttons)
        {
            const Rectangle<float> cap (b.x * sx, b.y * sy, 331.0f * sx, 138.0f * sy);
            drawCap (g, cap, 16.0f * sy, Colour (0xff4a4d53).withMultipliedBrightness (dimmed ? 0.7f : 1.0f), false);
            const auto side = 90.0f * sy;
            // Undone at the end of each turn. Otherwise the icon's scale and offset would also
            // apply to the next button's cap.
            const Graphics::ScopedSaveState saved (g);
            g.setColour (print);
            // Scales the unit square to 90 design units and centres it on the cap; 0.55 instead of
            // 0.5 lifts it by 4.5 units, onto the cap's face.
            g.addTransform (juce::AffineTransform::scale (side).translated (cap.getCentreX() - side * 0.5f, cap.getCentreY() - side * 0.55f));
            // Looked up with find, which leaves the shared table unchanged; a name without a
            // drawing leaves its cap blank.
            if (const auto icon = icons.find (b.icon); icon != icons.end())
                icon->second (g, print, faces);
        }
        return image;
    }

    // For pictures that need just one drawing step: paint receives a cleared image's Graphics and
    // its full bounds. It runs before the function returns, so callers may capture their locals by
    // reference.
    Image drawn (int w, int h, bool alpha, const std::function<void (Graphics&, Rectangle<float>)>& paint)
    {
        auto image = makeImage (w, h, alpha);
        Graphics g (image);
        paint (g, bounds (image));
        return image;
    }

    // Searching backwards from position 0 can match at the start alone, so the rest of the text is
    // not scanned.
    bool startsWith (const std::string& text, const std::string& prefix)
    {
        return text.rfind (prefix, 0) == 0;
    }

    std::string stem (const std::string& name)
    {
        // Cuts at the last dot. Without a dot the search returns npos, and the whole name is kept.
        return name.substr (0, name.find_last_of ('.'));
    }
} // namespace

// Chooses the drawing by file name; the first rule that fits wins, so the order of the tests is
// part of the logic. Exact names and narrow prefixes come before wide ones, and the icon table
// comes last. Several workers call this at once, each with its own faces; a drawing works on an
// image it has just made and shares only constant tables.
juce::Image drawArtwork (const std::string& name, int w, int h, bool alpha, const Typefaces& faces)
{
    // Built once, under the language's guard for local statics, and only read afterwards, so the
    // workers can share it without a lock.
    static const auto icons = pictograms();
    const auto fw = static_cast<float> (w), fh = static_cast<float> (h);

    if (name == "button-new.png" || name == "button-pressed-new.png")
        return keyImage (w, h, keyGrey, name == "button-pressed-new.png");
    if (name == "button-red-new.png" || name == "button-red-pressed-new.png")
        return keyImage (w, h, keyRed, name == "button-red-pressed-new.png");
    if (name == "pad.jpg")
        return padImage (w, h);
    if (name == "knob.png" || name == "fp-qv560-knob.png" || startsWith (name, "fp-saturation-knob") || name == "fp-vinyl-knob.png" || name == "fp-vinyl-seed-knob.png")
    {
        // The saturation knobs are matched by prefix, so variants of that file name get the same
        // cap.
        const auto face = name == "knob.png" ? Colour (0xff3a3c41) : name == "fp-qv560-knob.png"      ? Colour (0xff25262a)
                                                                 : startsWith (name, "fp-saturation") ? Colour (0xff8a2b1d)
                                                                                                      : Colour (0xffb8b3a8);
        // The machine's own knob gets its pointer drawn live; effect knobs turn as pictures and carry it.
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                      { drawKnobCap (g, Rectangle<float> (std::min (fw, fh), std::min (fw, fh)).withCentre (area.getCentre()), face, name != "knob.png", Colour (0xfff2efe6)); });
    }
    if (name == "fader-cap.png" || name == "mixer-fader-cap.png" || name == "ttfadercap.png" || name == "mixerlfader.png" || name == "mixerxfader.png"
        || name == "fp-graphiceq-fader.png" || startsWith (name, "fp-qv560-fader") || name == "fp-vinyl-fader.png")
    {
        const auto red = name == "fp-qv560-fader-red.png";
        // A short grip leaves most of the cap smooth; the other fader caps are ridged over 60
        // percent of their height.
        const auto grip = name == "fader-cap.png" ? 0.3f : 0.6f;
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                      { drawFaderCap (g, area.reduced (1.0f), red ? Colour (0xffa8302a) : Colour (0xff34363a), Colour (0xfff0ede4), grip); });
    }
    if (name == "led-on.png" || name == "led-off.png" || name == "solo-mute-led.png")
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                      { drawLamp (g, area, name == "solo-mute-led.png" ? Colour (0xffe0b43a) : Colour (0xffe8352b), name != "led-off.png"); });
    // Two words in the name change the drawing: "no-reflection" leaves out the band of glare, and
    // "inverted" asks for the bezel with its colours reversed.
    if (startsWith (name, "realistic-lcd"))
        return lcdGlass (w, h, name.find ("no-reflection") == std::string::npos, name.find ("inverted") != std::string::npos);
    if (name == "display.png")
        return lcdGlass (w, h, false, false);
    if (name == "header-footer-bg.png")
        return metal (w, h, true, Colour (0xffc4c6c8), Colour (0xffb2b4b7), 6.0f, 1500.0f, 4.0f, 81);
    if (name == "bg-texture.png")
        return metal (w, h, true, panelGrey, panelGrey, 12.0f, 620.0f, 3.0f, 82);
    if (name == "faders-bg.png")
        return metal (w, h, true, Colour (0xff26272a), Colour (0xff26272a), 12.0f, 87.0f, 3.0f, 83);
    // Has to come before the rack frames below: "topborder.png" and "bottomborder.png" also start
    // with "top" and "bottom" and would be drawn as rack frames.
    if (name == "topborder.png" || name == "bottomborder.png" || name == "leftborder.png" || name == "rightborder.png" || name == "leftbordertablet.png" || name == "rightbordertablet.png")
        return border (w, h);
    if (name == "machineviewbackground.jpg" || name == "marblebackground.jpg" || name == "stonebackground.jpg")
        return background (w, h, name);
    // Has to come before the strips in the next rule, which would take a .jpg with one of these
    // names as a pad strip.
    if (startsWith (name, "mixer-left") || startsWith (name, "mixer-right"))
        return metal (w, h, false, Colour (0xff3a3c40), Colour (0xff1f2022), 4.0f, 6.0f, 400.0f, 52);
    // The words "dark", "master" and "group" in the name pick the variant, and a name with none of
    // them gives a light pad strip. The ending keeps out .png files with the same prefix; the
    // length test keeps the subtraction from going below zero.
    if (startsWith (name, "mixer-") && name.size() > 4 && name.substr (name.size() - 4) == ".jpg")
        return mixerStrip (w, h, name.find ("dark") != std::string::npos, name.find ("master") != std::string::npos, name.find ("group") != std::string::npos,
                           faces);
    if (startsWith (name, "top") || startsWith (name, "space") || startsWith (name, "bottom"))
        return rackFrame (w, h, name);
    if (name == "screw.png")
        return screwImage (w, h);
    if (name == "record.png")
        return recordImage (w, h);
    if (name == "tonearm.png")
        return tonearm (w, h);
    if (name == "tonearmoverlay.png")
        return tonearmOverlay (w, h);
    if (name == "ttbase.png" || name == "mixerbase.png")
        return deckBase (w, h, name == "mixerbase.png", faces);
    if (name == "cuepoints.png")
        return cueStrip (w, h, faces);
    if (name == "piano-key-white.png" || name == "piano-key-black.png")
        return pianoKey (w, h, name == "piano-key-black.png");
    if (name == "sidebar.png" || name == "sidebarbase.png")
        return sidebar (w, h, name == "sidebarbase.png", faces, icons);
    if (name == "sidebaractivebtn.png" || name == "sidebarbuttonlit.png")
        // A lit button: amber light through the cap, strongest at its rim, with a soft halo at
        // its edge. The middle lets the printed icon show through, so a lit entry keeps its icon.
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                      {
                          const auto corner = fh * 0.18f;
                          g.setColour (Colour (0x40ffb040));
                          g.fillRoundedRectangle (area, corner * 1.2f);
                          const auto face = area.reduced (fh * 0.06f);
                          // The gradient's alpha rises from 0x70 in the middle to 0xd8 at the
                          // distance of the corner, which is what leaves the centre translucent
                          // for the icon underneath.
                          g.setGradientFill (ColourGradient (Colour (0x70ffd080), face.getCentreX(), face.getCentreY(), Colour (0xd8e08a2c), face.getX(), face.getY(), true));
                          g.fillRoundedRectangle (face, corner);
                          g.setColour (Colour (0xfffff0c8).withAlpha (0.6f));
                          g.drawRoundedRectangle (face.reduced (1.0f), corner, std::max (1.5f, fh * 0.02f)); });
    if (name == "song-block-cap.png")
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                      { drawCap (g, area.reduced (fw * 0.06f), fw * 0.12f, Colour (0xff6a6d74), false); });
    if (name == "fp-qvx160-vu-needle.png")
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float>)
                      {
                          g.setGradientFill (ColourGradient (Colour (0xff5a1a14), 0.0f, 0.0f, Colour (0xff151515), 0.0f, fh * 0.6f, false));
                          // The needle stands upright along the picture's centre line, from 95 to
                          // 5 percent of the height, with a hub near its foot.
                          g.drawLine (fw * 0.5f, fh * 0.95f, fw * 0.5f, fh * 0.05f, std::max (2.0f, fw * 0.015f));
                          g.fillEllipse (fw * 0.44f, fh * 0.89f, fw * 0.12f, fw * 0.12f); });
    if (name == "fp-thicc-thong.png")
        return drawn (w, h, true, [&] (Graphics& g, Rectangle<float>)
                      {
                          Path p;
                          p.startNewSubPath (fw * 0.05f, fh * 0.1f);
                          p.quadraticTo (fw * 0.5f, fh * 0.35f, fw * 0.95f, fh * 0.1f);
                          p.lineTo (fw * 0.6f, fh * 0.55f);
                          p.quadraticTo (fw * 0.5f, fh * 0.95f, fw * 0.4f, fh * 0.55f);
                          p.closeSubPath();
                          g.setGradientFill (ColourGradient (Colour (0xffe06aa0), 0.0f, 0.0f, Colour (0xff9a2c62), 0.0f, fh, false));
                          g.fillPath (p);
                          g.setColour (Colour (0xfff3b9d3));
                          g.strokePath (p, juce::PathStrokeType (std::max (2.0f, fh * 0.02f))); });
    if (name == "pamplejuce.png")
    {
        auto logo = drawn (w, h, true, [&] (Graphics& g, Rectangle<float> area)
                           {
                               g.setColour (Colour (0xffe8e6e0));
                               g.setFont (faces.displayFont (fh * 0.7f));
                               g.drawText ("TULO STUDIO", area, juce::Justification::centred); });
        // Adds the light from above to the letters alone, since the pixels round them are
        // transparent and are skipped.
        shadeFromAbove (logo, 30.0f);
        return logo;
    }
    // Plates are matched after the knob and fader pictures, which share the "fp-" prefix. The
    // file's own alpha setting is passed on here, so a plate can be written as PNG or as JPEG.
    if (const auto* plate = plateFor (name))
        return faceplate (w, h, alpha, *plate, name.find ("-bypassed") != std::string::npos, faces);
    if (startsWith (name, "fxicon-"))
    {
        // Drops the seven characters of "fxicon-": "fxicon-delay.png" becomes "delay". A key
        // without a symbol of its own is shown by its first two letters in capitals.
        const auto key = stem (name).substr (7);
        return drawIcon (w, h, [&] (Graphics& g, Colour c)
                         { drawEffectSymbol (g, key, faces, c); });
    }
    // The last rule: the file name without its extension is the key, so "play.png" finds "play".
    if (const auto icon = icons.find (stem (name)); icon != icons.end())
        return drawIcon (w, h, [&] (Graphics& g, Colour c)
                         { icon->second (g, c, faces); });
    // An invalid image, which writeArtwork recognises: it reports that there is no drawing for the
    // name and writes no file, and the run then ends with an error code.
    return {};
}
} // namespace artgen
