/*
 * Makes synthetic documents in memory for timing runs. The corpus kind sets the text size of a
 * record, the requested total divided by that size gives the record count, and each record is then
 * filled with words chosen by a running counter, so the same arguments give the same text. The
 * writer serializes the document once, after all records and the start record are in place.
 */
#include "corpora.h"

#include <qaw/writer/document.h>

#include <algorithm>

namespace qaw::bench {

namespace {

using writer::Attribute;

constexpr std::size_t kMaxRecords = 32767;
constexpr std::size_t kMaxText = 32767;

const char *kWords[] = {"the ", "quarterly ", "report ", "shows ", "steady ", "growth ",
                        "in ",  "every ",     "region ", "and ",   "each ",   "office "};

// Text of one record: paragraphs of plain words, or words dense in codes.
writer::Text recordText(std::size_t bytes, bool dense, std::size_t seed) {
    writer::Text text;
    std::size_t word = seed;
    std::size_t sinceParagraph = 0;
    while (text.size() + 24 < bytes) {
        if (dense) {
            // Bold and italic on and off, a font and a spacing change: a code before every word.
            const std::size_t pick = word % 6;
            // Picks 0 to 3 mean bold on, bold off, italic on, italic off; 4 is a font and 5 a
            // spacing.
            const Attribute attribute = pick < 2 ? Attribute::Bold : Attribute::Italic;
            if (pick < 4) {
                if (pick % 2 == 0) {
                    text.on(attribute);
                } else {
                    text.off(attribute);
                }
            } else if (pick == 4) {
                text.font(1 + static_cast<int>(word % 8));
            } else {
                text.spacing(1 + static_cast<int>(word % 3));
            }
        }
        text.chars(kWords[word % std::size(kWords)]);
        // Counts a flat 8 per word, not its real length, so a paragraph closes after 76 words (608
        // > 600).
        sinceParagraph += 8;
        ++word;
        if (sinceParagraph > 600) {
            text.paragraphEnd();
            sinceParagraph = 0;
        }
    }
    text.paragraphEnd();
    return text;
}

}  // namespace

const char *corpusName(Corpus corpus) {
    switch (corpus) {
        case Corpus::Plain:
            return "plain";
        case Corpus::Dense:
            return "dense";
        case Corpus::ShortRecords:
            return "short-records";
        case Corpus::LongRecords:
            return "long-records";
        case Corpus::DeepStart:
            return "deep-start";
    }
    return "?";
}

BuiltCorpus buildCorpus(Corpus corpus, std::size_t textBytes) {
    std::size_t perRecord = 0;
    switch (corpus) {
        case Corpus::ShortRecords:
            perRecord = 40;
            break;  // a window change every ~2 KB
        case Corpus::LongRecords:
            perRecord = kMaxText - 64;
            break;
        default:
            // 16 MB gives 8388 bytes a record and 2000 records; 1 MB would give 524, so the floor
            // of 600 applies and 1747 records result.
            perRecord = std::clamp<std::size_t>(textBytes / 2000, 600, kMaxText - 64);
    }
    // Short records reach the cap at about 1.3 MB of text, so larger requests give no more. The
    // lower bound keeps one record even for a size of 0.
    const std::size_t records = std::clamp<std::size_t>(textBytes / perRecord, 1, kMaxRecords);

    writer::Document doc;
    BuiltCorpus built;
    built.name = corpusName(corpus);
    for (std::size_t r = 0; r < records; ++r) {
        writer::Record record;
        record.leftIndent = static_cast<std::int8_t>(r % 3);
        record.text = recordText(perRecord, corpus == Corpus::Dense, r);
        built.textBytes += record.text.size();
        doc.records.push_back(std::move(record));
    }
    if (corpus == Corpus::DeepStart) {
        // At most 32767 * 9 / 10 = 29490, so the cast fits. The text count restarts to cover only
        // the records from here on.
        doc.startRecord = static_cast<std::int16_t>(records * 9 / 10);
        built.textBytes = 0;
        for (std::size_t r = static_cast<std::size_t>(doc.startRecord); r < records; ++r) {
            built.textBytes += doc.records[r].text.size();
        }
    }
    built.records = static_cast<int>(records);
    built.bytes = writer::build(doc);
    return built;
}

}  // namespace qaw::bench
