#pragma once

#include "shell/runtime_check.h"

namespace shell::win32 {

// The runtime check on Windows: the runtime's registration in the registry, message
// boxes without an owner, and Microsoft's bootstrapper installer fetched over HTTPS.
class RuntimePlatform final : public shell::RuntimePlatform {
public:
    Result<std::optional<std::string>> installedVersion() override;
    bool confirm(const std::string& title, const std::string& text) override;
    void showError(const std::string& title, const std::string& text) override;
    Result<std::string> downloadInstaller() override;
    Result<std::optional<std::uint32_t>> runInstaller(const std::string& path) override;
    std::optional<std::string> removeInstaller(const std::string& path) override;
};

}  // namespace shell::win32
