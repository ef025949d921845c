// The extension module qawfilter._qawfilter: the host kit, the back ends and salvage as the
// package's Python layer (qawfilter/__init__.py) uses them. Every reading of a document
// runs with the GIL released; what reaches Python is made after it is taken back.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "conversion.h"
#include "judge.h"
#include "layout.h"
#include "paragraph_reader.h"
#include "qaw/render/convert.h"
#include "qaw/render/text_writer.h"
#include "qaw/render/warnings.h"
#include "qaw/salvage/verdict.h"
#include "source.h"
#include "staged_file.h"

namespace py = pybind11;

namespace qaw::python {
namespace {

// Held both to look at loadedModule and to replace it, since theModule is called from threads that
// have released the GIL, which therefore cannot serialise them.
std::mutex moduleMutex;
std::optional<host::Module> loadedModule;  // NOLINT: the one module of the process

// Throws until load has succeeded. It touches no Python object, so it may be called with the GIL
// released, as next, convert and check do.
const host::Module &theModule() {
    const std::lock_guard lock(moduleMutex);
    if (!loadedModule) throw std::runtime_error("qawfilter: the filter module is not loaded");
    return *loadedModule;
}

void loadModule(const std::string &path) {
    // Loading happens before the lock is taken and before loadedModule is touched, so a path that
    // fails to load throws and leaves an earlier module in place.
    auto loaded = host::Module::loadFile(path);
    if (!loaded) throw std::runtime_error("qawfilter: " + loaded.error().message);
    const std::lock_guard lock(moduleMutex);
    loadedModule.emplace(std::move(*loaded));
}

// One table per code page, built once: the tables are immutable and shared by all threads.
const render::CodePage &codePage(const std::string &name) {
    // Entries are added but never erased, so the reference returned stays good for the life of the
    // process. Paragraphs keeps one in page_, and a ConversionRequest holds a pointer to one.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const render::CodePage>> pages;
    const std::lock_guard lock(mutex);
    auto found = pages.find(name);
    if (found == pages.end()) {
        render::CodePageResult page = render::CodePage::named(name);
        // A name that is refused is not stored: it raises ValueError, and the next call with it
        // tries again.
        if (!page) throw py::value_error(page.error());
        found =
            pages.emplace(name, std::make_unique<const render::CodePage>(std::move(*page))).first;
    }
    return *found->second;
}

// The length is passed along, so zero bytes inside the text survive. Like every helper here that
// makes a Python object, it needs the GIL.
py::str utf8(const std::string &text) {
    return {text.data(), text.size()};
}

// A path is bytes in the file system's encoding, not necessarily UTF-8, so Python's own file name
// decoding is used instead of utf8(). The call returns a new reference, which reinterpret_steal
// takes over without counting it again.
py::object fileName(const std::string &name) {
    return py::reinterpret_steal<py::object>(
        PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
}

// Sets the Python error and returns; the exception translator calls it. The class is instantiated
// here with two arguments, reason and name, so that Python receives both and not one joined
// message.
void raiseDocumentError(const DocumentError &error) {
    // Indexed by error.kind, so the names must stand in the order of Failure's enumerators, and a
    // new kind needs an entry here.
    static const char *const kinds[] = {"NotADocument", "Damaged", "Unreadable"};
    const py::object errors = py::module_::import("qawfilter._errors");
    const py::object kind = errors.attr(kinds[static_cast<int>(error.kind)]);
    const py::object raised = kind(utf8(error.reason), fileName(error.name));
    PyErr_SetObject(kind.ptr(), raised.ptr());
}

// Makes Python objects throughout, so convert and salvageDocument call it only after their GIL
// release has ended. The keys are what Python code looks up, so renaming one changes the
// interface.
py::dict reportDict(const salvage::Report &report) {
    py::dict out;
    out["description"] = utf8(salvage::describe(report));
    out["records_recovered"] = report.recordsRecovered;
    out["records_known"] = report.recordsKnown;
    out["records_cut"] = report.recordsCut;
    out["text_bytes_recovered"] = report.textBytesRecovered;
    out["text_bytes_known"] = report.textBytesKnown;
    py::list supplied;
    for (const std::string &phrase : salvage::supplied(report)) supplied.append(utf8(phrase));
    py::list dropped;
    for (const std::string &phrase : salvage::dropped(report)) dropped.append(utf8(phrase));
    out["supplied"] = supplied;
    out["dropped"] = dropped;
    out["damaged"] = report.damaged();
    return out;
}

py::bytes asBytes(const std::string &bytes) {
    return {bytes.data(), bytes.size()};
}

// The tuple is save record, position, pending breaks. placeOf reads it back by index, so the two
// must change together.
py::tuple placeTuple(const ParagraphPlace &place) {
    const host::Place &at = place.place;
    return py::make_tuple(py::bytes(reinterpret_cast<const char *>(at.save.data()), at.save.size()),
                          at.position, place.pendingBreaks);
}

// None from Python becomes an empty optional, meaning that no place was given. It casts Python
// objects, so it has to run before the GIL is released.
std::optional<ParagraphPlace> placeOf(const std::optional<py::tuple> &given) {
    if (!given) return std::nullopt;
    const auto save = (*given)[0].cast<std::string>();
    ParagraphPlace place;
    // The copy below writes as many bytes as were given, so the size must match exactly: a longer
    // record would run past the end of the destination.
    if (save.size() != place.place.save.size()) {
        throw py::value_error("a place's save record is " +
                              std::to_string(place.place.save.size()) + " bytes");
    }
    std::copy(save.begin(), save.end(), place.place.save.begin());
    // The casts are range checked: a negative number or one beyond 32 bits fails here and is not
    // wrapped into another position.
    place.place.position = (*given)[1].cast<std::uint32_t>();
    place.pendingBreaks = (*given)[2].cast<std::uint32_t>();
    return place;
}

// A paragraph's runs: text in equal character properties, its tabs as \t and its hard page
// breaks as \f where they stand, as text() writes them.
struct Run {
    // Already converted from the document's code page to UTF-8, which next relies on when it
    // passes the text to utf8().
    std::string text;
    std::uint32_t attributes = 0;
    std::uint32_t font = 1;
};

// Joins neighbouring pieces while attributes and font stay equal. Text "ab", a tab and text "c",
// where only "c" differs in attributes, give two runs, "ab\t" and "c". A paragraph without pieces
// gives no runs.
std::vector<Run> runsOf(const host::Paragraph &paragraph, const render::CodePage &page) {
    std::vector<Run> runs;
    for (const host::Piece &piece : paragraph.pieces) {
        const std::uint32_t bits = piece.properties.attributes.bits();
        // The empty test must come first, as back() needs an element. Only the last run is
        // compared, so properties A, B, A make three runs and the text keeps its order.
        if (runs.empty() || runs.back().attributes != bits ||
            runs.back().font != piece.properties.font) {
            runs.push_back({{}, bits, piece.properties.font});
        }
        switch (piece.kind) {
            case host::PieceKind::Text:
                page.append(
                    {reinterpret_cast<const std::uint8_t *>(piece.text.data()), piece.text.size()},
                    runs.back().text);
                break;
            case host::PieceKind::Tab:
                runs.back().text += '\t';
                break;
            case host::PieceKind::PageBreak:
                runs.back().text += '\f';
                break;
        }
    }
    return runs;
}

// Paragraphs for Python, a batch at a time; one thread at a time per reader.
class Paragraphs {
  public:
    Paragraphs(std::shared_ptr<Source> source, const std::string &page,
               const std::optional<py::tuple> &start)
        : page_(codePage(page)) {
        const std::optional<ParagraphPlace> place = placeOf(start);
        // Released only after the code page and the place have been made from Python's arguments.
        // If the reader throws, unwinding takes the GIL back before the exception is translated.
        const py::gil_scoped_release release;
        try {
            // The reader gets a copy of the shared pointer, because the handler below still needs
            // source; it is moved into source_ only once the reader exists.
            reader_ = std::make_unique<ParagraphReader>(theModule(), source, place);
        } catch (const DocumentError &error) {
            // refusal passes an unreadable source's error through. Otherwise it judges the
            // document afresh, and unless that verdict is a sound document, its kind and reason
            // replace those of the error met.
            throw refusal(theModule(), *source, error);
        }
        source_ = std::move(source);
    }

    // Works in two phases: paragraphs and their runs are gathered in plain C++ vectors without the
    // GIL, then turned into Python lists and tuples with it.
    py::list next(std::size_t count) {
        std::vector<ReadParagraph> read;
        std::vector<std::vector<Run>> runs;
        {
            // The GIL is released before the mutex is locked, and the mutex is unlocked before the
            // GIL is retaken. In the other order, a thread waiting for the mutex with the GIL in
            // hand would block the one that needs the GIL to finish.
            const py::gil_scoped_release release;
            const std::lock_guard lock(mutex_);
            try {
                read = reader_->next(count);
            } catch (const DocumentError &error) {
                throw refusal(theModule(), *source_, error);
            }
            runs.reserve(read.size());
            for (const ReadParagraph &one : read) runs.push_back(runsOf(one.paragraph, page_));
        }
        py::list out;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const host::ParagraphProperties &format = read[i].paragraph.properties;
            py::list pieces;
            for (const Run &run : runs[i]) {
                pieces.append(py::make_tuple(utf8(run.text), run.attributes, run.font));
            }
            // The fields go by position, so moving one changes what the caller unpacks. The start
            // place is in the form the constructor accepts as place, which lets a later reader
            // begin at this paragraph.
            out.append(py::make_tuple(pieces, static_cast<int>(format.alignment),
                                      format.indents.left, format.indents.right,
                                      format.indents.first, format.spacing, read[i].paragraph.ended,
                                      placeTuple(read[i].start), read[i].breaksBefore));
        }
        return out;
    }

  private:
    const render::CodePage &page_;
    std::shared_ptr<Source> source_;
    // Serialises next calls on one reader, which the GIL cannot do while it is released.
    std::mutex mutex_;
    std::unique_ptr<ParagraphReader> reader_;
};

// "text, html, odt or events": the names convert() takes, from render's table of formats.
std::string formatNamesInWords() {
    const std::span<const render::FormatInfo> all = render::formats();
    std::string words;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The last name is joined with " or ", the others with a comma: of four names, the second
        // and third get ", " and the fourth, where i + 1 is 4, gets " or ".
        if (i > 0) words += i + 1 == all.size() ? " or " : ", ";
        words += all[i].name;
    }
    return words;
}

// Turns names from Python into a checked request; an unknown format or code page raises ValueError
// before any document is read.
ConversionRequest request(const std::string &format, const std::string &page,
                          std::optional<std::string> target, bool salvage, bool sync = true) {
    const std::optional<render::Format> parsed = render::parseFormat(format);
    if (!parsed) {
        throw py::value_error("no output format " + format + " (" + formatNamesInWords() + ")");
    }
    return {*parsed, &codePage(page), std::move(target), salvage, sync};
}

py::tuple convert(const std::shared_ptr<Source> &source, const std::string &format,
                  const std::string &page, std::optional<std::string> target, bool salvage,
                  bool sync) {
    const ConversionRequest asked = request(format, page, std::move(target), salvage, sync);
    ConversionResult result;
    {
        const py::gil_scoped_release release;
        result = convertSource(theModule(), *source, asked);
    }
    // With a target the output went to that file, so None is returned, which a caller can tell
    // from an empty conversion. Both branches are cast to py::object because the conditional needs
    // one common type.
    const py::object bytes =
        asked.target ? py::object(py::none()) : py::object(asBytes(result.bytes));
    const py::object salvaged =
        result.salvaged ? py::object(reportDict(*result.salvaged)) : py::object(py::none());
    py::list warnings;
    for (const std::string &warning : result.warnings) warnings.append(utf8(warning));
    // Indexed by salvagedFrom, so the words must keep the order of SalvagedFrom's enumerators.
    static const char *const from[] = {"", "salvage", "module"};  // as qaw's report says
    return py::make_tuple(bytes, salvaged, utf8(result.damage), warnings,
                          from[static_cast<int>(result.salvagedFrom)]);
}

py::tuple salvageDocument(const std::shared_ptr<Source> &source) {
    SalvageResult result;
    {
        const py::gil_scoped_release release;
        result = salvageSource(theModule(), *source);
    }
    return py::make_tuple(
        py::bytes(reinterpret_cast<const char *>(result.image.data()), result.image.size()),
        reportDict(result.report));
}

py::tuple check(const std::shared_ptr<Source> &source) {
    salvage::Verdict judged;
    {
        const py::gil_scoped_release release;
        // Read once and used for both the module's read and the judging, so the verdict compares
        // two views of the same bytes.
        const std::vector<std::uint8_t> bytes = source->whole();
        const salvage::RecordedRead read = recordWhole(theModule(), bytes);
        judged = salvage::judge(bytes, read.read());
        // Only a sound document is warned about having no text; for the other verdicts the reason
        // already says what is wrong.
        if (judged.kind == host::Verdict::Document) {
            if (auto warning = render::noTextWarning(bytes.size(), read.characters)) {
                judged.warnings.push_back(std::move(*warning));
            }
        }
    }
    py::list warnings;
    for (const std::string &warning : judged.warnings) warnings.append(utf8(warning));
    return py::make_tuple(std::string(host::verdictWord(judged.kind)), utf8(judged.reason),
                          warnings);
}

}  // namespace
}  // namespace qaw::python

PYBIND11_MODULE(_qawfilter, m) {
    using namespace qaw::python;
    m.doc() = "The compiled half of qawfilter; use the package qawfilter, not this module.";
    m.attr("__version__") = QAW_PROJECT_VERSION;

    // pybind11 takes a plain function of an exception_ptr by value.
    py::register_exception_translator([](std::exception_ptr thrown) {  // NOLINT
        // Exceptions other than these two leave the lambda again, and pybind11 offers them to its
        // other translators. That is how the runtime_error of theModule still becomes a
        // RuntimeError.
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const DocumentError &error) {
            raiseDocumentError(error);
        } catch (const WriteError &error) {
            PyErr_SetString(PyExc_OSError, error.what());
        }
    });

    m.def("load", &loadModule, py::arg("path"), "Loads the filter module from path.");
    m.def(
        "module_facts",
        []() {
            const qaw::host::Module &module = theModule();
            return py::make_tuple(module.path().string(), module.formatName(),
                                  module.buildDate() + " " + module.buildTime());
        },
        "The loaded module's path, format name and build stamp.");

    // Held by shared_ptr, so a Paragraphs object keeps its source alive after Python has dropped
    // its own reference.
    py::class_<Source, std::shared_ptr<Source>>(m, "Source")
        .def_static(
            "open",
            [](const std::string &path) {
                // The factory yields a pointer to const, while the class is bound with a non-const
                // holder. Python can change nothing through it, as the only member bound on an
                // object is the read-only size.
                return std::const_pointer_cast<Source>(Source::open(path));
            },
            py::arg("path"))
        .def_static(
            "of_bytes",
            [](const py::bytes &data, const std::string &name) {
                const std::string_view view(data);
                return std::const_pointer_cast<Source>(Source::ofBytes(view, name));
            },
            py::arg("data"), py::arg("name"))
        .def_property_readonly("size", &Source::size);

    py::class_<Paragraphs>(m, "Paragraphs")
        .def(py::init<std::shared_ptr<Source>, const std::string &,
                      const std::optional<py::tuple> &>(),
             py::arg("source"), py::arg("codepage"), py::arg("place"))
        .def("next", &Paragraphs::next, py::arg("count"));

    m.def(
        "text",
        [](const std::shared_ptr<Source> &source, const std::string &page) {
            std::string text;
            {
                // No target and no salvage: the text comes back in memory, and a damaged document
                // raises instead of giving partial text. Warnings of the conversion are dropped,
                // as only its bytes are used.
                const ConversionRequest asked{
                    qaw::render::Format::Text, &codePage(page), {}, false};
                const py::gil_scoped_release release;
                text = convertSource(theModule(), *source, asked).bytes;
            }
            return utf8(text);
        },
        py::arg("source"), py::arg("codepage"));
    m.def("convert", &convert, py::arg("source"), py::arg("format"), py::arg("codepage"),
          py::arg("target"), py::arg("salvage"), py::arg("sync"));
    m.def("salvage", &salvageDocument, py::arg("source"));
    m.def(
        "extension",
        [](const std::string &format) {
            // The code page only fills request's parameter and has no effect on the extension.
            // Going through request gives an unknown format the same ValueError as convert.
            return std::string(qaw::render::extension(request(format, "IBM437", {}, false).format));
        },
        py::arg("format"), "The file name extension of an output format, as qaw gives it.");
    m.def("check", &check, py::arg("source"));
    m.def(
        "layout",
        [](const std::shared_ptr<Source> &source) -> py::object {
            const std::optional<Layout> found = readLayout(*source);
            if (!found) return py::none();
            return py::make_tuple(found->rawPageWidth, found->rawLeftMargin, found->rawRightMargin,
                                  found->scale, found->pageWidth, found->leftMargin,
                                  found->rightMargin, found->startRecord, found->recordCount);
        },
        py::arg("source"));
    m.def(
        "judge_structure",
        [](const std::shared_ptr<Source> &source) {
            qaw::salvage::Verdict judged;
            {
                const py::gil_scoped_release release;
                // Judges by the bytes alone, without the filter module, so it works before load
                // has been called, unlike check, which also weighs the module's read.
                judged = qaw::salvage::judgeStructure(source->whole());
            }
            return py::make_tuple(std::string(qaw::host::verdictWord(judged.kind)),
                                  utf8(judged.reason));
        },
        py::arg("source"));
}
