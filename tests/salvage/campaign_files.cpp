// Writes the damage campaign to a folder, for the runs of the real programs (qaw, the viewer):
// each case's file, each shape's sound text, and expected.jsonl with one line a case: its
// file, shape, damage, the verdict and its reason and warnings, and what the case came to
// (equal, refused, warned) against the sound text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/campaign.h"

namespace {

void writeFile(const std::filesystem::path &path, const qaw::salvage::test::Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char **argv) {
    using namespace qaw::salvage::test;
    if (argc != 3) {
        std::fprintf(stderr, "usage: campaign_files SAMPLES_MARKUP_DIR OUTDIR\n");
        return 2;
    }
    const std::filesystem::path outdir = argv[2];
    std::filesystem::create_directories(outdir / "cases");
    std::ofstream expected(outdir / "expected.jsonl");
    int silent = 0;
    for (const SoundShape &shape : soundShapes(argv[1])) {
        const Judged sound = judgeRead(shape.bytes);
        if (!sound.text) {
            std::fprintf(stderr, "campaign_files: the sound %s does not read\n",
                         shape.name.c_str());
            return 1;
        }
        writeFile(outdir / (shape.name + ".qaw"), shape.bytes);
        std::ofstream(outdir / (shape.name + ".txt"), std::ios::binary) << *sound.text;
        forEachCase(shape, [&](const DamageCase &damage) {
            const std::string name = shape.name + "." + damage.name + ".qaw";
            writeFile(outdir / "cases" / name, damage.bytes);
            const Judged judged = judgeRead(damage.bytes);
            const CaseOutcome outcome = outcomeOf(judged, *sound.text);
            silent += outcome == CaseOutcome::Silent ? 1 : 0;
            nlohmann::json line = {{"file", "cases/" + name},
                                   {"shape", shape.name},
                                   {"damage", damage.name},
                                   {"verdict", qaw::host::verdictWord(judged.verdict.kind)},
                                   {"reason", judged.verdict.reason},
                                   {"warnings", judged.verdict.warnings},
                                   {"outcome", outcomeName(outcome)}};
            expected << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        });
    }
    return silent == 0 ? 0 : 1;
}
