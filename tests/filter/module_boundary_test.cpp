// The module's edges as a host meets them through the loaded library: NULL where a pointer
// is expected, and calls back into the module from inside an output routine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qaw/filter.h"
#include "qaw/test/loaded_module.h"
#include "qaw/test/mixed_shape.h"
#include "qaw/test/unpleasant_file.h"
#include "qaw/writer/document.h"

namespace {

using qaw::test::ModuleExports;
using qaw::test::UnpleasantFile;

const ModuleExports &api() {
    return qaw::test::LoadedModule::shared(QAW_MODULE_PATH);
}

std::vector<std::uint8_t> document(std::initializer_list<const char *> paragraphs) {
    qaw::writer::Document doc;
    doc.records.emplace_back();
    std::uint64_t key = 0;
    for (const char *text : paragraphs) {
        doc.records.back().text.chars(text).paragraphEnd();
        key += qaw::test::shapeKey(text);
    }
    return qaw::writer::build(qaw::test::inMixedShape(std::move(doc), key));
}

// One document's two blocks over a memory file, released at the end.
struct Reading {
    explicit Reading(const std::vector<std::uint8_t> &bytes) : file(bytes) {
        proc = api().VwAllocProc();
        api().VwLocalUp(file.hostFile(), &stream, proc);
    }
    ~Reading() {
        HostFile *back = nullptr;
        api().VwLocalDown(stream, &back);
        api().VwFreeProc(proc);
    }
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    UnpleasantFile file;
    ProcBlock *proc = nullptr;
    StreamBlock *stream = nullptr;
};

// A pointer travels in the two user words, low half first.
void setContext(ProcBlock *proc, void *context) {
    const auto bits = reinterpret_cast<std::uintptr_t>(context);
    api().VwSetUser(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32), proc);
}
template <typename T>
T *contextOf(std::uint32_t user1, std::uint32_t user2) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the words carry a pointer by design
    return reinterpret_cast<T *>((static_cast<std::uintptr_t>(user2) << 32) | user1);
}

void keepText(std::uint16_t character, std::uint32_t user1, std::uint32_t user2) {
    contextOf<std::string>(user1, user2)->push_back(static_cast<char>(character));
}

TEST(NullArguments, AreHarmlessAndAnswerAsDocumented) {
    const ModuleExports &m = api();
    const std::vector<std::uint8_t> bytes = document({"Hello"});
    Reading r(bytes);
    ASSERT_NE(r.proc, nullptr);
    ASSERT_NE(r.stream, nullptr);

    m.VwFreeProc(nullptr);
    m.VwSetUser(1, 2, nullptr);
    m.VwSetSoRtn(QAW_ROUTINE_CHARACTER, nullptr, nullptr);
    m.VwGetData(nullptr, r.proc);
    m.VwSetData(nullptr, r.proc);
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> save{};
    save.fill(0x5A);
    m.VwGetData(save.data(), nullptr);
    m.VwSetData(save.data(), nullptr);
    EXPECT_EQ(save[0], 0x5A);
    m.VwGetRtns(nullptr, QAW_ENTRY_TABLE_SIZE);
    EXPECT_EQ(m.VwGetInfo(nullptr, QAW_INFO_SAVE_DATA_SIZE), 0u);

    auto *marker = reinterpret_cast<HostFile *>(&save);
    HostFile *back = marker;
    EXPECT_EQ(m.VwLocalDown(nullptr, &back), nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(m.VwLocalDown(nullptr, nullptr), nullptr);

    auto *unset = reinterpret_cast<StreamBlock *>(&save);
    StreamBlock *none = unset;
    m.VwLocalUp(nullptr, &none, r.proc);
    EXPECT_EQ(none, nullptr);
    m.VwLocalUp(r.file.hostFile(), nullptr, r.proc);  // nothing made, so nothing leaks
    StreamBlock *spare = nullptr;
    m.VwLocalUp(r.file.hostFile(), &spare, nullptr);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(m.VwLocalDown(spare, nullptr), r.file.hostFile());

    std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> info{};
    EXPECT_EQ(m.VwStreamOpen(nullptr, 0, 0, info.data(), r.proc), QAW_STATUS_FAILED);
    EXPECT_EQ(info[0], QAW_FILE_TYPE_CODE);  // filled all the same
    EXPECT_EQ(m.VwStreamOpen(r.stream, 0, 0, nullptr, nullptr), QAW_STATUS_FAILED);
    EXPECT_EQ(m.VwStreamSection(r.stream, nullptr), QAW_STATUS_FAILED);
    EXPECT_EQ(m.VwStreamSection(nullptr, r.proc), QAW_STATUS_OK);  // reads no stream
    EXPECT_EQ(m.VwStreamRead(nullptr, r.proc), QAW_STATUS_FAILED);
    EXPECT_EQ(m.VwStreamRead(r.stream, nullptr), QAW_STATUS_FAILED);
    EXPECT_EQ(m.VwStreamSeek(nullptr, r.proc), QAW_STATUS_FAILED);
    EXPECT_EQ(m.VwStreamSeek(r.stream, nullptr), QAW_STATUS_FAILED);
    std::uint32_t position = 7;
    EXPECT_EQ(m.VwStreamTell(nullptr, &position), QAW_STATUS_FAILED);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(m.VwStreamTell(r.stream, nullptr), QAW_STATUS_FAILED);

    // None of it disturbed the real document.
    std::string text;
    setContext(r.proc, &text);
    m.VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&keepText), r.proc);
    ASSERT_EQ(m.VwStreamOpen(r.stream, 0, 0, nullptr, r.proc), QAW_STATUS_OK);
    ASSERT_EQ(m.VwStreamRead(r.stream, r.proc), QAW_STATUS_OK);
    EXPECT_EQ(text, "Hello");
    EXPECT_TRUE(r.file.intact()) << r.file.damage();
}

// What the paragraph-end routine of the outer document does and sees.
struct Inside {
    Reading *outer = nullptr;
    const std::vector<std::uint8_t> *otherDocument = nullptr;
    std::string text, otherText, afterSwitch;
    std::vector<int> answers;  // the module's answers to the calls made from inside
    HostFile *releasedFile = nullptr;
    int paragraphs = 0;
};

Inside *insideOf(std::uint32_t user1, std::uint32_t user2) {
    return contextOf<Inside>(user1, user2);
}

void insideText(std::uint16_t character, std::uint32_t user1, std::uint32_t user2) {
    insideOf(user1, user2)->text.push_back(static_cast<char>(character));
}
void insideAfterSwitch(std::uint16_t character, std::uint32_t user1, std::uint32_t user2) {
    insideOf(user1, user2)->afterSwitch.push_back(static_cast<char>(character));
}

std::int32_t insideBreak(std::uint32_t what, std::uint32_t /*b*/, std::uint32_t user1,
                         std::uint32_t user2) {
    Inside &in = *insideOf(user1, user2);
    if (what != QAW_BREAK_PARAGRAPH || in.paragraphs++ != 0) return QAW_BREAK_ANSWER_GO_ON;
    const ModuleExports &m = api();
    Reading &outer = *in.outer;
    std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> info{};
    in.answers = {m.VwStreamRead(outer.stream, outer.proc),
                  m.VwStreamSeek(outer.stream, outer.proc),
                  m.VwStreamSection(outer.stream, outer.proc),
                  m.VwStreamOpen(outer.stream, 0, 0, info.data(), outer.proc)};
    // Refused too: what would pull the block or its stream from under the running read.
    m.VwFreeProc(outer.proc);
    std::array<std::uint8_t, QAW_SAVE_DATA_SIZE> nowhere{};
    nowhere.fill(0xFF);  // record -1, which no window holds
    m.VwSetData(nowhere.data(), outer.proc);
    in.releasedFile = outer.file.hostFile();
    EXPECT_EQ(m.VwLocalDown(outer.stream, &in.releasedFile), nullptr);

    // Another document is read in full from in here, but not over the stream being read.
    Reading other(*in.otherDocument);
    in.answers.push_back(m.VwStreamOpen(outer.stream, 0, 0, nullptr, other.proc));
    setContext(other.proc, &in.otherText);
    m.VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&keepText), other.proc);
    in.answers.push_back(m.VwStreamOpen(other.stream, 0, 0, nullptr, other.proc));
    in.answers.push_back(m.VwStreamRead(other.stream, other.proc));

    // A routine installed from in here takes over at the next call.
    m.VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&insideAfterSwitch),
                 outer.proc);
    return QAW_BREAK_ANSWER_GO_ON;
}

TEST(CallsFromARoutine, WhatWouldPullTheReadAwayIsRefusedOtherDocumentsAndSettingsWork) {
    const ModuleExports &m = api();
    const std::vector<std::uint8_t> outerBytes = document({"First", "Second"});
    const std::vector<std::uint8_t> otherBytes = document({"Other"});
    Reading outer(outerBytes);
    Inside in;
    in.outer = &outer;
    in.otherDocument = &otherBytes;
    setContext(outer.proc, &in);
    m.VwSetSoRtn(QAW_ROUTINE_CHARACTER, reinterpret_cast<VwRoutine>(&insideText), outer.proc);
    m.VwSetSoRtn(QAW_ROUTINE_BREAK, reinterpret_cast<VwRoutine>(&insideBreak), outer.proc);
    ASSERT_EQ(m.VwStreamOpen(outer.stream, 0, 0, nullptr, outer.proc), QAW_STATUS_OK);

    EXPECT_EQ(m.VwStreamRead(outer.stream, outer.proc), QAW_STATUS_OK);
    EXPECT_EQ(in.answers, (std::vector<int>{QAW_STATUS_FAILED, QAW_STATUS_FAILED, QAW_STATUS_FAILED,
                                            QAW_STATUS_FAILED, QAW_STATUS_FAILED, QAW_STATUS_OK,
                                            QAW_STATUS_OK}));
    EXPECT_EQ(in.releasedFile, nullptr);
    EXPECT_EQ(in.text, "First");
    EXPECT_EQ(in.afterSwitch, "Second");
    EXPECT_EQ(in.otherText, "Other");
    EXPECT_EQ(in.paragraphs, 2);

    // Once the read has returned, the block is the host's again.
    EXPECT_EQ(m.VwStreamSection(outer.stream, outer.proc), QAW_STATUS_OK);
    EXPECT_TRUE(outer.file.intact()) << outer.file.damage();
}

}  // namespace
