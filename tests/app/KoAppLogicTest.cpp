/*
 * Checks the application's error helpers and number readers. It covers which caption and message
 * an exception yields, that reporting the current exception shows exactly one box, and that
 * KoRunTopLevel passes a result through or reports the escaped exception and returns 0. It also
 * covers how KoParseDecimal and KoIsDecimal read text. Error boxes are captured rather than shown.
 */
#include "appkit/KoAppLogic.h"

#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

struct ExceptionCase {
    const char* name;
    std::exception_ptr exception;
    const char* caption;
    const char* message;
};

TEST(KoExceptionErrorText, ChoosesTheMessagePairByKind)
{
    const char* unknown = "Could not complete the operation due to an unkown error.";
    // bad_alloc and bad_array_new_length, which derives from it, get the same memory pair; a
    // standard exception gets the unknown caption with an empty message; a thrown int gets
    // "unknown exception".
    const ExceptionCase cases[] = {
        {"memory", std::make_exception_ptr(std::bad_alloc()),
         "Could not complete the operation due to insufficient free memory.",
         "Try closing some documents to free up memory."},
        {"array size", std::make_exception_ptr(std::bad_array_new_length()),
         "Could not complete the operation due to insufficient free memory.",
         "Try closing some documents to free up memory."},
        {"standard", std::make_exception_ptr(std::runtime_error("disk on fire")), unknown, ""},
        {"other", std::make_exception_ptr(42), unknown, "unknown exception"},
    };
    for (const auto& c : cases) {
        const KoErrorText text = KoExceptionErrorText(c.exception);
        EXPECT_EQ(text.caption, c.caption) << c.name;
        EXPECT_EQ(text.message, c.message) << c.name;
    }
}

TEST(KoReportCurrentException, ShowsOneErrorBoxAndReturns)
{
    KoErrorBoxCapture boxes;
    try {
        throw std::bad_alloc();
    } catch (...) {
        // Called inside the catch block, where the current exception is the bad_alloc thrown
        // above.
        KoReportCurrentException();
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].first, "Could not complete the operation due to insufficient free memory.");
}

TEST(KoRunTopLevel, ReportsWhatEscapesTheMainLoopAndEndsNormally)
{
    KoErrorBoxCapture boxes;
    EXPECT_EQ(KoRunTopLevel([] { return 3; }), 3);
    EXPECT_TRUE(boxes.Boxes().empty());

    // A std exception and a thrown int both return 0 and add one box each, with the same caption
    // and a single-space message.
    EXPECT_EQ(KoRunTopLevel([]() -> int { throw std::logic_error("escaped"); }), 0);
    EXPECT_EQ(KoRunTopLevel([]() -> int { throw 7; }), 0);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.first, "Unhandled toplevel exception.");
        EXPECT_EQ(box.second, " ");
    }
}

TEST(KoParseDecimal, ReadsTheLeadingNumberLikeTheCLibrary)
{
    // Only a leading number is read, as the C library does: "12abc" gives 12, while text that does
    // not start with a number, such as "abc", "-+5" or " - 5", gives 0.
    const std::pair<const char*, double> cases[] = {
        {"32", 32.0},   {"  40.5", 40.5}, {"+6", 6.0},     {"-12", -12.0}, {"1e3", 1000.0},
        {".25", 0.25},  {"12abc", 12.0},  {"abc", 0.0},    {"", 0.0},      {"-+5", 0.0},
        {"+-5", 0.0},   {" - 5", 0.0},    {"100.00", 100.0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(KoParseDecimal(text), value) << '"' << text << '"';
}

TEST(KoIsDecimal, AcceptsOnlyOneNumberWithBlanksAround)
{
    // The whole text must be one number, with blanks allowed only around it; "12a", "1 2" and
    // blank text fail.
    const std::pair<const char*, bool> cases[] = {
        {"12", true},  {" 12 ", true}, {"+6", true},  {"-0.5", true}, {"2.0", true},
        {"12a", false}, {"", false},   {"  ", false}, {"1 2", false}, {"x", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(KoIsDecimal(text), expected) << '"' << text << '"';
}

}
