/*
 * Decides whether the WebView2 runtime is present and new enough, and installs it if the user
 * agrees. It reads the registered version through the platform interface, parses it into numeric
 * parts and compares it with the minimum. When the runtime is missing or too old, it asks,
 * downloads, runs and removes the installer. A failure after the user agrees is shown in an error
 * box and returned as text; a failed version lookup or a refusal is returned without a box.
 */
#include "shell/runtime_check.h"

namespace shell {

RuntimeVersion parseRuntimeVersion(std::string_view text)
{
    RuntimeVersion version{};
    size_t at = 0;
    for (size_t part = 0; part < version.size(); ++part) {
        // Parsing stops at the first part that does not start with a digit, and any parts left
        // unparsed stay zero.
        if (at >= text.size() || text[at] < '0' || text[at] > '9') break;
        std::uint64_t n = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            n = n * 10 + static_cast<std::uint64_t>(text[at] - '0');
            ++at;
        }
        version[part] = n;
        // For example "1.2x" gives 1 and 2 in the first two parts and zero for the rest: the "x"
        // is not a dot, so parsing stops there.
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    return version;
}

namespace {

// The installer's registration keeps "0.0.0.0" or an empty text in place of the
// version once the runtime has been removed: that counts as not installed.
bool meansInstalled(const std::optional<std::string>& version)
{
    return version && !version->empty() && *version != "0.0.0.0";
}

std::optional<std::string> failWithBox(RuntimePlatform& platform, std::string text)
{
    // The same text is shown to the user and returned to the caller.
    platform.showError(std::string(errorBoxTitle), text);
    return text;
}

}  // namespace

std::optional<std::string> checkWebViewRuntime(RuntimePlatform& platform)
{
    auto found = platform.installedVersion();
    // A failed lookup is returned as it is, with no dialog shown.
    if (!found) return *found.error;

    const bool installed = meansInstalled(found.value);
    if (installed && parseRuntimeVersion(*found.value) >= minimumRuntimeVersion) {
        return std::nullopt;
    }

    // The question the user sees depends on whether an outdated runtime exists or none at all.
    const auto text = installed ? runtimeOutdatedText : runtimeMissingText;
    if (!platform.confirm(std::string(runtimeBoxTitle), std::string(text))) {
        return std::string(runtimeDeclinedText);
    }

    auto installer = platform.downloadInstaller();
    if (!installer) return failWithBox(platform, *installer.error);

    auto ran = platform.runInstaller(installer.value);
    // The installer is removed before either result is checked, so it is deleted even when running
    // it failed.
    auto removed = platform.removeInstaller(installer.value);
    if (!ran) return failWithBox(platform, *ran.error);
    // A failure to remove the installer is reported even when the install itself succeeded.
    if (removed) return failWithBox(platform, *removed);

    // A run that reports an exit status other than zero counts as a failed install.
    if (ran.value && *ran.value != 0) {
        return failWithBox(platform, std::string(runtimeInstallFailedText));
    }
    return std::nullopt;
}

}  // namespace shell
