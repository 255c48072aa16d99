/*
 * Decodes the upper rows of an in-memory PNG through libpng into a framework image. The signature
 * is checked first, then the rows are read into a plain RGBA buffer, and only after libpng is torn
 * down are they packed into the image's own pixel layout. Errors inside libpng jump back to the
 * row reader, which reports them as a plain false, so the caller has a single cleanup path.
 */
#include "PngTopRows.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace tulo::ui
{
namespace
{
    // A read cursor over the caller's bytes, which it does not own; they must outlive the
    // decoding.
    struct PngSource
    {
        const juce::uint8* data;
        size_t size;
        size_t position;
    };

    void readFromMemory (png_structp png, png_bytep out, png_size_t length)
    {
        auto& source = *static_cast<PngSource*> (png_get_io_ptr (png));
        // The position never passes the size, so this cannot wrap below zero. On a short read
        // png_error does not return: it jumps to the setjmp point in readRows.
        const auto available = source.size - source.position;
        if (length > available)
            png_error (png, "truncated");
        std::memcpy (out, source.data + source.position, length);
        source.position += length;
    }

    // Replaces libpng's default handler, which prints warnings to the console.
    void ignoreWarning (png_structp, png_const_charp) {}

    /** Reads the rows as 8-bit RGBA into pixels; false on any error. Only plain data lives
        here, since a decoding error leaves through longjmp. */
    bool readRows (png_structp png, png_infop info, PngSource& source, int wanted, png_uint_32& width, png_uint_32& height, int& rowCount,
                   bool& hasAlpha, std::vector<juce::uint8>& pixels, std::vector<png_bytep>& rowPointers)
    {
        // Has to come before the first libpng call that can fail. The vectors belong to the
        // caller, so a jump back here skips no destructor and their memory is still released.
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;
        png_set_read_fn (png, &source, readFromMemory);
        png_read_info (png, info);
        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
        // The framework's own steps, in its order, so the pixels come out the same.
        if (bitDepth == 16)
            png_set_strip_16 (png);
        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
            png_set_expand (png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);
        png_bytep transAlpha = nullptr;
        png_color_16p transColour = nullptr;
        int numTrans = 0;
        png_get_tRNS (png, info, &transAlpha, &numTrans, &transColour);
        if (png_get_valid (png, info, PNG_INFO_tRNS))
            png_set_expand (png);
        // Pictures without alpha get an opaque fourth byte, so every pixel takes four bytes and
        // the stride below holds for both kinds.
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || numTrans != 0;

        const auto all = static_cast<int> (height);
        // An interlaced picture spreads its rows over several passes, so the top rows are finished
        // only once the whole picture is read. Otherwise the request is cut to the height: 500
        // wanted of 300 gives 300.
        rowCount = interlace != PNG_INTERLACE_NONE ? all : juce::jlimit (0, all, wanted);
        const auto stride = static_cast<size_t> (width) * 4;
        pixels.assign (stride * static_cast<size_t> (interlace != PNG_INTERLACE_NONE ? all : rowCount), 0);
        if (interlace != PNG_INTERLACE_NONE)
        {
            rowPointers.resize (static_cast<size_t> (all));
            for (size_t y = 0; y < rowPointers.size(); ++y)
                rowPointers[y] = pixels.data() + stride * y;
            png_read_image (png, rowPointers.data());
            return true;
        }
        for (int y = 0; y < rowCount; ++y)
            png_read_row (png, pixels.data() + stride * static_cast<size_t> (y), nullptr);
        return true;
    }
} // namespace

juce::Image decodePngTopRows (const void* data, size_t size, int rows)
{
    // The size test comes before the signature check, which reads eight bytes.
    if (data == nullptr || size < 8 || rows <= 0 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    if (png == nullptr)
        return {};
    auto* info = png_create_info_struct (png);
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return {};
    }

    PngSource source { static_cast<const juce::uint8*> (data), size, 0 };
    png_uint_32 width = 0, height = 0;
    int rowCount = 0;
    bool hasAlpha = false;
    std::vector<juce::uint8> pixels;
    std::vector<png_bytep> rowPointers;
    const auto ok = readRows (png, info, source, rows, width, height, rowCount, hasAlpha, pixels, rowPointers);
    // Runs after success and failure alike, and also when rows are left unread.
    png_destroy_read_struct (&png, &info, nullptr);
    if (! ok || width == 0 || rowCount <= 0)
        return {};

    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, static_cast<int> (width), rowCount, hasAlpha);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < rowCount; ++y)
    {
        const auto* src = pixels.data() + static_cast<size_t> (width) * 4 * static_cast<size_t> (y);
        auto* dest = out.getLinePointer (y);
        for (png_uint_32 x = 0; x < width; ++x, src += 4, dest += out.pixelStride)
        {
            if (hasAlpha)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
                // PNG colours are not multiplied by alpha but the framework's ARGB pixels are: red
                // 200 at alpha 128 is stored as about 100.
                pixel->setARGB (src[3], src[0], src[1], src[2]);
                pixel->premultiply();
            }
            else
                reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0, src[0], src[1], src[2]);
        }
    }
    return image;
}
} // namespace tulo::ui
