/*
 * Implements the Windows side of the runtime check. The installed version is read from the
 * runtime's registry registration, machine-wide first and then per user. Questions and errors
 * appear as message boxes with no owner window. The installer is fetched over HTTPS with WinHTTP
 * into the temporary folder, and runInstaller checks its signature before starting it through the
 * shell and waiting for its exit code. The deleters below give each registry, kernel and WinHTTP
 * handle one owner, so every early return releases what was opened.
 */
#include "shell/win32/runtime_platform.h"

#include <windows.h>
#include <shellapi.h>
#include <softpub.h>
#include <wintrust.h>
#include <winhttp.h>

#include <memory>
#include <type_traits>

#include "shell/win32/wide_text.h"

namespace shell::win32 {

namespace {

// Where the runtime's updater registers it, machine-wide (a 32-bit view key on
// 64-bit Windows) and per user; the value "pv" holds the installed version.
constexpr const wchar_t* runtimeClientKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Microsoft's published link to the runtime's evergreen bootstrapper.
constexpr const wchar_t* bootstrapperUrl = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";
// The installer's file name in the temporary folder; CREATE_ALWAYS in downloadInstaller overwrites
// a file of that name left there before.
constexpr const wchar_t* bootstrapperName = L"MicrosoftEdgeWebview2Setup.exe";

// Deleters for std::unique_ptr, one per handle kind, so the aliases close keys, kernel handles and
// WinHTTP handles when they leave scope.
struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// unique_ptr only skips null, but CreateFileW reports failure as INVALID_HANDLE_VALUE, so both are
// skipped here.
struct HandleCloser {
    void operator()(HANDLE h) const
    {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct InternetCloser {
    void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// The "pv" value under one registration. No value when the key or the value is absent.
Result<std::optional<std::string>> readVersion(HKEY root, REGSAM view)
{
    using R = Result<std::optional<std::string>>;
    HKEY raw = nullptr;
    // `view` adds KEY_WOW64_32KEY for the machine-wide lookup, so the 32-bit registry view is read
    // on 64-bit Windows.
    LSTATUS status = RegOpenKeyExW(root, runtimeClientKey, 0, KEY_QUERY_VALUE | view, &raw);
    // A missing key is an absent registration, not a failure: ok with no value, so
    // installedVersion can try the other root.
    if (status == ERROR_FILE_NOT_FOUND) return R::ok(std::nullopt);
    if (status != ERROR_SUCCESS) return R::fail(errorText(static_cast<DWORD>(status)));
    Key key(raw);

    DWORD bytes = 0;
    // The first call passes no buffer and only learns the size in bytes, terminator included;
    // RRF_RT_REG_SZ makes a value of another type fail rather than be read.
    status = RegGetValueW(key.get(), nullptr, L"pv", RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
    if (status == ERROR_FILE_NOT_FOUND) return R::ok(std::nullopt);
    if (status != ERROR_SUCCESS) return R::fail(errorText(static_cast<DWORD>(status)));
    // One wide character more than reported: for 26 bytes that is 13 + 1 = 14 characters, and the
    // next line hands the full 28-byte capacity to the second call.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    status = RegGetValueW(key.get(), nullptr, L"pv", RRF_RT_REG_SZ, nullptr, value.data(), &bytes);
    if (status != ERROR_SUCCESS) return R::fail(errorText(static_cast<DWORD>(status)));
    // Cuts at the first terminator, since the buffer ends with the terminator and the spare
    // character as zeros.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return R::ok(narrow(value));
}

// No value, an empty text and the all-zero version text all count as not usable, which sends
// installedVersion on to the per-user key.
bool usable(const std::optional<std::string>& version)
{
    return version && !version->empty() && *version != "0.0.0.0";
}

std::wstring installerPath()
{
    wchar_t folder[MAX_PATH + 1];
    // n is the length written without the terminator, so the wstring takes exactly the folder's
    // characters.
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    std::wstring path(folder, n);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path + bootstrapperName;
}

std::string winhttpError(DWORD code)
{
    // WinHTTP codes have their text in winhttp.dll's message table; with no text the message
    // becomes "WinHTTP error" and the code.
    return errorText(code, GetModuleHandleW(L"winhttp.dll"), "WinHTTP error");
}

// Fetches `url` over HTTPS into the open file.
std::optional<std::string> fetch(const wchar_t* url, HANDLE file)
{
    // WinHttpCrackUrl copies the host and path into these buffers; the capacities in characters go
    // in and the copied lengths come back.
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256];
    wchar_t path[2048];
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
    parts.dwExtraInfoLength = 1;  // keeps the query with the path
    if (!WinHttpCrackUrl(url, 0, 0, &parts)) return winhttpError(GetLastError());
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The query part, when the URL has one, is appended to the path to form the request object.
    if (parts.lpszExtraInfo) object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    Internet session(WinHttpOpen(L"Parvelot", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        // Before Windows 8.1 there is no automatic proxy: take the configured one.
        session.reset(WinHttpOpen(L"Parvelot", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) return winhttpError(GetLastError());
    // parts.nPort comes from the URL, 443 for an https URL that names no port.
    Internet connection(WinHttpConnect(session.get(), host, parts.nPort, 0));
    if (!connection) return winhttpError(GetLastError());
    Internet request(WinHttpOpenRequest(connection.get(), L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (!request) return winhttpError(GetLastError());
    // The session was opened without WINHTTP_FLAG_ASYNC, so sending and receiving block here;
    // either failing leaves its code for GetLastError.
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        return winhttpError(GetLastError());
    }
    DWORD statusCode = 0;
    DWORD size = sizeof statusCode;
    // WinHTTP follows redirects by default, so the status read as a number here is that of the
    // final response.
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &statusCode, &size, WINHTTP_NO_HEADER_INDEX)) {
        return winhttpError(GetLastError());
    }
    // Any status but 200, e.g. 404, fails with its number; downloadInstaller then deletes the
    // empty file.
    if (statusCode != 200) return "download failed: HTTP status " + std::to_string(statusCode);

    // 64 KiB per read; a read of zero bytes marks the end of the body and is the loop's only
    // successful exit.
    char buffer[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), buffer, sizeof buffer, &got)) return winhttpError(GetLastError());
        if (got == 0) return std::nullopt;
        DWORD written = 0;
        // A write that stores fewer bytes than were read fails the fetch as well.
        if (!WriteFile(file, buffer, got, &written, nullptr) || written != got) {
            return errorText(GetLastError());
        }
    }
}

// The installer runs with the user's rights: refuse a file whose signature does not
// check out (a damaged download, or one that was swapped in the temporary folder).
std::optional<std::string> verifySignature(const std::wstring& path)
{
    // Asks WinVerifyTrust, with the generic verify action and no UI, whether the file's embedded
    // signature is valid.
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // The verify call leaves state in `data`; this close call frees it and runs whatever the first
    // call returned.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // Any status other than ERROR_SUCCESS refuses the file, with the status's text appended.
    if (status == ERROR_SUCCESS) return std::nullopt;
    return "the downloaded installer's signature is not valid: " + errorText(static_cast<DWORD>(status));
}

}  // namespace

Result<std::optional<std::string>> RuntimePlatform::installedVersion()
{
    // Machine-wide first: an error or a usable version there is returned at once, so a failing
    // machine lookup is never followed by the per-user one.
    auto machine = readVersion(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    if (!machine || usable(machine.value)) return machine;
    auto user = readVersion(HKEY_CURRENT_USER, 0);
    if (!user || usable(user.value)) return user;
    // Neither usable: the machine's text if it had one, otherwise the per-user result, which may
    // hold no value.
    return machine.value ? machine : user;
}

bool RuntimePlatform::confirm(const std::string& title, const std::string& text)
{
    // Cancel and closing the box both give IDCANCEL, so only OK yields true.
    return MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OKCANCEL) == IDOK;
}

void RuntimePlatform::showError(const std::string& title, const std::string& text)
{
    MessageBoxW(nullptr, widen(text).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR);
}

Result<std::string> RuntimePlatform::downloadInstaller()
{
    const std::wstring path = installerPath();
    // No sharing while the file is written; CREATE_ALWAYS truncates an earlier file of the same
    // name.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return Result<std::string>::fail(errorText(GetLastError()));
    if (auto failure = fetch(bootstrapperUrl, file.get())) {
        // The handle is closed first, since a file still open without delete sharing cannot be
        // deleted.
        file.reset();
        DeleteFileW(path.c_str());
        return Result<std::string>::fail(*failure);
    }
    return Result<std::string>::ok(narrow(path));
}

Result<std::optional<std::uint32_t>> RuntimePlatform::runInstaller(const std::string& path)
{
    using R = Result<std::optional<std::uint32_t>>;
    const std::wstring file = widen(path);
    // The signature is checked on the same path that is then started.
    if (auto bad = verifySignature(file)) return R::fail(*bad);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The shell, unlike CreateProcess, asks for elevation when the installer wants it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    // With the mask above, NOCLOSEPROCESS returns a process handle to wait on, NOASYNC finishes
    // the start before returning, and FLAG_NO_UI keeps the shell's own error boxes away.
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return R::fail(errorText(GetLastError()));
    // ShellExecuteExW can succeed without a process handle; then no exit code can be read, so no
    // value.
    if (!info.hProcess) return R::ok(std::nullopt);
    Handle process(info.hProcess);
    // Waits with no time limit; a failed wait or exit-code read gives no value rather than an
    // error.
    if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return R::ok(std::nullopt);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return R::ok(std::nullopt);
    return R::ok(static_cast<std::uint32_t>(code));
}

std::optional<std::string> RuntimePlatform::removeInstaller(const std::string& path)
{
    if (DeleteFileW(widen(path).c_str())) return std::nullopt;
    return errorText(GetLastError());
}

}  // namespace shell::win32
