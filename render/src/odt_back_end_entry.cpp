// The ODT back end's exported table: the one name qaw looks up in libqawodt.so. Every
// exception of the back end is caught here, on its own side of the table.
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "generator.h"
#include "odt_back_end.h"
#include "qaw/render/odt_writer.h"

namespace qaw::render {

namespace {

// Hands the package's bytes across the table, once finish() has said where to.
class RelayOutput : public Output {
  public:
    void to(OdtWrite write, void *context) {
        write_ = write;
        context_ = context;
    }

  protected:
    void put(std::string_view bytes) override {
        if (write_ == nullptr || !write_(context_, bytes.data(), bytes.size())) fail("not written");
    }

  private:
    OdtWrite write_ = nullptr;
    void *context_ = nullptr;
};

// Passes the replay on to the writer; the first failure is kept and what follows dropped.
class GuardedSink : public host::EventSink {
  public:
    explicit GuardedSink(host::EventSink &inner) : inner_(inner) {}

    void characters(std::span<const std::uint8_t> bytes) override {
        guard([&] { inner_.characters(bytes); });
    }
    void tab() override {
        guard([&] { inner_.tab(); });
    }
    void pageBreak() override {
        guard([&] { inner_.pageBreak(); });
    }
    host::ParagraphAnswer paragraphEnd() override {
        host::ParagraphAnswer answer = host::ParagraphAnswer::Continue;
        guard([&] { answer = inner_.paragraphEnd(); });
        return answer;
    }
    void endOfDocument() override {
        guard([&] { inner_.endOfDocument(); });
    }
    void sectionStart() override {
        guard([&] { inner_.sectionStart(); });
    }
    void font(std::uint32_t number) override {
        guard([&] { inner_.font(number); });
    }
    void spacing(std::uint32_t twips) override {
        guard([&] { inner_.spacing(twips); });
    }
    void attribute(host::Attribute which, bool on) override {
        guard([&] { inner_.attribute(which, on); });
    }
    void alignment(host::Alignment which) override {
        guard([&] { inner_.alignment(which); });
    }
    void indents(const host::Indents &value) override {
        guard([&] { inner_.indents(value); });
    }

    // Runs step unless an earlier one failed; keeps the failure of this one.
    template <typename Step>
    bool guard(Step &&step) noexcept {
        if (failure) return false;
        try {
            step();
            return true;
        } catch (const std::bad_alloc &) {
            failure = "out of memory";
        } catch (const std::exception &error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        if (failure->empty()) failure = "failed";
        return false;
    }

    std::optional<std::string> failure;  // the first, kept for finish()

  private:
    host::EventSink &inner_;
};

}  // namespace

struct OdtSession {
    OdtSession(const CodePage &codePage, const char *title, const Faces &faces)
        // The back end is built with the program, so its version is the program's.
        : writer(codePage, output, title != nullptr ? title : "", kGenerator, faces) {}
    RelayOutput output;
    OdtWriter writer;
    GuardedSink sink{writer.sink()};
};

namespace {

OdtSession *open(const CodePage &codePage, const char *title, const Faces &faces) noexcept {
    try {
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): close() frees it
        return new OdtSession(codePage, title, faces);
    } catch (...) {
        return nullptr;
    }
}

host::EventSink &sink(OdtSession &session) noexcept {
    return session.sink;
}

bool finish(OdtSession &session, OdtWrite write, void *context, const char **why) noexcept {
    session.output.to(write, context);
    const bool finished = session.sink.guard([&] { session.writer.finish(); });
    if (finished && session.output.failure()) session.sink.failure = session.output.failure();
    *why = session.sink.failure ? session.sink.failure->c_str() : "";
    return !session.sink.failure;
}

std::size_t replacedBytes(const OdtSession &session) noexcept {
    return session.writer.replacedBytes();
}

void close(OdtSession *session) noexcept {
    delete session;  // NOLINT(cppcoreguidelines-owning-memory): made by open()
}

}  // namespace
}  // namespace qaw::render

extern "C" __attribute__((visibility("default"))) const qaw::render::OdtBackEnd qaw_odt_back_end = {
    qaw::render::kOdtBackEndInterface,
    QAW_PROJECT_VERSION,
    &qaw::render::open,
    &qaw::render::sink,
    &qaw::render::finish,
    &qaw::render::replacedBytes,
    &qaw::render::close,
};
