// The module loaded as a host loads it: dlopen, then every exported name of the header's list
// resolved into a member of the same name and type.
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
    void *handle_ = nullptr;
    std::string error_;
    std::vector<std::string> missing_;
    ModuleExports api_;
};

}  // namespace qaw::test
