/*
 * Converts scan requests and replies to and from the bytes sent between coordinator and worker.
 * Requests are two NUL-ended texts, read back with bounds checks; replies are XML, whose length
 * comes from the block because no NUL is sent. Malformed input yields empty texts or no
 * descriptions and reports no error.
 */
#include "hosting/ScanProtocol.h"

namespace tulo::scanProtocol
{
juce::MemoryBlock makeRequest (const juce::String& formatName, const juce::String& fileOrIdentifier)
{
    juce::MemoryBlock block;
    for (const auto* text : { &formatName, &fileOrIdentifier })
    {
        const auto utf8 = text->toUTF8();
        // sizeInBytes() counts the NUL: "VST3" and "/a" take 5 + 3 = 8 bytes.
        block.append (utf8.getAddress(), utf8.sizeInBytes()); // with its NUL
    }
    return block;
}

void readRequest (const juce::MemoryBlock& request, juce::String& formatName, juce::String& fileOrIdentifier)
{
    const auto* bytes = static_cast<const char*> (request.getData());
    const auto size = request.getSize();

    // Each text runs to its NUL or to the end of the block, whichever comes first.
    auto readText = [bytes, size] (size_t& position)
    {
        const auto start = position;
        while (position < size && bytes[position] != 0)
            ++position;
        auto text = juce::String::fromUTF8 (bytes + start, (int) (position - start));
        // Steps over the NUL, but not past the end. In that 8-byte request the first text covers
        // bytes 0 to 3 and the second starts at 5; with nothing left, the text is empty.
        if (position < size)
            ++position;
        return text;
    };

    size_t position = 0;
    formatName = readText (position);
    fileOrIdentifier = readText (position);
}

juce::MemoryBlock makeReply (const juce::OwnedArray<juce::PluginDescription>& descriptions)
{
    juce::XmlElement list ("LIST");
    for (const auto* description : descriptions)
        if (description != nullptr)
            list.addChildElement (description->createXml().release());

    const auto text = list.toString();
    const auto utf8 = text.toUTF8();
    // Leaves out the NUL that sizeInBytes() includes. The block copies the bytes, so it does not
    // depend on the local text.
    return { utf8.getAddress(), utf8.sizeInBytes() - 1 };
}

void readReply (const juce::MemoryBlock& reply, juce::OwnedArray<juce::PluginDescription>& results)
{
    const auto text = reply.isEmpty() ? juce::String() : juce::String::fromUTF8 (static_cast<const char*> (reply.getData()), (int) reply.getSize());
    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return;

    for (const auto* element : xml->getChildIterator())
    {
        auto description = std::make_unique<juce::PluginDescription>();
        // An element that does not load is skipped and its description freed; those after it are
        // still read.
        if (description->loadFromXml (*element))
            results.add (description.release());
    }
}
} // namespace tulo::scanProtocol
