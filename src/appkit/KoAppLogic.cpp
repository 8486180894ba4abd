/*
 * Turns exceptions that escape a command into error-box text, guards the main loop, and parses
 * decimal text for the dialogs. KoParseDecimal and KoIsDecimal both use ParseLeadingDecimal. That
 * function skips leading whitespace, takes at most one sign, and lets std::from_chars read the
 * digits independently of the locale.
 */
#include "appkit/KoAppLogic.h"

#include "base/KoErrorBox.h"

#include <cctype>
#include <charconv>
#include <new>
#include <stdexcept>

namespace {

const char kMemoryCaption[] = "Could not complete the operation due to insufficient free memory.";
const char kMemoryMessage[] = "Try closing some documents to free up memory.";
const char kUnknownCaption[] = "Could not complete the operation due to an unkown error.";

struct Parsed {
    double value = 0;
    size_t end = 0;  // characters consumed, 0 when no number was found
};

Parsed ParseLeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no '+' and no '-' after a '+'; the sign is applied here.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return {};
    double value = 0;
    const char* first = text.data() + i;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    // Only invalid_argument means no number. On result_out_of_range, from_chars leaves value at 0
    // but still moves ptr past the digits, so e.g. "1e999" gives 0 with a nonzero end.
    if (result.ec == std::errc::invalid_argument)
        return {};
    // end counts from the start of the text, so blanks and the sign are included, e.g. " -2.5x"
    // gives -2.5 and 5.
    return {negative ? -value : value, static_cast<size_t>(result.ptr - text.data())};
}

}

KoErrorText KoExceptionErrorText(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return {kMemoryCaption, kMemoryMessage};
    } catch (const std::exception&) {
        // Any other standard exception gets the unknown-error caption and an empty message; its
        // what() text is not shown.
        return {kUnknownCaption, ""};
    } catch (...) {
        return {kUnknownCaption, "unknown exception"};
    }
}

void KoReportCurrentException()
{
    const KoErrorText text = KoExceptionErrorText(std::current_exception());
    ShowErrorDialog(text.caption, text.message);
}

int KoRunTopLevel(const std::function<int()>& mainLoop)
{
    try {
        return mainLoop();
    } catch (...) {
        ShowErrorDialog("Unhandled toplevel exception.", " ");
        return 0;
    }
}

double KoParseDecimal(const std::string& text)
{
    return ParseLeadingDecimal(text).value;
}

bool KoIsDecimal(const std::string& text)
{
    const Parsed parsed = ParseLeadingDecimal(text);
    if (parsed.end == 0)
        return false;
    // Only whitespace may follow the number, e.g. "3.5 " is a decimal and "3.5x" is not.
    for (size_t i = parsed.end; i < text.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}
