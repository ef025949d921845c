/*
 * Works out where the output of each input goes, refuses clashes, and runs numbered work on a pool
 * of threads. Planning takes two passes over the jobs: the first records the inputs' file
 * identities and names the outputs, the second holds each output against all those inputs and the
 * outputs before it. The report's path is checked last, against both tables. The pool knows
 * nothing of plans; it only hands out indices, which a caller can use to pick jobs.
 */
#include "batch.h"

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "paths.h"

namespace qaw::tool {
namespace {

// Works on the text of the path alone, so symbolic links are not followed. When the current
// directory cannot be had, the path is normalized as given.
std::filesystem::path absoluteNormal(const std::filesystem::path &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

// Normalizes outputs through their directories: most share a few, each resolved once.
class OutputNames {
  public:
    // The file name itself is kept as it is; only its directory is resolved. An empty parent
    // counts as ".", so a.txt and ./a.txt get the same name.
    std::string of(const std::filesystem::path &output) {
        const std::filesystem::path parent = output.parent_path();
        auto found = directories_.find(parent.native());
        if (found == directories_.end()) {
            found = directories_.emplace(parent.native(), normalized(parent.empty() ? "." : parent))
                        .first;
        }
        return (found->second / output.filename()).native();
    }

  private:
    std::unordered_map<std::string, std::filesystem::path> directories_;
};

// Where the output of input goes below outdir.
std::optional<std::filesystem::path> relativeOutput(const Input &input,
                                                    const PlanRequest &request) {
    // An explicit keepTree wins over the directory the input was found under. With neither, only
    // the file name is kept.
    std::optional<std::filesystem::path> root = request.keepTree;
    if (!root && input.foundUnder != Input::kNotFound) root = request.directories[input.foundUnder];
    const std::filesystem::path path = input.path;
    std::filesystem::path relative = path.filename();
    if (root) {
        relative = absoluteNormal(path).lexically_relative(absoluteNormal(*root));
        // With root /in, /in/a/x.qaw gives a/x.qaw, while /other/x.qaw gives ../other/x.qaw and is
        // refused, as it would land outside outdir.
        if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    }
    // Only the last extension is replaced: a/x.1.qaw keeps a/x.1. Inputs x.qaw and x.doc in one
    // folder therefore get the same output, which planBatch refuses.
    std::filesystem::path name = relative.parent_path() / relative.stem();
    name += render::extension(request.format);
    return name;
}

}  // namespace

Planned<Plan> planBatch(const PlanRequest &request) {
    Plan plan;
    plan.jobs.reserve(request.inputs.size());
    std::unordered_map<FileKey, std::size_t, FileKeyHash> inputKeys;
    for (std::size_t i = 0; i < request.inputs.size(); ++i) {
        const Input &input = request.inputs[i];
        Job job{input.path, {}, 0, std::nullopt};
        struct stat status {};
        // An input that cannot be examined stays in the plan with size 0 and no key; it is not
        // refused here.
        if (input.path != "-" && ::stat(input.path.c_str(), &status) == 0) {
            inputKeys.emplace(FileKey{status.st_dev, status.st_ino}, i);
            if (S_ISREG(status.st_mode)) job.size = static_cast<std::uint64_t>(status.st_size);
        }
        if (request.outdir) {
            const std::optional<std::filesystem::path> relative = relativeOutput(input, request);
            if (!relative) {
                return refusedBatch(input.path + ": not below the --keep-tree root " +
                                    request.keepTree->string());
            }
            job.output = (*request.outdir / *relative).native();
        } else if (request.output) {
            job.output = request.output->native();
        }
        plan.jobs.push_back(std::move(job));
    }

    // This pass needs the finished input table, since the first job's output may be the last job's
    // input. The jobs no longer grow either, so pointers to them stay valid.
    OutputNames names;
    std::unordered_map<std::string, std::size_t> outputs;
    std::unordered_set<std::string> directories;
    // The one stat of an output: whether it is an input, and what is there already.
    const auto overwritesInput = [&](const std::filesystem::path &path,
                                     std::optional<OutputStamp> *existing) -> const Job * {
        const std::optional<FileStatus> status = statusOf(path);
        if (!status) return nullptr;
        if (existing != nullptr) *existing = status->stamp;
        const auto found = inputKeys.find(status->key);
        return found == inputKeys.end() ? nullptr : &plan.jobs[found->second];
    };
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        Job &job = plan.jobs[i];
        if (job.output == "-") continue;
        if (const Job *input = overwritesInput(job.output, &job.existing)) {
            return refusedBatch(job.output + ": the output would overwrite the input " +
                                input->input);
        }
        // Outputs that do not exist yet have no inode to compare, so two jobs aiming at one file
        // are found by name.
        const auto [found, fresh] = outputs.emplace(names.of(job.output), i);
        if (!fresh) {
            return refusedBatch(job.output + ": both " + plan.jobs[found->second].input + " and " +
                                job.input + " would be written there");
        }
        std::filesystem::path directory = std::filesystem::path(job.output).parent_path();
        if (directory.empty()) directory = ".";
        if (directories.insert(directory.native()).second) {
            plan.outputDirectories.push_back(directory);
        }
    }
    if (request.report) {
        if (const Job *input = overwritesInput(*request.report, nullptr)) {
            return refusedBatch(request.report->string() +
                                ": the report would overwrite the input " + input->input);
        }
        if (const auto found = outputs.find(names.of(*request.report)); found != outputs.end()) {
            return refusedBatch(plan.jobs[found->second].output +
                                ": the output would overwrite the report");
        }
    }
    return plan;
}

void runParallel(std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t, std::size_t)> &work,
                 const std::function<bool()> &keepGoing) {
    // Each increment hands an index to just one worker. Indices are taken in rising order, but the
    // work may finish in any order.
    std::atomic<std::size_t> next{0};
    const auto worker = [&](std::size_t slot) {
        // Asked before an index is taken, so an index below count that was taken is always worked
        // on, and a stop lets running work finish.
        while (keepGoing()) {
            const std::size_t i = next++;
            if (i >= count) break;
            work(i, slot);
        }
    };
    std::vector<std::jthread> pool;
    // Eight threads for three items make three workers. With no items, one worker starts, finds
    // index 0 out of range and ends.
    const std::size_t size = std::max<std::size_t>(1, std::min(threads, count));
    pool.reserve(size);
    for (std::size_t t = 0; t < size; ++t) pool.emplace_back(worker, t);
}  // the workers are joined here

}  // namespace qaw::tool
