// tulo_sp12 list IMAGE          prints the sounds, segments and songs of a .sp12 or HFE image
//                               and every line an import into a project would report
// tulo_sp12 reencode IN OUT     decodes a .sp12 image and writes it back through the encoder
// tulo_sp12 convert IN OUT      writes a .sp12 image as an HFE floppy image, or an HFE image's
//                               payload as a .sp12 image, by the kind of IN
// Exit status 1 when an image cannot be read or written.

#include "diskimage/HfeImage.h"
#include "diskimage/import/DiskImport.h"

#include <iostream>

namespace
{
using namespace tulo::sp1200;

int usage()
{
    std::cerr << "usage: tulo_sp12 list IMAGE | reencode IN OUT | convert IN OUT\n";
    return 2;
}

// Folds line breaks so that a message or a name stays on one line of output.
std::string text (const juce::String& s) { return s.replace ("\n", " / ").toStdString(); }

// Returns the exit status, so a caller can report and leave in one statement.
int fail (const juce::File& file, const juce::String& message)
{
    std::cerr << text (file.getFullPathName()) << ": " << text (message) << "\n";
    return 1;
}

// Refuses a file larger than an HFE image before loading it, and leaves bytes untouched on
// failure. An empty file reads successfully as zero bytes, so rejecting it is left to the
// decoders.
bool readBytes (const juce::File& file, Bytes& bytes)
{
    juce::MemoryBlock block;
    if (! file.existsAsFile() || file.getSize() > hfe::imageBytes || ! file.loadFileAsData (block))
        return false;
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    bytes.assign (data, data + block.getSize());
    return true;
}

// JUCE writes the data to a temporary file first and then replaces the target with it, so reencode
// and convert may name the same file for IN and OUT.
bool writeBytes (const juce::File& file, const Bytes& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** The .sp12 payload of either kind of image, with the HFE reader's warnings. */
CodecStatus payloadOf (const juce::File& file, Bytes& payload, juce::StringArray& warnings)
{
    Bytes bytes;
    if (! readBytes (file, bytes))
        return CodecStatus::failure ("cannot read");
    // The kind is asked of the file, not of the bytes just read. Only this branch can add
    // warnings; a plain image is passed on undecoded.
    if (isHfeImageFile (file))
        return decodeHfeToSp12 (bytes, payload, &warnings);
    payload = std::move (bytes);
    return CodecStatus::success();
}

// Prints the sound table from the decoded image, then runs a real import into a bundle that is
// thrown away, just to collect its report. Nothing is written to disk. The table goes out before
// the import runs, so a failed import still leaves it on stdout and exits with 1.
int list (const juce::File& file)
{
    Bytes payload;
    juce::StringArray warnings;
    if (const auto read = payloadOf (file, payload, warnings); ! read.ok)
        return fail (file, read.message);
    Sp12Image image;
    // No report list is passed here; the report lines printed below come from the HFE reader and
    // the import.
    if (const auto decoded = decodeSp12Image (payload, image); ! decoded.ok)
        return fail (file, decoded.message);

    std::cout << "slot  name    samples  seg  start  level  ch  " << "tune/decay  loop\n";
    for (const auto& s : image.sounds)
    {
        // A sound without a segment or start address shows -1 in that column.
        std::cout << text (tulo::padSlotLabel (s.slot)) << "    " << text (s.name) << "  " << s.sampleCount() << "  " << s.segment.value_or (-1)
                  << "  " << s.startAddr.value_or (-1) << "  " << s.levelCode << "  " << s.channel << "  "
                  << (s.decayMode ? "decay " : "tune ") << s.tuneDecayCode << "  ";
        if (s.hasLoop)
            std::cout << s.loopStart << ".." << s.loopEnd;
        std::cout << "\n";
    }
    SequenceData sequence;
    parseSequenceRegion (image.sequenceRegion, sequence);
    std::cout << sequence.segments.size() << " segments, " << sequence.songs.size() << " songs\n";

    tulo::project::ProjectBundle bundle;
    // Starts with the HFE reader's warnings, because the import is handed the extracted payload
    // and not the HFE file they came from.
    juce::StringArray report (warnings);
    // The last argument is true only when the payload is the file's own bytes, not one extracted
    // from an HFE image.
    if (const auto imported = importDiskToProject (payload, bundle, &report, ! isHfeImageFile (file)); ! imported.ok)
        return fail (file, imported.message);
    for (const auto& line : report)
        std::cout << "report: " << text (line) << "\n";
    return 0;
}

// Checks the codec by a round trip: decode, encode, write, then compare with the input. A
// difference is only printed and still exits with 0, so a script must read the output to notice
// it.
int reencode (const juce::File& in, const juce::File& out)
{
    Bytes bytes;
    if (! readBytes (in, bytes))
        return fail (in, "cannot read");
    Sp12Image image;
    juce::StringArray report;
    if (const auto decoded = decodeSp12Image (bytes, image, &report); ! decoded.ok)
        return fail (in, decoded.message);
    for (const auto& line : report)
        std::cout << "report: " << text (line) << "\n";
    Bytes encoded;
    if (const auto status = encodeSp12Image (image, encoded); ! status.ok)
        return fail (in, status.message);
    // Written before the comparison, so OUT is there to inspect when the bytes differ.
    if (! writeBytes (out, encoded))
        return fail (out, "cannot write");
    std::cout << (encoded == bytes ? "identical bytes\n" : "bytes differ from the input\n");
    return 0;
}

// The direction depends on IN alone; the name or extension of OUT plays no part.
int convert (const juce::File& in, const juce::File& out)
{
    Bytes bytes;
    if (! readBytes (in, bytes))
        return fail (in, "cannot read");
    Bytes converted;
    juce::StringArray report;
    // Only the HFE direction fills the report, so converting a .sp12 image prints nothing on
    // success.
    const auto status = isHfeImageFile (in) ? decodeHfeToSp12 (bytes, converted, &report) : encodeSp12ToHfe (bytes, converted);
    if (! status.ok)
        return fail (in, status.message);
    for (const auto& line : report)
        std::cout << "report: " << text (line) << "\n";
    if (! writeBytes (out, converted))
        return fail (out, "cannot write");
    return 0;
}
} // namespace

// Each verb needs its exact argument count. A known verb with too many or too few files falls
// through to the usage text and status 2, which keeps a wrong call apart from the status 1 of a
// failed image.
int main (int argc, char* argv[])
{
    if (argc < 3)
        return usage();
    const juce::String verb (argv[1]);
    // Relative paths resolve against the working directory; getChildFile takes an absolute path as
    // it is.
    const auto file = [argv] (int i)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i])); };
    if (verb == "list" && argc == 3)
        return list (file (2));
    if (verb == "reencode" && argc == 4)
        return reencode (file (2), file (3));
    if (verb == "convert" && argc == 4)
        return convert (file (2), file (3));
    return usage();
}
