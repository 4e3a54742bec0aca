/*
 * Decides whether one file name would reach a device or an alternate data stream on Windows, and
 * reports the reason as an error_code in this file's own category. Device names are matched on the
 * stem before the first dot. The stem has its trailing blanks removed and is upper-cased in ASCII
 * before it is compared with fixed names or with COM/LPT plus one digit or superscript.
 */
#include "transfer/windows_names.h"

#include <array>
#include <string>

namespace transfer {
namespace {

// Values start at 1 so that no refusal compares equal to the empty, no-error code.
enum class Refusal { deviceName = 1, streamName };

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "windows name"; }
    std::string message(int value) const override
    {
        switch (static_cast<Refusal>(value)) {
        case Refusal::deviceName:
            return "the name is a reserved device name on Windows, not a file name";
        case Refusal::streamName:
            return "a name with ':' would write into an alternate data stream on Windows, not a file";
        }
        return "name refused on Windows";
    }
};

const std::error_category& category()
{
    static const Category instance;
    return instance;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool isDeviceName(std::string_view element)
{
    // The system looks only at the part before the first dot, less trailing blanks.
    std::string_view stem = element.substr(0, element.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    const std::string name = upper(stem);

    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (auto device : plain)
        if (name == device) return true;
    if (name.size() < 4) return false;
    const std::string_view prefix(name.data(), 3);
    if (prefix != "COM" && prefix != "LPT") return false;
    // Example: "lpt3.log" gives stem "LPT3" and number "3", so it is refused; "COM10" has a
    // two-character number and passes.
    const std::string_view number(name.data() + 3, name.size() - 3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    // Superscript one, two and three count as digits here too.
    return number == "\u00B9" || number == "\u00B2" || number == "\u00B3";
}

}  // namespace

std::error_code windowsNameRefusal(std::string_view element)
{
    // The colon is checked first, so "CON:x" is reported as a stream name.
    if (element.find(':') != std::string_view::npos) return {static_cast<int>(Refusal::streamName), category()};
    if (isDeviceName(element)) return {static_cast<int>(Refusal::deviceName), category()};
    return {};
}

}  // namespace transfer
