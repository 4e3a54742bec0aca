/*
 * Wraps Windows error numbers in std::error_code under one category. Its message asks the system
 * for wide text, trims the trailing line break and converts the text to UTF-8. lastWindowsError
 * reads the calling thread's last error the same way.
 */
#include "transfer/windows_error.h"

#include <windows.h>

#include <string>

#include "transfer/windows_text.h"

namespace transfer {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::string message(int value) const override
    {
        wchar_t* buffer = nullptr;
        const DWORD n = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(value), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        // A failed lookup leaves buffer null and the text empty, which leads to the numbered
        // fallback below.
        std::wstring text(buffer ? buffer : L"", n);
        if (buffer) LocalFree(buffer);
        // System messages end in a line break, so trailing CR, LF and blanks are stripped.
        while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
            text.pop_back();
        }
        if (text.empty()) return "Windows error " + std::to_string(static_cast<unsigned long>(value));
        return toUtf8(text);
    }

    // Lets callers compare with std::errc values as with POSIX errors.
    std::error_condition default_error_condition(int value) const noexcept override
    {
        return std::system_category().default_error_condition(value);
    }
};

}  // namespace

std::error_code windowsError(unsigned long code) noexcept
{
    // One category object serves every call, because error_code equality compares categories by
    // identity.
    static const Category category;
    return {static_cast<int>(code), category};
}

std::error_code lastWindowsError() noexcept
{
    return windowsError(GetLastError());
}

}  // namespace transfer
