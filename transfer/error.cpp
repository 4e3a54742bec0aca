/*
 * Provides the error category that gives Errc values their name and message texts, so they compare
 * and print like system errors through std::error_code.
 */
#include "transfer/error.h"

#include <string>

#include "transfer/name_line.h"

namespace transfer {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "transfer"; }

    std::string message(int value) const override
    {
        switch (static_cast<Errc>(value)) {
        case Errc::eof:
            return "EOF";
        case Errc::nameTooLong:
            return "file name too long: no line feed within " + std::to_string(kNameLineLimit) + " bytes";
        case Errc::unusableName:
            return "no usable file name: the name's final element is empty, \".\" or \"..\"";
        case Errc::nameBusy:
            return "another connection is writing a file of this name";
        case Errc::receivingRuns:
            return "receiving already runs; stop it first";
        case Errc::missingPort:
            return "missing port in address";
        case Errc::tooManyColons:
            return "too many colons in address";
        case Errc::missingBracket:
            return "missing ']' in address";
        case Errc::noInternalIP:
            return "no internal IP found";
        }
        // Reached for values outside Errc, such as an error_code built from a bare int in this
        // category.
        return "unknown transfer error";
    }
};

}  // namespace

const std::error_category& errorCategory() noexcept
{
    // A function-local static gives one category object whose address every code shares;
    // error_code equality compares categories by that identity.
    static const Category category;
    return category;
}

}  // namespace transfer
