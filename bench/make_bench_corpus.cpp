// Writes a benchmark corpus to a file: make_bench_corpus CORPUS MEGABYTES OUT.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "corpora.h"

// Exits with 2 for a bad command line and 1 when the output cannot be written.
int main(int argc, char **argv) {
    using qaw::bench::Corpus;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s plain|dense|short-records|long-records|deep-start MB OUT\n",
                     argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    Corpus corpus = Corpus::Plain;
    bool known = false;
    // Matching against corpusName keeps the accepted spellings equal to the names the benchmarks
    // print.
    for (Corpus c : {Corpus::Plain, Corpus::Dense, Corpus::ShortRecords, Corpus::LongRecords,
                     Corpus::DeepStart}) {
        if (name == qaw::bench::corpusName(c)) {
            corpus = c;
            known = true;
        }
    }
    if (!known) {
        std::fprintf(stderr, "%s: unknown corpus %s\n", argv[0], name.c_str());
        return 2;
    }
    // The shift turns megabytes into bytes: 16 becomes 16777216.
    const auto built = qaw::bench::buildCorpus(corpus, std::strtoull(argv[2], nullptr, 10) << 20);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char *>(built.bytes.data()),
              static_cast<std::streamsize>(built.bytes.size()));
    // A failed open ends up here too, because it leaves the stream in a failed state and the write
    // then does nothing.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    std::printf("%zu bytes, %zu of text, %d records\n", built.bytes.size(), built.textBytes,
                built.records);
    return 0;
}
