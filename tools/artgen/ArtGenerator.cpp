// Writes the machine's placeholder resources into the folder given as the first argument, one
// per line of the manifest given as the second ("kind|file name|..."): PNG and JPEG art at the
// listed pixel size, the metronome click, the raw disk-track blob and minimal example MIDI
// mappings. The art is flat fills (a frame, a panel and a centre block in colours taken from
// the file name), so it compresses to almost nothing while decoding to its full size.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace artgen
{
struct Rgb
{
    std::uint8_t r, g, b;
};

std::uint32_t nameHash (const std::string& name)
{
    std::uint32_t hash = 2166136261u;
    for (const auto c : name)
        hash = (hash ^ static_cast<std::uint8_t> (c)) * 16777619u;
    return hash;
}

/** Three colours from the name: a dark frame, a mid panel and a light centre block. */
struct Palette
{
    Rgb frame, panel, centre;

    explicit Palette (const std::string& name)
    {
        const auto h = nameHash (name);
        const auto channel = [h] (int shift, int base, int range)
        {
            return static_cast<std::uint8_t> (base + static_cast<int> ((h >> shift) & 0xffu) * range / 255);
        };
        panel = { channel (0, 60, 120), channel (8, 60, 120), channel (16, 60, 120) };
        frame = { static_cast<std::uint8_t> (panel.r / 3), static_cast<std::uint8_t> (panel.g / 3),
                  static_cast<std::uint8_t> (panel.b / 3) };
        centre = { static_cast<std::uint8_t> (255 - (255 - panel.r) / 3), static_cast<std::uint8_t> (255 - (255 - panel.g) / 3),
                   static_cast<std::uint8_t> (255 - (255 - panel.b) / 3) };
    }

    Rgb at (int x, int y, int width, int height) const
    {
        const auto border = std::max (1, std::min (width, height) / 16);
        if (x < border || y < border || x >= width - border || y >= height - border)
            return frame;
        if (x >= width / 3 && x < width - width / 3 && y >= height / 3 && y < height - height / 3)
            return centre;
        return panel;
    }
};

std::vector<std::uint8_t> rgbRow (const Palette& palette, int y, int width, int height)
{
    std::vector<std::uint8_t> row (static_cast<std::size_t> (width) * 3);
    for (int x = 0; x < width; ++x)
    {
        const auto c = palette.at (x, y, width, height);
        row[static_cast<std::size_t> (x) * 3] = c.r;
        row[static_cast<std::size_t> (x) * 3 + 1] = c.g;
        row[static_cast<std::size_t> (x) * 3 + 2] = c.b;
    }
    return row;
}

void putBig32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (static_cast<std::uint8_t> (value >> shift));
}

void putChunk (std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBig32 (out, static_cast<std::uint32_t> (data.size()));
    std::vector<std::uint8_t> body (type, type + 4);
    body.insert (body.end(), data.begin(), data.end());
    out.insert (out.end(), body.begin(), body.end());
    putBig32 (out, static_cast<std::uint32_t> (crc32 (0, body.data(), static_cast<uInt> (body.size()))));
}

bool writeFile (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (out);
}

bool writePng (const std::string& path, const std::string& name, int width, int height)
{
    const Palette palette (name);

    // Each row is filtered as "up": rows equal to the one above become zeros, which deflate
    // squeezes to a few bytes.
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> previous (static_cast<std::size_t> (width) * 3, 0);
    for (int y = 0; y < height; ++y)
    {
        const auto row = rgbRow (palette, y, width, height);
        raw.push_back (2);
        for (std::size_t i = 0; i < row.size(); ++i)
            raw.push_back (static_cast<std::uint8_t> (row[i] - previous[i]));
        previous = row;
    }

    auto packedSize = compressBound (static_cast<uLong> (raw.size()));
    std::vector<std::uint8_t> packed (packedSize);
    if (compress2 (packed.data(), &packedSize, raw.data(), static_cast<uLong> (raw.size()), 9) != Z_OK)
        return false;
    packed.resize (packedSize);

    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<std::uint8_t> header;
    putBig32 (header, static_cast<std::uint32_t> (width));
    putBig32 (header, static_cast<std::uint32_t> (height));
    header.insert (header.end(), { 8, 2, 0, 0, 0 });
    putChunk (png, "IHDR", header);
    putChunk (png, "IDAT", packed);
    putChunk (png, "IEND", {});
    return writeFile (path, png);
}

bool writeJpeg (const std::string& path, const std::string& name, int width, int height)
{
    const Palette palette (name);
    auto* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;

    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);
    jpeg_stdio_dest (&info, file);
    info.image_width = static_cast<JDIMENSION> (width);
    info.image_height = static_cast<JDIMENSION> (height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, 40, TRUE);
    jpeg_start_compress (&info, TRUE);

    while (info.next_scanline < info.image_height)
    {
        auto row = rgbRow (palette, static_cast<int> (info.next_scanline), width, height);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&info, rows, 1);
    }

    jpeg_finish_compress (&info);
    jpeg_destroy_compress (&info);
    return std::fclose (file) == 0;
}

void putLittle (std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}

/** A 30 ms mono 16-bit click at 44.1 kHz: a decaying square-ish tone, the same bytes every build. */
bool writeClick (const std::string& path)
{
    constexpr int rate = 44100;
    constexpr int frames = rate * 30 / 1000;
    std::vector<std::uint8_t> wav;
    const auto append = [&wav] (const char* text)
    { wav.insert (wav.end(), text, text + 4); };
    append ("RIFF");
    putLittle (wav, 36 + frames * 2, 4);
    append ("WAVE");
    append ("fmt ");
    putLittle (wav, 16, 4);
    putLittle (wav, 1, 2);
    putLittle (wav, 1, 2);
    putLittle (wav, rate, 4);
    putLittle (wav, rate * 2, 4);
    putLittle (wav, 2, 2);
    putLittle (wav, 16, 2);
    append ("data");
    putLittle (wav, frames * 2, 4);

    for (int i = 0; i < frames; ++i)
    {
        const auto level = 20000 * (frames - i) / frames;
        const auto sample = ((i / 25) % 2 == 0) ? level : -level;
        putLittle (wav, static_cast<std::uint32_t> (static_cast<std::int16_t> (sample)), 2);
    }
    return writeFile (path, wav);
}

/** Raw track data: every 512-byte sector filled with its index pattern, the same bytes every build. */
bool writeBlob (const std::string& path, long size)
{
    std::vector<std::uint8_t> bytes (static_cast<std::size_t> (size));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t> ((i / 512) ^ (i % 512));
    return writeFile (path, bytes);
}

bool writeMapping (const std::string& path, const std::string& device)
{
    const auto text = "{\n  \"device\": \"" + device + "\",\n  \"routes\": [],\n  \"bindings\": []\n}\n";
    return writeFile (path, std::vector<std::uint8_t> (text.begin(), text.end()));
}

std::vector<std::string> split (const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream (line);
    for (std::string field; std::getline (stream, field, '|');)
        fields.push_back (field);
    return fields;
}
} // namespace artgen

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tulo_artgen <output folder> <manifest>\n";
        return 2;
    }

    const std::string folder = argv[1];
    std::ifstream manifest (argv[2]);
    int written = 0;

    for (std::string line; std::getline (manifest, line);)
    {
        const auto fields = artgen::split (line);
        if (fields.size() < 2)
            continue;

        const auto& kind = fields[0];
        const auto path = folder + "/" + fields[1];
        bool ok = true;

        if ((kind == "png" || kind == "jpg") && fields.size() == 4)
        {
            const auto width = std::stoi (fields[2]), height = std::stoi (fields[3]);
            ok = kind == "png" ? artgen::writePng (path, fields[1], width, height) : artgen::writeJpeg (path, fields[1], width, height);
        }
        else if (kind == "wav")
            ok = artgen::writeClick (path);
        else if (kind == "blob" && fields.size() == 3)
            ok = artgen::writeBlob (path, std::stol (fields[2]));
        else if (kind == "map" && fields.size() == 3)
            ok = artgen::writeMapping (path, fields[2]);
        else
            continue;

        if (! ok)
        {
            std::cerr << "tulo_artgen: could not write " << path << "\n";
            return 1;
        }
        ++written;
    }

    return written > 0 ? 0 : 1;
}
