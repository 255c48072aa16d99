// Writes the machine's generated resources into the folder given as the first argument, one
// per line of the manifest given as the second ("kind|file name|..."): PNG and JPEG art at the
// listed pixel size (drawn by Artwork.cpp, lettered with the two fonts named next), the
// metronome click, the raw disk-track blob and minimal example MIDI mappings.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Artwork.h"

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
/** Writes the artwork for one table entry: PNG keeps transparency, JPEG is opaque. */
bool writeArtwork (const std::string& path, const std::string& name, bool png, int width, int height, const Typefaces& faces)
{
    const auto image = drawArtwork (name, width, height, png, faces);
    if (! image.isValid() || image.getWidth() != width || image.getHeight() != height)
    {
        std::cerr << "tulo_artgen: no drawing for " << name << "\n";
        return false;
    }
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    if (png)
        return juce::PNGImageFormat().writeImageToStream (image, out);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.8f);
    return jpeg.writeImageToStream (image, out);
}

bool writeFile (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (out);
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

namespace
{
juce::Typeface::Ptr loadFace (const std::string& path)
{
    juce::MemoryBlock data;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: tulo_artgen <output folder> <manifest> <display font> <plain font>\n";
        return 2;
    }

    // Cleans up the framework's glyph caches at exit.
    const juce::ScopedJuceInitialiser_GUI framework;
    const std::string folder = argv[1];
    std::ifstream manifest (argv[2]);

    // FreeType faces are not safe to share between threads, so each worker letters with its own.
    const auto count = std::clamp (static_cast<int> (std::thread::hardware_concurrency()), 1, 6);
    std::vector<artgen::Typefaces> faces;
    for (int i = 0; i < count; ++i)
    {
        faces.push_back ({ loadFace (argv[3]), loadFace (argv[4]) });
        if (faces.back().display == nullptr || faces.back().plain == nullptr)
        {
            std::cerr << "tulo_artgen: could not read the fonts " << argv[3] << " and " << argv[4] << "\n";
            return 1;
        }
    }

    std::vector<std::vector<std::string>> entries;
    for (std::string line; std::getline (manifest, line);)
        if (auto fields = artgen::split (line); fields.size() >= 2)
            entries.push_back (std::move (fields));

    // The large plates dominate the time, so entries are handed out one at a time to a few
    // workers, largest first, so that no worker is left with a large one at the end.
    const auto pixels = [] (const std::vector<std::string>& fields)
    { return fields.size() == 4 ? std::stol (fields[2]) * std::stol (fields[3]) : 0L; };
    std::stable_sort (entries.begin(), entries.end(), [&] (const auto& a, const auto& b)
                      { return pixels (a) > pixels (b); });
    std::atomic<std::size_t> next { 0 };
    std::atomic<int> written { 0 }, failed { 0 };
    const auto work = [&] (const artgen::Typefaces& ownFaces)
    {
        for (auto i = next++; i < entries.size(); i = next++)
        {
            const auto& fields = entries[i];
            const auto& kind = fields[0];
            const auto path = folder + "/" + fields[1];
            bool ok = true;

            if ((kind == "png" || kind == "jpg") && fields.size() == 4)
                ok = artgen::writeArtwork (path, fields[1], kind == "png", std::stoi (fields[2]), std::stoi (fields[3]), ownFaces);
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
                ++failed;
            }
            else
                ++written;
        }
    };
    std::vector<std::thread> workers;
    for (const auto& ownFaces : faces)
        workers.emplace_back (work, std::cref (ownFaces));
    for (auto& worker : workers)
        worker.join();

    return failed == 0 && written > 0 ? 0 : 1;
}
