// The module loaded as a host loads it: dlopen, then every exported name of the header's list
// resolved into a member of the same name and type. The one loader of the raw module for the
// tests and fuzzers; those over the host kit take qaw/test/host_module.h.
#pragma once

#include <string>
#include <vector>

#include "qaw/filter.h"

namespace qaw::test {

struct ModuleExports {
#define QAW_TEST_EXPORT_MEMBER(name) name##Fn name = nullptr;
    QAW_MODULE_EXPORTS(QAW_TEST_EXPORT_MEMBER)
#undef QAW_TEST_EXPORT_MEMBER
};

class LoadedModule {
  public:
    explicit LoadedModule(const char *path);
    // The module at path loaded once for the process and kept until it exits, as suites call
    // into it until then. One that does not load, or lacks a name, stops the program, naming
    // why.
    static const ModuleExports &shared(const char *path);
    ~LoadedModule();
    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;

    // Empty when the library loaded; else dlerror's reason.
    const std::string &error() const { return error_; }
    // The names of the list that the library lacks.
    const std::vector<std::string> &missing() const { return missing_; }
    void *handle() const { return handle_; }
    const ModuleExports &api() const { return api_; }

  private:
    std::string path_;  // of a shared module
    void *handle_ = nullptr;
    std::string error_;
    std::vector<std::string> missing_;
    ModuleExports api_;
};

}  // namespace qaw::test
