// Sixteen documents read at once on sixteen threads, while other threads ask the module about
// itself, give exactly the traces each gives alone.
#include <gtest/gtest.h>

#include <qaw/test/unpleasant_file.h>
#include <qaw/writer/document.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qaw/filter.h"
#include "qaw/test/mixed_shape.h"
#include "support/keep_places.h"

namespace qaw::test {
namespace {

// A trace as one string: every call with its operands.
struct Trace {
    std::string text;
    int paragraphs = 0;
    // 0 reads straight through; otherwise r5 asks for a stop at each multiple, so 3 stops after
    // paragraphs 3, 6 and 9.
    int stopEvery = 0;
    bool ended = false;
};

// Joins the halves that replay split: u1 is the low 32 bits of the address, u2 the high 32.
Trace *traceOf(uint32_t u1, uint32_t u2) {
    // The user words carry the host's pointer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<Trace *>(static_cast<std::uintptr_t>(u1) |
                                     (static_cast<std::uintptr_t>(u2) << 32));
}
void r1(uint16_t c, uint32_t u1, uint32_t u2) {
    traceOf(u1, u2)->text += static_cast<char>(c);
}
void r2(uint32_t a, uint32_t u1, uint32_t u2) {
    traceOf(u1, u2)->text += "<2:" + std::to_string(a) + ">";
}
// Any value but 1 ends the trace. A nonzero return stops the read, which readKeepingPlaces then
// resumes.
int32_t r5(uint32_t a, uint32_t, uint32_t u1, uint32_t u2) {
    Trace *t = traceOf(u1, u2);
    t->text += "<5:" + std::to_string(a) + ">";
    if (a != 1) {
        t->ended = true;
        return 0;
    }
    // The count moves only when stopEvery is set, and before the division: with 2, the first
    // paragraph gives 1 % 2 and goes on, the second gives 0 and stops.
    return t->stopEvery != 0 && ++t->paragraphs % t->stopEvery == 0 ? 1 : 0;
}
void r31(uint32_t a, uint32_t u1, uint32_t u2) {
    traceOf(u1, u2)->text += "<31:" + std::to_string(a) + ">";
}
void r99(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t u1, uint32_t u2) {
    traceOf(u1, u2)->text += "<" + std::to_string(a) + ":" + std::to_string(b) + "," +
                             std::to_string(c) + "," + std::to_string(d) + ">";
}

// Depends on n alone, so equal numbers give equal documents: 80 records for 0, 185 for 15.
std::vector<std::uint8_t> documentNumber(int n) {
    qaw::writer::Document doc;
    for (int r = 0; r < 80 + n * 7; ++r) {
        qaw::writer::Record record;
        record.leftIndent = static_cast<std::int8_t>((r + n) % 5);
        record.text.chars("doc " + std::to_string(n) + " record " + std::to_string(r));
        // Italic goes on at the end of one record and off after the next one's text, so it spans a
        // paragraph end where a read may stop.
        if ((r + n) % 3 == 0) record.text.on(qaw::writer::Attribute::Italic).chars(" it");
        if ((r + n) % 3 == 1) record.text.off(qaw::writer::Attribute::Italic);
        record.text.font(1 + (r % 8)).paragraphEnd();
        doc.records.push_back(record);
    }
    return qaw::writer::build(
        qaw::test::inMixedShape(std::move(doc), static_cast<std::uint64_t>(n)));
}

// Reads one document, stopping every `stopEvery` paragraphs and resuming the kept place.
std::string replay(const ModuleExports &api, const std::vector<std::uint8_t> &bytes,
                   int stopEvery) {
    auto file = UnpleasantFile::plain(bytes);
    Trace trace;
    trace.stopEvery = stopEvery;
    ProcBlock *proc = api.VwAllocProc();
    StreamBlock *stream = nullptr;
    api.VwLocalUp(file.hostFile(), &stream, proc);
    // The trace must outlive the read, since the routines write through this address.
    const auto address = reinterpret_cast<std::uintptr_t>(&trace);
    api.VwSetUser(static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32), proc);
    // The cast hides the signature, so each number must be paired with the routine that takes its
    // operands.
    api.VwSetSoRtn(1, reinterpret_cast<VwRoutine>(&r1), proc);
    api.VwSetSoRtn(2, reinterpret_cast<VwRoutine>(&r2), proc);
    api.VwSetSoRtn(5, reinterpret_cast<VwRoutine>(&r5), proc);
    api.VwSetSoRtn(31, reinterpret_cast<VwRoutine>(&r31), proc);
    api.VwSetSoRtn(99, reinterpret_cast<VwRoutine>(&r99), proc);
    // A failed open or read is not reported here; it leaves a trace without the end mark, which
    // the test looks for.
    if (api.VwStreamOpen(stream, 0, 0, nullptr, proc) == 0)
        readKeepingPlaces(api, stream, proc, trace.ended);
    HostFile *back = nullptr;
    api.VwLocalDown(stream, &back);
    api.VwFreeProc(proc);
    return trace.text;
}

// Each document is first read alone for its reference trace, then all are read together through
// the same loaded module and compared.
TEST(Threads, DocumentsOnSixteenThreadsGiveTheirTracesAlone) {
    const ModuleExports &api = LoadedModule::shared(QAW_MODULE_PATH);

    constexpr int kDocuments = 16;
    std::vector<std::vector<std::uint8_t>> documents;
    std::vector<std::string> alone;
    for (int n = 0; n < kDocuments; ++n) {
        documents.push_back(documentNumber(n));
        // Documents 0, 4, 8 and 12 read without a stop; the others stop every 1, 2 or 3
        // paragraphs.
        alone.push_back(replay(api, documents.back(), n % 4));
        // Without the end mark, two reads that broke off at the same place would compare equal.
        ASSERT_NE(alone.back().find("<5:2>"), std::string::npos);
    }

    std::atomic<bool> done{false};
    std::vector<std::thread> askers;
    askers.reserve(3);
    std::atomic<int> wrongAnswers{0};
    for (int a = 0; a < 3; ++a) {
        askers.emplace_back([&] {
            while (!done) {
                VwRoutine table[22];
                api.VwGetRtns(table, 22);
                // The slot must hold the very function exported as VwDoSpecial.
                if (table[QAW_ENTRY_NOOP_15] != reinterpret_cast<VwRoutine>(api.VwDoSpecial)) {
                    ++wrongAnswers;
                }
                std::uint16_t size = 0;
                if (api.VwGetInfo(&size, 1) != 1 || size != 24) ++wrongAnswers;
                reinterpret_cast<void (*)(uint32_t, uint32_t, uint32_t)>(api.VwDoSpecial)(1, 2, 3);
            }
        });
    }
    // Sized beforehand, so each reader assigns its own element and the vector does not move under
    // the others.
    std::vector<std::string> together(kDocuments);
    std::vector<std::thread> readers;
    readers.reserve(kDocuments);
    for (int n = 0; n < kDocuments; ++n) {
        readers.emplace_back([&, n] {
            // Each round overwrites the last, so the third trace is the one compared.
            for (int round = 0; round < 3; ++round) together[n] = replay(api, documents[n], n % 4);
        });
    }
    // Readers are joined first: the askers loop until done is set, and joining them before that
    // would not return.
    for (std::thread &t : readers) t.join();
    done = true;
    for (std::thread &t : askers) t.join();

    EXPECT_EQ(wrongAnswers.load(), 0);
    for (int n = 0; n < kDocuments; ++n) EXPECT_EQ(together[n], alone[n]) << "document " << n;
}

}  // namespace
}  // namespace qaw::test
