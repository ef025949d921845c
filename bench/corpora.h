// Benchmark corpora made by the document writer, at set sizes of text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qaw::bench {

enum class Corpus { Plain, Dense, ShortRecords, LongRecords, DeepStart };

struct BuiltCorpus {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::size_t textBytes = 0;  // bytes of record text
    int records = 0;
};

// A document of about `textBytes` bytes of text (capped where the format's limits of 32767
// records and 32767 bytes a record bind).
BuiltCorpus buildCorpus(Corpus corpus, std::size_t textBytes);

const char *corpusName(Corpus corpus);

}  // namespace qaw::bench
