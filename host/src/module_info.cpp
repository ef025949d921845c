// What every module says about itself, asked once it is loaded, and the Module's accessors:
// the same whether the module was loaded with dlopen or linked into the program.
#include <cstring>
#include <utility>
#include <vector>

#include "module_loaded.h"
#include "open_info.h"
#include "qaw/host/memory_file.h"

namespace qaw::host {

namespace {

std::string infoString(const ModuleApi &api, std::uint32_t selector, std::size_t size) {
    std::vector<char> buffer(size + 1, '\0');
    if (api.getInfo(buffer.data(), selector) == 0) return {};
    return {buffer.data(), ::strnlen(buffer.data(), size)};
}

// Asks the module itself for its format name: VwStreamOpen fills the OpenInfo record even
// when it refuses the (empty) file.
std::string probeFormatName(const ModuleApi &api) {
    ProcBlock *proc = api.allocProc();
    if (proc == nullptr) return std::string(kFormatName);
    MemoryFile empty({});
    StreamBlock *stream = nullptr;
    api.localUp(&empty.hostFile(), &stream, proc);
    std::string name(kFormatName);
    if (stream != nullptr) {
        std::array<std::uint8_t, QAW_OPEN_INFO_SIZE> record{};
        (void)api.streamOpen(stream, 0, 0, record.data(), proc);
        OpenInfo info = parseOpenInfo(record);
        if (!info.name.empty()) name = std::move(info.name);
        HostFile *back = nullptr;
        api.localDown(stream, &back);
    }
    api.freeProc(proc);
    return name;
}

}  // namespace

void Module::Loaded::describe() {
    entries.fill(nullptr);
    api.getRtns(entries.data(), QAW_ENTRY_TABLE_SIZE);
    buildDate = infoString(api, QAW_INFO_BUILD_DATE, QAW_BUILD_DATE_SIZE);
    buildTime = infoString(api, QAW_INFO_BUILD_TIME, QAW_BUILD_TIME_SIZE);
    formatName = probeFormatName(api);
}

Module::Module(std::shared_ptr<const Loaded> loaded) : loaded_(std::move(loaded)) {}

const std::filesystem::path &Module::path() const {
    return loaded_->path;
}
const ModuleApi &Module::api() const {
    return loaded_->api;
}
const EntryTable &Module::entries() const {
    return loaded_->entries;
}
const std::string &Module::formatName() const {
    return loaded_->formatName;
}
const std::string &Module::buildDate() const {
    return loaded_->buildDate;
}
const std::string &Module::buildTime() const {
    return loaded_->buildTime;
}

}  // namespace qaw::host
