#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace shell {

// A web-view runtime version: four whole numbers, major, minor, patch, build.
using RuntimeVersion = std::array<std::uint64_t, 4>;

// The oldest runtime the window can use.
inline constexpr RuntimeVersion minimumRuntimeVersion{94, 0, 992, 31};

// Reads up to four dot-separated whole numbers from the start of `text`; whatever
// follows them is ignored, and numbers that are missing count as zero.
RuntimeVersion parseRuntimeVersion(std::string_view text);

// What the runtime check needs from the system. The Windows implementation looks in
// the registry, shows message boxes and runs Microsoft's installer; tests use a fake.
class RuntimePlatform {
public:
    virtual ~RuntimePlatform() = default;

    // The installed runtime's version text; no value when no runtime is installed;
    // an error when the lookup itself fails.
    virtual Result<std::optional<std::string>> installedVersion() = 0;
    // A message box with OK and Cancel and no owner window; true for OK, false for
    // Cancel or when the box was closed.
    virtual bool confirm(const std::string& title, const std::string& text) = 0;
    // A message box with the error icon and an OK button, and no owner window.
    virtual void showError(const std::string& title, const std::string& text) = 0;
    // Downloads the runtime's installer into the temporary folder; its path, or the
    // error. A failed download leaves no file behind.
    virtual Result<std::string> downloadInstaller() = 0;
    // Starts the installer without arguments and waits for it to end. Its exit code,
    // or no value when the end cannot be read as one; an error when it did not start.
    virtual Result<std::optional<std::uint32_t>> runInstaller(const std::string& path) = 0;
    // Deletes the installer; the error's text, or no value.
    virtual std::optional<std::string> removeInstaller(const std::string& path) = 0;
};

inline constexpr std::string_view runtimeBoxTitle = "Missing Requirements";
inline constexpr std::string_view runtimeMissingText =
    "The WebView2 runtime is required. Press Ok to download and install. "
    "Note: The installer will download silently so please wait.";
inline constexpr std::string_view runtimeOutdatedText =
    "The WebView2 runtime needs updating. Press Ok to download and install. "
    "Note: The installer will download silently so please wait.";
inline constexpr std::string_view runtimeDeclinedText = "WebView2 runtime not installed";
inline constexpr std::string_view runtimeInstallFailedText =
    "The runtime failed to install correctly. Please try again.";
inline constexpr std::string_view errorBoxTitle = "Error";

// Makes sure a usable web-view runtime is installed, offering to install it when it
// is not. No value: the start goes on. Otherwise the text with which the start fails.
std::optional<std::string> checkWebViewRuntime(RuntimePlatform& platform);

}  // namespace shell
