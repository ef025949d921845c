/*
 * Gives command-line tests what they need around one run of the qaw binary: scratch directories,
 * input documents, paths to built samples and fixtures, and the captured result. runQaw starts the
 * binary with its output streams sent to files in a TempDir of its own, waits for it, and reads
 * the files back before that directory is removed. Set-up failures such as a failed spawn throw,
 * while a failing command is reported through CommandResult.
 */
#include "qaw/test/qaw_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "qaw/test/mixed_shape.h"
#include "qaw/writer/document.h"
#include "qaw/writer/markup.h"

extern char **environ;  // NOLINT(readability-redundant-declaration): posix_spawn's environment

namespace qaw::test {

CommandResult runQaw(const std::vector<std::string> &args) {
    // Capturing in files rather than pipes lets the command write any amount to both streams
    // without blocking on a reader. The directory must outlive the readFile calls below.
    const TempDir capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";

    std::vector<std::string> argv = {QAW_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Taken only once argv is complete, since growing the vector would move the strings and leave
    // these pointers dangling. The closing null is how posix_spawn finds the end of the arguments.
    std::vector<char *> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string &arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, QAW_BINARY, &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + std::string(QAW_BINARY));

    int wstatus = 0;
    // A signal arriving in the test process can interrupt the wait, so EINTR means try again; the
    // child is still to be reaped.
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    CommandResult result;
    // A command killed by a signal has no exit status and gives -1, which no normal exit can
    // produce because those lie in 0 to 255.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "qaw-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Entries a test made unreadable must not stop the clean-up.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, so sorting is what lets tests compare the list
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened comes back as an empty string, not as an error.
std::string readFile(const std::filesystem::path &path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path &path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) throw std::runtime_error("cannot write " + path.string());
}

void writeFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    writeFile(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Only the last extension goes, so a name ending in .v2.qaw keeps its .v2. The bytes EF BF BD are
// U+FFFD in UTF-8, the replacement for each invalid byte or control character here. One title is
// split into two literals because the e of "esc" would otherwise be read as another hex digit of
// the escape before it.
std::vector<TitleCase> titleCases() {
    return {
        {"Q3 <draft> & \"notes\".qaw", "Q3 <draft> & \"notes\""},
        {"caf\xC3\xA9.v2.qaw", "caf\xC3\xA9.v2"},
        {"bad\xE9name.qaw", "bad\xEF\xBF\xBDname"},  // no UTF-8
        // Control characters, which XML takes none of: C0, DEL and C1, but not U+00A0.
        {"tab\tesc\x1B del\x7F.qaw",
         "tab\xEF\xBF\xBD"
         "esc\xEF\xBF\xBD del\xEF\xBF\xBD"},
        {"c1\xC2\x85 nbsp\xC2\xA0.qaw", "c1\xEF\xBF\xBD nbsp\xC2\xA0"},
    };
}

std::vector<std::uint8_t> documentFromMarkup(std::string_view markup) {
    writer::Document doc = writer::parseMarkup(markup);
    // A markup's own @foreign line keeps its shape.
    if (doc.shape == writer::FileShape{}) doc.shape = mixedShape(shapeKey(markup));
    return writer::build(doc);
}

std::filesystem::path samplePath(std::string_view name) {
    return std::filesystem::path(QAW_SAMPLES_DIR) / (std::string(name) + ".qaw");
}

std::filesystem::path fixturePath(std::string_view name) {
    return std::filesystem::path(QAW_FIXTURES_DIR) / (std::string(name) + ".qaw");
}

std::filesystem::path fixtureSource(std::string_view name) {
    return std::filesystem::path(QAW_FIXTURE_SOURCES_DIR) / (std::string(name) + ".markup");
}

// A final newline adds no empty line, but inner ones count: "a\n" gives one line, and "a\n\nb"
// gives "a", "" and "b". Without a newline, find returns npos, and both min calls clamp to the end
// of the text.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        result.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return result;
}

}  // namespace qaw::test
