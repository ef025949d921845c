// The module's replay of each corpus, straight through and stopped and resumed at every
// paragraph end, and one window change. The module is linked in here; its ratio to the floor
// is measured as a host loads it, by host_replay.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qaw/test/unpleasant_file.h>
#include <qaw/writer/document.h>

#include "corpora.h"
#include "qaw/filter.h"
#include "qaw/host_records.h"
#include "reader/reader.h"

namespace {

using qaw::bench::Corpus;
namespace writer = qaw::writer;

using qaw::test::UnpleasantFile;

// State shared by the replay loop and the output routines. The sum keeps growing over all replays
// made with one Work, while replayModule sets the two flags afresh each time.
struct Work {
    std::uint64_t sum = 0;
    bool ended = false;
    bool stopEachParagraph = false;
};

// Joins the halves split in replayModule: 0x34567890 and 0x00007F12 give 0x00007F1234567890. Both
// are widened first, since shifting a 32-bit value by 32 is undefined.
Work *workOf(std::uint32_t u1, std::uint32_t u2) {
    // The user words carry the host's pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Work *>(static_cast<std::uintptr_t>(u1) |
                                    (static_cast<std::uintptr_t>(u2) << 32));
}

// The trivial work of routine 1, the same in the module's replay and in the floor.
void onCharacter(std::uint16_t c, std::uint32_t u1, std::uint32_t u2) {
    workOf(u1, u2)->sum += c;
}

// A nonzero answer asks the module to stop, which makes VwStreamRead return early. The end mark is
// recorded in Work because the read's status is zero both after a stop and at the end.
std::int32_t onBreak(std::uint32_t a, std::uint32_t, std::uint32_t u1, std::uint32_t u2) {
    Work *w = workOf(u1, u2);
    if (a == QAW_BREAK_END) w->ended = true;
    return a == QAW_BREAK_PARAGRAPH && w->stopEachParagraph ? 1 : 0;
}

struct Loaded {
    qaw::bench::BuiltCorpus corpus;
};

// Builds each corpus and size once and keeps it until the process exits, so the returned reference
// stays valid and later callers pay only for a map lookup.
const qaw::bench::BuiltCorpus &corpusFor(Corpus corpus, std::size_t megabytes) {
    static std::map<std::pair<int, std::size_t>, std::unique_ptr<qaw::bench::BuiltCorpus>> cache;
    auto &slot = cache[{static_cast<int>(corpus), megabytes}];
    if (!slot) {
        slot = std::make_unique<qaw::bench::BuiltCorpus>(
            qaw::bench::buildCorpus(corpus, megabytes << 20));
    }
    return *slot;
}

// Sets up and tears down a complete session, so allocation, opening and closing count in the time
// of each replay. Any failure aborts the process, so a broken replay cannot pass for a fast one.
void replayModule(const qaw::bench::BuiltCorpus &corpus, bool stopEachParagraph, Work &work) {
    auto file = UnpleasantFile::plain(corpus.bytes);
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    const auto address = reinterpret_cast<std::uintptr_t>(&work);
    VwSetUser(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32), proc);
    // The routines are set after VwLocalUp because that call resets every routine slot.
    VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&onCharacter), proc);
    VwSetSoRtn(QAW_ROUTINE_BREAK, reinterpret_cast<VwRoutine>(&onBreak), proc);
    // Must be cleared before the loop: Work is reused between iterations, and a flag left set
    // would skip the reading altogether.
    work.ended = false;
    work.stopEachParagraph = stopEachParagraph;
    if (VwStreamOpen(stream, 0, 0, nullptr, proc) != 0) std::abort();
    // Without stops a single read reaches the end; with them each pass replays up to the next
    // paragraph end.
    while (!work.ended) {
        if (VwStreamRead(stream, proc) != 0) std::abort();
        if (stopEachParagraph && !work.ended) {
            // Keep the place and resume it, as a pager does.
            std::uint8_t save[QAW_SAVE_DATA_SIZE];
            std::uint32_t position = 0;
            // The order matters. VwStreamSeek takes no position, so the place read here is written
            // into the saved data, and that data must be handed back before the seek can use it.
            VwStreamTell(stream, &position);
            VwGetData(save, proc);
            qawSetResumePosition(save, position);
            VwSetData(save, proc);
            if (VwStreamSeek(stream, proc) != 0) std::abort();
        }
    }
    HostFile *back = nullptr;
    VwLocalDown(stream, &back);
    VwFreeProc(proc);
}

// The corpus is fetched ahead of the timed loop, so building it is not measured.
void BM_Module(benchmark::State &state, Corpus corpus) {
    const auto &built = corpusFor(corpus, static_cast<std::size_t>(state.range(0)));
    Work work;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
    for (auto _ : state) replayModule(built, false, work);
    benchmark::DoNotOptimize(work.sum);
    // The rate counts record text, not file size. For deep-start that is only the text from the
    // start record on.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * built.textBytes));
    state.counters["records"] = built.records;
}

// Uses the same corpus cache and byte count as BM_Module, so the two can be divided in the final
// table.
void BM_StopResume(benchmark::State &state, Corpus corpus) {
    const auto &built = corpusFor(corpus, static_cast<std::size_t>(state.range(0)));
    Work work;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
    for (auto _ : state) replayModule(built, true, work);
    benchmark::DoNotOptimize(work.sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * built.textBytes));
}

// One window change as sequential reading meets it: a seek to the index, 50 entries (550
// bytes) read through the stream, and a seek to the window's first text, each seek landing
// outside the buffer.
void BM_WindowChange(benchmark::State &state) {
    // Built once and shared by all repetitions; 400 records make both targets, 50 and 300, exist.
    static const std::vector<std::uint8_t> bytes = [] {
        writer::Document doc;
        for (int r = 0; r < 400; ++r) {
            writer::Record record;
            record.text.chars(std::string(60, 'w')).paragraphEnd();
            doc.records.push_back(record);
        }
        return writer::build(doc);
    }();
    auto file = UnpleasantFile::plain(bytes);
    Work work;
    ProcBlock *proc = VwAllocProc();
    StreamBlock *stream = nullptr;
    VwLocalUp(file.hostFile(), &stream, proc);
    const auto address = reinterpret_cast<std::uintptr_t>(&work);
    VwSetUser(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 32), proc);
    if (VwStreamOpen(stream, 0, 0, nullptr, proc) != 0) std::abort();
    std::int16_t next = 50;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores)
    for (auto _ : state) {
        // Calls the reader directly, without a replay around it. The target alternates between 50
        // and 300 so that each iteration has to leave the window the last one loaded.
        qaw::gotoRecord(next, proc);
        next = static_cast<std::int16_t>(next == 50 ? 300 : 50);
    }
    HostFile *back = nullptr;
    VwLocalDown(stream, &back);
    VwFreeProc(proc);
}

// Reads a comma-separated list of megabytes. For "1,16" the first pass takes "1" and moves to
// index 2; the second finds no comma, takes the rest and ends the loop. An entry that does not
// start with a number makes stoll throw.
std::vector<std::int64_t> sizes() {
    std::vector<std::int64_t> out;
    const char *env = std::getenv("QAW_BENCH_MB");
    std::string list = env != nullptr ? env : "1,16";
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = list.find(',', at);
        out.push_back(std::stoll(list.substr(at, comma - at)));
        at = comma == std::string::npos ? list.size() : comma + 1;
    }
    return out;
}

// Collects every run so that the module can be set beside its floor at the end.
class Collector : public benchmark::ConsoleReporter {
  public:
    // Records the medians, then passes the runs on so the usual console output still appears.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            // The median of the repetitions stands for each benchmark.
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.benchmark_name();
            // Cuts the library's suffixes so that main can look results up by plain name:
            // "module/plain/16/min_time:0.200/repeats:5_median" becomes "module/plain/16". Where a
            // suffix is absent, find returns npos and the name stays whole.
            name = name.substr(0, name.find("/min_time"));
            name = name.substr(0, name.find("/repeats"));
            name = name.substr(0, name.find("_median"));
            seconds[name] = run.GetAdjustedRealTime();
            const auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end()) rate[name] = bytes->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Despite its name, seconds holds times in each benchmark's own unit: milliseconds for the
    // replays, nanoseconds for window-change. Divide only entries of the same unit.
    std::map<std::string, double> seconds, rate;
};

}  // namespace

// Registers the benchmarks, warms the corpora, runs everything through the collector, and prints a
// summary from the maps it filled.
int main(int argc, char **argv) {
    const Corpus corpora[] = {Corpus::Plain, Corpus::Dense, Corpus::ShortRecords,
                              Corpus::LongRecords, Corpus::DeepStart};
    for (Corpus corpus : corpora) {
        const std::string name = qaw::bench::corpusName(corpus);
        for (std::int64_t mb : sizes()) {
            benchmark::RegisterBenchmark(("module/" + name).c_str(), BM_Module, corpus)
                ->Arg(mb)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    for (std::int64_t mb : sizes()) {
        benchmark::RegisterBenchmark("stop-resume/plain", BM_StopResume, Corpus::Plain)
            ->Arg(mb)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("window-change", BM_WindowChange)
        ->Unit(benchmark::kNanosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    // Every corpus is built and touched before any timing starts.
    for (Corpus corpus : corpora) {
        for (std::int64_t mb : sizes()) {
            Work work;
            // Fills the cache the benchmarks read from; a corpus that cannot be replayed aborts
            // here, ahead of the measurements.
            replayModule(corpusFor(corpus, static_cast<std::size_t>(mb)), false, work);
        }
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    std::printf("\n%-16s %6s %12s\n", "corpus", "MB", "module MB/s");
    for (Corpus corpus : corpora) {
        const std::string name = qaw::bench::corpusName(corpus);
        for (std::int64_t mb : sizes()) {
            const std::string key = name + "/" + std::to_string(mb);
            const std::string module = "module/" + key;
            // A command-line filter may have left this benchmark out; testing with count also
            // avoids adding an empty entry through operator[].
            if (collector.rate.count(module) == 0) continue;
            std::printf("%-16s %6lld %12.1f\n", name.c_str(), static_cast<long long>(mb),
                        collector.rate[module] / 1e6);
        }
    }
    for (std::int64_t mb : sizes()) {
        const std::string suffix = "/" + std::to_string(mb);
        const std::string stop = "stop-resume/plain" + suffix;
        const std::string straight = "module/plain" + suffix;
        // The ratio needs both medians. They share a unit and a corpus, so 1.25 means that
        // stopping and resuming takes a quarter longer.
        if (collector.seconds.count(stop) == 0 || collector.seconds.count(straight) == 0) continue;
        std::printf("%-16s %6lld %12.1f %12s %8.3f  (over the uninterrupted replay)\n",
                    "stop-resume", static_cast<long long>(mb), collector.rate[stop] / 1e6, "",
                    collector.seconds[stop] / collector.seconds[straight]);
    }
    if (collector.seconds.count("window-change") != 0) {
        std::printf("%-16s %6s %12.0f ns\n", "window change", "",
                    collector.seconds["window-change"]);
    }
    benchmark::Shutdown();
    return 0;
}
