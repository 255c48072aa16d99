#!/usr/bin/env python3
"""Writes a Hydrogen song shaped like the export benchmark's: 32 instruments, a two-bar pattern
of 44 hits walking over them (11 a second at 120 BPM), played 45 times (3 minutes), or as many times as the second argument says (1 gives Hydrogen's
start-up and loading with 4 s of song, to subtract). The
instruments are the GM kit demo song's, repeated until there are 32. Used by measure.sh to time
Hydrogen's own command-line export beside ours."""
import copy
import sys
import xml.etree.ElementTree as ET

DEMO = "/usr/share/hydrogen/data/demo_songs/GM_kit_demo1.h2song"
INSTRUMENTS, HITS, REPEATS, TICKS_PER_BAR = 32, 44, 45, 192


def main(out_path, repeats=REPEATS):
    song = ET.parse(DEMO)
    root = song.getroot()
    root.find("bpm").text = "120"
    root.find("mode").text = "song"
    root.find("humanize_time").text = "0"
    root.find("humanize_velocity").text = "0"
    root.find("swing_factor").text = "0"

    instruments = root.find("instrumentList")
    originals = list(instruments)
    for extra in range(len(originals), INSTRUMENTS):
        copied = copy.deepcopy(originals[extra % len(originals)])
        copied.find("id").text = str(extra)
        copied.find("name").text = copied.find("name").text + " " + str(extra)
        instruments.append(copied)
    for surplus in list(instruments)[INSTRUMENTS:]:
        instruments.remove(surplus)

    patterns = root.find("patternList")
    for p in list(patterns):
        patterns.remove(p)
    pattern = ET.SubElement(patterns, "pattern")
    for tag, text in (("name", "walk"), ("category", ""), ("size", str(2 * TICKS_PER_BAR)), ("denominator", "4"), ("info", "")):
        ET.SubElement(pattern, tag).text = text
    notes = ET.SubElement(pattern, "noteList")
    for hit in range(HITS):
        note = ET.SubElement(notes, "note")
        for tag, text in (("position", str(hit * 2 * TICKS_PER_BAR // HITS)), ("leadlag", "0"), ("velocity", "0.9"), ("pan", "0"),
                          ("pitch", "0"), ("probability", "1"), ("key", "C0"), ("length", "-1"),
                          ("instrument", str(hit % INSTRUMENTS)), ("note_off", "false")):
            ET.SubElement(note, tag).text = text

    sequence = root.find("patternSequence")
    for g in list(sequence):
        sequence.remove(g)
    for _ in range(repeats):
        ET.SubElement(ET.SubElement(sequence, "group"), "patternID").text = "walk"

    song.write(out_path, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else REPEATS)
