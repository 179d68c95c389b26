// Page numbers: arabic, or roman for the front matter, read and written, and the page a
// --page argument names.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestralo {

// How a page is numbered. Pages of one numbering sort together, in this order: the front
// matter in lower-case roman numerals first, then capitals, then the arabic pages.
enum class Numbering : unsigned char { roman_lower, roman_upper, arabic };

struct Page {
    Numbering numbering = Numbering::arabic;
    int value = 0;
    friend auto operator<=>(const Page&, const Page&) = default;
};

// The largest page an arabic number of nine digits gives; a page reference holds no more.
inline constexpr int largest_page = 999'999'999;

// The page `text` is, read whole: up to nine digits (leading zeros allowed), or a roman
// numeral in its usual form, all its letters in one case ("xiv", "XIV"; not "xiiii" nor
// "xIv"). Nothing else, not even a blank.
std::optional<Page> readPage(std::string_view text);

// `page` written as readPage reads it: digits without leading zeros, or the usual roman
// numeral in its case.
void appendPage(std::string& out, Page page);
std::string pageText(Page page);

// Why a --page argument names no page.
enum class PageArgumentError : unsigned char {
    none,
    empty,
    not_a_page, // letters that are no roman numeral, blanks, signs, a note, a range
    negative,   // a minus sign before digits
    too_large,  // beyond largest_page_argument
};

inline constexpr int largest_page_argument = 99'999;

struct PageArgument {
    Page page;
    PageArgumentError error = PageArgumentError::none;
};

// The page a --page (or Page listing) argument names: a page as readPage reads it, from 0
// to largest_page_argument.
PageArgument parsePageArgument(std::string_view text);

} // namespace kestralo
