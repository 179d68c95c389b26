// Page numbers read and written, arabic and roman, and the page a --page argument names.
#include "page_numbers.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

// The table pins readPage to values written by hand. The round trip after it also needs pageText,
// and would not notice a mistake that both functions share.
TEST(PageNumbers, RomanNumeralsInTheirUsualForm) {
    const struct {
        const char* text;
        int value; // 0: no page
    } cases[] = {
        {"i", 1},
        {"iv", 4},
        {"ix", 9},
        {"xl", 40},
        {"xc", 90},
        {"cd", 400},
        {"cm", 900},
        {"XII", 12},
        {"mmxxiv", 2024},
        {"mcmxcix", 1999},
        {"iiii", 0},
        {"ic", 0},
        {"vx", 0},
        {"iix", 0},
        {"vv", 0},
        {"xIv", 0},
        {"x7", 0},
        {"xm", 0},
        {"mmmmmmmmmmmmmmm", 15000},
    };
    for (const auto& c : cases) {
        const std::optional<Page> page = readPage(c.text);
        // An empty result becomes 0, so one comparison serves both kinds of row. No accepted row
        // expects 0, so the two cannot be confused.
        EXPECT_EQ(page ? page->value : 0, c.value) << c.text;
    }
    // Every value written and read back, in both cases.
    for (int value = 1; value < 5000; ++value)
        for (const Numbering numbering : {Numbering::roman_lower, Numbering::roman_upper}) {
            const Page page{numbering, value};
            // An empty optional never equals a page, so a refused numeral fails here too.
            // ASSERT_EQ leaves the test at the first mismatch instead of reporting up to 9998 of
            // them.
            ASSERT_EQ(readPage(pageText(page)), page) << value;
        }
}

// The limit is on the value, not on the count of digits: 99999 passes even behind a run of zeros,
// while 100000 is too large. A minus sign before digits decides by itself, so -0 is negative, but
// a lone minus is no page.
TEST(PageNumbers, PageArgument) {
    const struct {
        const char* text;
        PageArgumentError error;
        Page page;
    } cases[] = {
        {"13", PageArgumentError::none, {Numbering::arabic, 13}},
        {"0", PageArgumentError::none, {Numbering::arabic, 0}},
        {"007", PageArgumentError::none, {Numbering::arabic, 7}},
        {"99999", PageArgumentError::none, {Numbering::arabic, 99999}},
        {"000000000000099999", PageArgumentError::none, {Numbering::arabic, 99999}},
        {"xii", PageArgumentError::none, {Numbering::roman_lower, 12}},
        {"XII", PageArgumentError::none, {Numbering::roman_upper, 12}},
        {"100000", PageArgumentError::too_large, {}},
        {"123456789", PageArgumentError::too_large, {}},
        {"99999999999999999999", PageArgumentError::too_large, {}},
        {"", PageArgumentError::empty, {}},
        {"-5", PageArgumentError::negative, {}},
        {"-0", PageArgumentError::negative, {}},
        {"-", PageArgumentError::not_a_page, {}},
        {"--5", PageArgumentError::not_a_page, {}},
        {"+5", PageArgumentError::not_a_page, {}},
        {"abc", PageArgumentError::not_a_page, {}},
        {"xiiii", PageArgumentError::not_a_page, {}},
        {"12a", PageArgumentError::not_a_page, {}},
        {" 12", PageArgumentError::not_a_page, {}},
        {"12n", PageArgumentError::not_a_page, {}},
        {"12-15", PageArgumentError::not_a_page, {}},
        {"12f.", PageArgumentError::not_a_page, {}},
    };
    for (const auto& c : cases) {
        const PageArgument argument = parsePageArgument(c.text);
        EXPECT_EQ(argument.error, c.error) << c.text;
        // Rows that expect an error give a default page, and what the parser leaves there is not
        // checked.
        if (c.error == PageArgumentError::none) {
            EXPECT_EQ(argument.page, c.page) << c.text;
        }
    }
}

} // namespace
