#include "print.h"

#include "console.h"
#include "cp437.h"
#include "disk.h"
#include "editor.h"
#include "filters.h"
#include "find.h"
#include "help.h"
#include "indexfile.h"
#include "item_text.h"
#include "lines.h"
#include "listingout.h"
#include "menu.h"
#include "messages.h"
#include "printer.h"
#include "screen.h"
#include "textfile.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

namespace {

// The page layout. A page of `pagesize` lines is head_lines blank lines, the text
// lines, and a foot of foot_lines: a blank, the page number centred over the text
// and foot_blank_lines blanks. `line` counts from 1 at the top of the page, so the
// text starts at first_text_line and its last line is pagesize - foot_lines.
constexpr int head_lines = 6;
constexpr int foot_blank_lines = 6;
constexpr int foot_lines = 1 + 1 + foot_blank_lines;
constexpr int first_text_line = head_lines + 1;
constexpr int margin = 5; // columns before the text and the page number

void copyName(char* to, const char* from) {
    const size_t n = strnlen(from, 35);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The index file's name with ".TXT" for the ".IDX" that ends it; any other name is
// proposed as it is.
void proposeTextName(char* textfile) {
    const size_t length = std::strlen(textfile);
    if (length >= 4 && std::strcmp(textfile + length - 4, ".IDX") == 0)
        std::memcpy(textfile + length - 4, ".TXT", 4);
}

// The number at the start of `text`: leading blanks and one sign allowed, digits up
// to the first other character, 0 without any; taken as a 16-bit int.
int leadingNumber(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<std::uint16_t>(value * 10 + (*p - '0'));
    if (negative) value = static_cast<std::uint16_t>(-value);
    return static_cast<std::int16_t>(value);
}

// One line of a listing: `indent` blanks, then `parts`, each byte of their texts kept
// as a glyph, then the line end.
void putTextLine(std::FILE* fp, int indent, std::initializer_list<std::string_view> parts) {
    printTab(fp, indent);
    for (std::string_view part : parts) putText(fp, part);
    std::fputc('\n', fp);
}

void showProgress(int itemnum, bool printer) {
    gotoxy(2, 2);
    cprintf("Sending item #%4d to %s.", itemnum, printer ? "printer" : "disk");
}

// One printer job around a listing: a printer that takes no job, or loses part of
// it, is reported once, after the listing.
template <typename Listing> void printerJob(const char* name, int pagesize, Listing listing) {
    std::FILE* fp = openPrinter(name, pagesize);
    if (!fp) {
        showMessage(Msg::printer_not_ready);
        return;
    }
    listing(fp);
    if (!closePrinter(fp)) showMessage(Msg::printer_not_ready);
}

// Whether the name is an index file, by its signature: a listing never takes its place.
bool isIndexFile(const char* filename) {
    const FilePtr fp = openIndex(filename);
    return fp && readSignature(fp.get()) == read_done;
}

// The formatted listing into a text file; true when it was written, which the message line
// then says.
bool diskJob(ProgramState& state) {
    char* textfile = state.print_textfile;
    proposeTextName(textfile);
    if (!getFilename(textfile, {13, 5}, FileRequest::save, state.editor)) return false;
    if (isIndexFile(textfile)) {
        showMessage(Msg::listing_over_index);
        return false;
    }
    if (!confirmReplace(textfile)) return false;
    std::FILE* fp = openTextFile(textfile);
    if (!fp) {
        showMessage(Msg::cannot_open_file);
        return false;
    }
    printLines(fp, state.list.first, state.print_title, state.pagesize, LineStyle::formatted,
               state.references.writing);
    if (!closeTextFile(fp)) {
        showMessage(Msg::disk_full);
        return false;
    }
    putMessage(Msg::listing_written);
    return true;
}

// Where a listing stands: the line about to be written, counting from 1 at the top of the
// page, and the page's number.
struct PagePlace {
    int line;
    int page;
    int pagesize;
};

// The lines of one entry of a listing, formatted or raw; each line but the listing's last
// (`ends_listing`) moves the page on. With `name_headings`, a page that opens inside the
// entry, or right before it (`page_opened`), first names the headings that stand above the
// line it opens with; `page_opened` then tells whether the entry's last line ended its page.
void putListingEntry(std::FILE* fp, const ListingEntry& entry, LineStyle style, PagePlace& at,
                     bool name_headings, bool& page_opened, bool ends_listing) {
    const std::vector<ListingLine> lines = listingLines(entry, style, line_width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (name_headings && page_opened) {
            for (const std::string& heading :
                 continuedLines(entry, style, lines[i].headings_above, line_width)) {
                putTextLine(fp, margin, {heading});
                formatPage(fp, at.line, at.page, at.pagesize);
            }
        }
        putTextLine(fp, margin, {lines[i].text});
        if (ends_listing && i + 1 == lines.size()) {
            ++at.line;
            page_opened = false;
            break;
        }
        page_opened = formatPage(fp, at.line, at.page, at.pagesize) == 1;
    }
}

// The "see also" lines owed to entries whose sub-entries are still being listed, the
// innermost last.
struct OwedSeeAlso {
    const Entry* owner;
    std::string line;
};

// Writes the owed lines of the entries that `coming` is not under (all of them at the end
// of the listing, `coming` null).
void putOwedSeeAlso(std::FILE* fp, std::vector<OwedSeeAlso>& owed, const Entry* coming,
                    PagePlace& at, bool& page_opened) {
    while (!owed.empty()) {
        const OwedSeeAlso& last = owed.back();
        if (coming && sharedLevels(last.owner->description, coming->description) ==
                          levelCount(last.owner->description))
            return;
        const ListingEntry entry = seeAlsoEntry(last.owner, last.line);
        owed.pop_back();
        putListingEntry(fp, entry, LineStyle::formatted, at, true, page_opened,
                        !coming && owed.empty());
    }
}

// One entry's lines of a listing, its number shown on the message line (putListingEntry);
// a "see also" that goes after its sub-entries is added to `owed`. Returns the entry after
// it.
const Entry* putEntryLines(std::FILE* fp, const Entry* rec, LineStyle style, int& itemnum,
                           bool printer, PagePlace& at, bool name_headings, bool& page_opened,
                           const WritingSettings& writing = {},
                           std::vector<OwedSeeAlso>* owed = nullptr) {
    showProgress(itemnum, printer);
    ++itemnum;
    std::string see_also_line;
    const ListingEntry entry = listingEntry(rec, style, writing, owed ? &see_also_line : nullptr);
    const bool owes = !see_also_line.empty();
    putListingEntry(fp, entry, style, at, name_headings, page_opened,
                    !rec->next && !owes && (!owed || owed->empty()));
    if (owes) owed->push_back({rec, std::move(see_also_line)});
    return rec->next;
}

// The filtered listings: a heading naming the filter, the raw lines of the entries
// that pass `matches`, and the end line.
template <typename Test>
int printMatches(std::FILE* fp, const Entry* rec, const char* heading, std::string_view text,
                 const char* name, int pagesize, Test matches) {
    int itemnum = 1;
    PagePlace at{first_text_line, 1, pagesize};
    putPrompt(Msg::stop_printing_key);
    printHeader(fp, head_lines);
    if (name[0]) {
        putTextLine(fp, margin, {"  * * ", cp437ToUtf8(name), " * *"});
        at.line = first_text_line + 1;
    }
    putTextLine(fp, margin, {"  LISTING FOR ", heading, ": \"", text, "\""});
    std::fputc('\n', fp);
    at.line += 2;
    const bool printer = isPrinter(fp);
    bool page_opened = false;
    while (rec) {
        if (keyPress() == 1) break;
        if (!matches(rec)) {
            rec = rec->next;
            continue;
        }
        rec = putEntryLines(fp, rec, LineStyle::raw, itemnum, printer, at, false, page_opened);
    }
    printEnd(fp, at.line, at.page, itemnum, pagesize);
    return itemnum - 1;
}

} // namespace

// ---- The print menu and the set-up of a job ----

namespace {

// The print menu's choices but Exit need entries to list.
template <ModeResult (*choice)(ProgramState&)> ModeResult withEntries(ProgramState& state) {
    if (!state.list.first) {
        showMessage(Msg::no_data);
        return ModeResult::stay;
    }
    return choice(state);
}

// The whole index to the printer, formatted or raw.
template <LineStyle style> ModeResult printAll(ProgramState& state) {
    char* name = state.print_title;
    putMessage(Msg::print_mode);
    if (setUpPrintJob({13, 5}, name,
                      style == LineStyle::formatted ? "PRINT FORMATTED" : "PRINT RAW LINES",
                      PrintTarget::printer, state.editor))
        printerJob(name, state.pagesize, [&](std::FILE* fp) {
            printLines(fp, state.list.first, name, state.pagesize, style, state.references.writing);
        });
    return ModeResult::stay;
}

// A filtered listing to the printer: the filter text asked for in a requester titled
// `request` (and kept for the next time), then the job set up under `title`.
using Filtered = int (*)(std::FILE* fp, const Entry* rec, std::string_view text, const char* name,
                         int pagesize);
ModeResult printFiltered(ProgramState& state, const char* request, const char* label,
                         std::string& text, const char* title, Filtered listing) {
    char* name = state.print_title;
    if (strRequester(request, label, text, {13, 5}, 36, item_max_chars, Msg::print_mode,
                     state.editor) &&
        setUpPrintJob({13, 5}, name, title, PrintTarget::printer, state.editor))
        printerJob(name, state.pagesize, [&](std::FILE* fp) {
            listing(fp, state.list.first, text, name, state.pagesize);
        });
    return ModeResult::stay;
}

ModeResult printByPage(ProgramState& state) {
    const HelpScope help(HelpTopic::page_prompt);
    return printFiltered(state, "ENTER PAGE", "Page :", state.pagestr, "PRINT PAGE", printPage);
}

ModeResult printByItem(ProgramState& state) {
    const HelpScope help(HelpTopic::item_prompt);
    return printFiltered(state, "ENTER ITEM", "Text :", state.itemstr, "PRINT ITEM", printItem);
}

ModeResult printToDisk(ProgramState& state) {
    putMessage(Msg::print_mode);
    // The menu comes back under the message that the listing was written.
    if (setUpPrintJob({13, 5}, state.print_title, "PRINT TO DISK", PrintTarget::text_file,
                      state.editor) &&
        diskJob(state))
        return ModeResult::stay_with_message;
    return ModeResult::stay;
}

ModeResult setPageLength(ProgramState& state) {
    state.pagesize = getPageSize(state.pagesize, state.editor);
    return ModeResult::stay;
}

ModeResult setPrinter(ProgramState&) {
    if (checkPrinter(1) == 0) showMessage(Msg::printer_not_ready);
    return ModeResult::stay;
}

constexpr MenuRow print_rows[] = {
    {" 1. Formatted      ", 'F', withEntries<printAll<LineStyle::formatted>>},
    {" 2. Raw            ", 'R', withEntries<printAll<LineStyle::raw>>},
    {" 3. Page           ", 'P', withEntries<printByPage>},
    {" 4. Item           ", 'I', withEntries<printByItem>},
    {" 5. Disk           ", 'D', withEntries<printToDisk>},
    {" 6. Lines          ", 'L', withEntries<setPageLength>},
    {" 7. Set            ", 'S', withEntries<setPrinter>},
    {" 8. Exit           ", 'E', leaveMenu},
};
static_assert(distinctLetters(print_rows));
constexpr Menu print_menu{"PRINT MENU", print_rows, true, HelpTopic::print_menu};

} // namespace

int print(ProgramState& state) {
    copyName(state.print_title, state.filename);
    copyName(state.print_textfile, state.filename);
    return runSubMenu(print_menu, state.print_menu, state);
}

MenuKey getPrintNum() {
    return decodeMenu(print_menu);
}

int setUpPrintJob(Place place, char* name, const char* title, PrintTarget target,
                  EditorSettings& editor) {
    const HelpScope help(HelpTopic::print_setup);
    putPrompt(Msg::print_keys);
    clearMiddle();
    drawBox(title, place, 56, 9, box_colours::window);
    if (target == PrintTarget::printer)
        drawPrintMask(place);
    else
        drawDiskMask(place);
    textattr(attr_field);
    int column = place.left;
    EditorExit exitcode = editText(name, {place.left + 13, place.top + 6, 36, attr_field}, column,
                                   EditMode::requester, editor);
    int result = 0;
    if (exitcode != EditorExit::esc) {
        result = static_cast<int>(exitcode);
        upperCase(name);
    }
    if (target == PrintTarget::printer && checkPrinter(2) == 0) {
        showMessage(Msg::printer_not_ready);
        result = 0;
    }
    return result;
}

namespace {

void drawMask(const char* const (&lines)[3], Place place) {
    textattr(attr_label);
    for (int i = 0; i < 3; ++i) {
        gotoxy(place.left + 5, place.top + 2 + i);
        cputs(lines[i]);
    }
    gotoxy(place.left + 5, place.top + 6);
    cputs("Title:");
    gotoxy(place.left + 13, place.top + 6);
    cputRepeated(' ', attr_field, 36);
}

} // namespace

void drawPrintMask(Place place) {
    static const char* const lines[3] = {"Turn on the printer.", "Set the paper to top of form.",
                                         "Enter or change the optional printout title."};
    drawMask(lines, place);
}

void drawDiskMask(Place place) {
    static const char* const lines[3] = {"Writes the \"Formatted\" listing into a text file.",
                                         "Format: UTF-8 text.",
                                         "Enter or change the optional printout title."};
    drawMask(lines, place);
}

int getPageSize(int numlines, EditorSettings& editor) {
    const HelpScope help(HelpTopic::page_length);
    char string[17];
    std::snprintf(string, sizeof string, "%d", numlines);
    int retval =
        strRequester("PAGE LENGTH", "Lines:", string, {13, 5}, 4, Msg::lines_per_page, editor);
    while (retval) {
        const int tempnum = leadingNumber(string);
        if (tempnum == 0)
            showMessage(Msg::invalid_number);
        else if (tempnum < min_page_length || tempnum > max_page_length)
            showMessage(Msg::number_out_of_range);
        else
            return tempnum;
        retval =
            strRequester("PAGE LENGTH", "Lines:", string, {13, 5}, 4, Msg::lines_per_page, editor);
    }
    return numlines;
}

int checkPrinter(int cmd) {
    const int status = printerStatus(cmd);
    const int faults = printer_bit::timeout | printer_bit::io_error | printer_bit::out_of_paper;
    const int needed = printer_bit::not_busy | printer_bit::selected;
    return ((status & faults) == 0 && (status & needed) == needed) ? 1 : 0;
}

// ---- The page layout ----

void putRepeated(std::FILE* fp, char ch, int num) {
    for (int count = 0; count < num; ++count) std::fputc(ch, fp);
}

void printTab(std::FILE* fp, int col) {
    putRepeated(fp, ' ', col);
}

void printHeader(std::FILE* fp, int numlines) {
    putRepeated(fp, '\n', numlines);
}

void putCentered(std::FILE* fptr, const char* string, int width) {
    putRepeated(fptr, ' ', (width - static_cast<int>(std::strlen(string))) / 2);
    std::fprintf(fptr, "%s\n", string);
}

void printFooter(std::FILE* fp, int page) {
    char string[16]; // every int page number fits
    std::fputc('\n', fp);
    std::snprintf(string, sizeof string, "(%d)", page);
    printTab(fp, margin);
    putCentered(fp, string, line_width);
    putRepeated(fp, '\n', foot_blank_lines);
}

int formatPage(std::FILE* fp, int& line, int& page, int pagesize) {
    if (line % (pagesize - foot_lines) != 0) {
        ++line;
        return 0;
    }
    printFooter(fp, page);
    ++page;
    printHeader(fp, head_lines);
    line = first_text_line;
    return 1;
}

void formFeed(std::FILE* fp, int page, int line, int pagesize) {
    putRepeated(fp, '\n', pagesize - foot_lines + 1 - line);
    printFooter(fp, page);
}

void printEnd(std::FILE* fp, int line, int pagenum, int itemnum, int pagesize) {
    if (itemnum == 1) {
        printTab(fp, margin);
        std::fputs("  NO ENTRIES FOUND * * *\n", fp);
        ++line;
    } else {
        // The end line keeps a blank line above it, on this page or atop the next.
        const int last_text_line = pagesize - foot_lines;
        if (line > last_text_line - 2) {
            if (line == last_text_line - 1) putRepeated(fp, '\n', 2);
            if (line == last_text_line) putRepeated(fp, '\n', 1);
            line = last_text_line;
            formatPage(fp, line, pagenum, pagesize);
        } else if (line > first_text_line) {
            std::fputc('\n', fp);
            ++line;
        }
        printTab(fp, margin);
        std::fputs("  END OF LISTING * * *\n", fp);
        ++line;
    }
    formFeed(fp, pagenum, line, pagesize);
}

int keyPress() {
    if (!keyWaiting()) return 0;
    getKey();
    putPrompt(Msg::press_any_key);
    clearMiddle();
    drawBox("MESSAGE", {13, 8}, 56, 7, box_colours::window);
    drawAbortMask({13, 8});
    pause();
    return 1;
}

void drawAbortMask(Place place) {
    static const char* const lines[3] = {"Print job terminated!!!", "Printing will stop when the",
                                         "printer buffer is empty."};
    textattr(attr_label);
    for (int i = 0; i < 3; ++i) {
        gotoxy(place.left + 5, place.top + 2 + i);
        cputs(lines[i]);
    }
}

// ---- The listings ----

void printLines(std::FILE* fp, const Entry* rec, const char* name, int pagesize, LineStyle style,
                const WritingSettings& writing) {
    int itemnum = 1;
    PagePlace at{first_text_line, 1, pagesize};
    putMessage(Msg::blank);
    putPrompt(Msg::stop_printing_key);
    printHeader(fp, head_lines);
    if (name[0]) {
        putTextLine(fp, margin, {"  * * ", cp437ToUtf8(name), " * *"});
        std::fputc('\n', fp);
        at.line = first_text_line + 2;
    }
    const bool printer = isPrinter(fp);
    // A page that opens inside a heading's run of sub-entries names the heading again; a
    // sub-entry whose heading does not stand yet opens the run with its heading line instead.
    bool page_opened = false;
    std::vector<OwedSeeAlso> owed;
    bool stopped = false;
    while (rec) {
        if (keyPress() == 1) {
            stopped = true;
            break;
        }
        putOwedSeeAlso(fp, owed, rec, at, page_opened);
        rec =
            putEntryLines(fp, rec, style, itemnum, printer, at, true, page_opened, writing, &owed);
    }
    if (!stopped) putOwedSeeAlso(fp, owed, nullptr, at, page_opened);
    formFeed(fp, at.page, at.line, pagesize);
}

int printPage(std::FILE* fp, const Entry* rec, std::string_view page, const char* name,
              int pagesize) {
    return printMatches(fp, rec, "PAGE", page, name, pagesize,
                        [page](const Entry* r) { return pageMatches(r, page); });
}

int printItem(std::FILE* fp, const Entry* rec, std::string_view substr, const char* name,
              int pagesize) {
    return printMatches(fp, rec, "ITEM", substr, name, pagesize,
                        [substr](const Entry* r) { return itemMatches(r, substr); });
}

} // namespace kestralo
