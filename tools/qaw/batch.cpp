#include "batch.h"

#include <atomic>
#include <thread>

#include "files.h"

namespace qaw::tool {

Plan planBatch(const std::vector<std::filesystem::path> &inputs,
               const std::optional<std::filesystem::path> &output,
               const std::optional<std::filesystem::path> &outdir, render::Format format,
               const std::optional<std::filesystem::path> &report) {
    Plan plan;
    for (const std::filesystem::path &input : inputs) {
        std::filesystem::path target;
        if (outdir) {
            target = *outdir / input.stem();
            target += render::extension(format);
        } else if (output) {
            target = *output;
        }
        plan.jobs.push_back({input, target});
    }
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job &job = plan.jobs[i];
        if (job.output == "-") continue;
        for (const std::filesystem::path &input : inputs) {
            if (sameFile(job.output, input)) {
                plan.refusal = job.output.string() + ": the output would overwrite the input " +
                               input.string();
                return plan;
            }
        }
        if (report && sameFile(job.output, *report)) {
            plan.refusal = job.output.string() + ": the output would overwrite the report";
            return plan;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (plan.jobs[j].output != "-" && sameFile(plan.jobs[j].output, job.output)) {
                plan.refusal = job.output.string() + ": both " + plan.jobs[j].input.string() +
                               " and " + job.input.string() + " would be written there";
                return plan;
            }
        }
    }
    if (report) {
        for (const std::filesystem::path &input : inputs) {
            if (sameFile(*report, input)) {
                plan.refusal =
                    report->string() + ": the report would overwrite the input " + input.string();
                return plan;
            }
        }
    }
    return plan;
}

void runParallel(std::size_t count, std::size_t threads,
                 const std::function<void(std::size_t)> &work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::jthread> pool;
    const std::size_t size = std::max<std::size_t>(1, std::min(threads, count));
    pool.reserve(size);
    for (std::size_t t = 0; t < size; ++t) pool.emplace_back(worker);
}  // the workers are joined here

}  // namespace qaw::tool
