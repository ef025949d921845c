// What a loaded module holds; shared by every copy of the Module and every Document.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "qaw/host/module.h"

namespace qaw::host {

struct Module::Loaded {
    struct Closer {
        void operator()(void *handle) const;
    };
    std::unique_ptr<void, Closer> handle;
    std::filesystem::path path;
    ModuleApi api;
    EntryTable entries{};
    std::string formatName;
    std::string buildDate;
    std::string buildTime;

    // Fills in the entry table and what the module says of itself, from api.
    void describe();
};

}  // namespace qaw::host
