/*
 * Lets the user page through the index list on screen, raw or formatted, one row per entry. Two
 * values hold the position: `rec`, the entry after the page shown (null once the page reaches the
 * list's end), and `line`, the rows drawn. showPage moves both on, and windBack turns them back
 * into the page's first entry, so they must change together. Each key comes from readBrowseKey as
 * one number, either a command or a letter to jump to.
 */
#include "display.h"

#include "console.h"
#include "cp437.h"
#include "help.h"
#include "history.h"
#include "item_text.h"
#include "keys.h"
#include "lines.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

namespace {
constexpr int page_lines = 20;
} // namespace

void showStyle(LineStyle style) {
    putMessage(style == LineStyle::raw ? Msg::display_raw : Msg::display_formatted);
}

// Waits until a key yields a result: one without a meaning here leaves it at -1 and the loop goes
// on. Commands and letters share the returned int, so command values must stay clear of letter
// codes.
int readBrowseKey(LineStyle style) {
    int result = -1;
    while (result < 0) {
        Key k = getKeyWithHelp();
        if (k.extended) {
            switch (k.code) {
            case key::home: result = browse_key::first_page; break;
            case key::pgup: result = browse_key::previous_page; break;
            case key::end: result = browse_key::last_page; break;
            case key::pgdn: result = browse_key::next_page; break;
            case key::ins: result = browse_key::style; break;
            default: break;
            }
        } else if (k == key::escape) {
            result = browse_key::leave;
        } else if (k == key::ctrl_z || k == key::ctrl_y) {
            result = k == key::ctrl_z ? browse_key::undo : browse_key::redo;
        } else if (k == key::space) {
            result = browse_key::next_page;
        } else if ((k.code >= 'A' && k.code <= 'Z') || (k.code >= 'a' && k.code <= 'z') ||
                   k.code >= 0xC0) {
            // A letter; from U+00C0 on, the accented letters and other scripts.
            result = static_cast<int>(k.code);
        }
    }
    // Puts the style back over a notice such as no_more_records, which thus stands until the next
    // accepted key. Undo and redo leave the line as it is.
    if (result != browse_key::undo && result != browse_key::redo) showStyle(style);
    return result;
}

// Draws up to page_lines entries from `rec` in rows 4 to 23 and leaves `rec` on the entry after
// them. Returns the rows drawn, 0 for a null `rec`, when the area is just cleared.
int showPage(Entry*& rec, LineStyle style, const WritingSettings& writing) {
    textattr(attr_field);
    clearMiddle();
    if (!rec) return 0;
    int line = 0;
    do {
        ++line;
        // A sub-entry without its heading before it shows its whole item, caret included.
        std::string heading;
        const bool raw = style == LineStyle::raw || orphanHeading(rec, heading);
        gotoxy(6, 3 + line);
        putText(raw ? makeRawLine(rec) : makeFormattedLine(rec, writing));
        rec = rec->next;
    } while (rec && line < page_lines);
    return line;
}

// Steps back `line` entries from the one after a page, stopping at the list's first. A null `rec`
// stands one past `last`, so going to `last` uses up one step: with 45 entries and 41 to 45 shown,
// four more steps reach 41.
Entry* windBack(Entry* last, Entry* rec, int line) {
    if (!rec) {
        rec = last;
        --line;
    }
    for (int i = 0; i < line && rec->prior; ++i) rec = rec->prior;
    return rec;
}

Entry* getPointer(const EntryList& list, char32_t letter) {
    std::string text;
    appendUtf8(text, letter);
    return firstFrom(list, text);
}

namespace {

// The entry that heads the page after an undo or redo: the first that does not sort
// before the old page's first entry, or the last page's first when none is left after it.
Entry* pageTopAfterHistory(const EntryList& list, const std::string& top_item) {
    // The heading gives a starting point near the old place; the walk then passes entries of that
    // heading that sort before the whole item.
    for (Entry* e = firstFrom(list, headingOf(top_item)); e; e = e->next)
        if (compareItems(e->description, top_item) >= 0) return e;
    return list.last ? windBack(list.last, nullptr, page_lines) : nullptr;
}

} // namespace

void display(ProgramState& state) {
    const HelpScope help(HelpTopic::browse);
    Entry* first = state.list.first;
    Entry* last = state.list.last;
    LineStyle& toggle = state.browse_style;
    if (!first) {
        showMessage(Msg::no_data);
        return;
    }
    showStyle(toggle);
    putPrompt(Msg::display_keys);
    Entry* rec = first;
    int line = showPage(rec, toggle, state.references.writing);
    for (int answer = readBrowseKey(toggle); answer != browse_key::leave;
         answer = readBrowseKey(toggle)) {
        Entry* temp;
        switch (answer) {
        case browse_key::first_page:
            rec = first;
            line = showPage(rec, toggle, state.references.writing);
            break;
        case browse_key::previous_page:
            // The top of the page now shown; the page before it starts up to 20 entries higher,
            // fewer near the start of the list.
            temp = windBack(last, rec, line);
            if (temp == first) {
                putMessage(Msg::no_more_records);
                beep(250);
            } else {
                rec = windBack(last, temp, page_lines);
                line = showPage(rec, toggle, state.references.writing);
            }
            break;
        case browse_key::last_page:
            // With entries still to come, a full last page is set up: 26 to 45 of 45. If the end
            // is already on screen, `line` keeps its count and the same page is drawn again.
            if (rec) {
                line = page_lines;
                rec = nullptr;
            }
            rec = windBack(last, rec, line);
            line = showPage(rec, toggle, state.references.writing);
            break;
        case browse_key::next_page:
            if (rec) {
                line = showPage(rec, toggle, state.references.writing);
            } else {
                putMessage(Msg::no_more_records);
                beep(250);
            }
            break;
        case browse_key::style:
            toggle = toggle == LineStyle::raw ? LineStyle::formatted : LineStyle::raw;
            // readBrowseKey has just shown the style from before the switch, so the new one is put
            // up here.
            showStyle(toggle);
            rec = windBack(last, rec, line);
            line = showPage(rec, toggle, state.references.writing);
            break;
        case browse_key::undo:
        case browse_key::redo: {
            // The page's entries may be gone: it is drawn again from where its first
            // entry's text now files.
            const std::string top_item = first ? windBack(last, rec, line)->description : "";
            if (!stepThroughHistory(state, answer == browse_key::redo)) break;
            // The step may have replaced either end of the list, so both copies are taken anew
            // before windBack or a comparison uses them.
            first = state.list.first;
            last = state.list.last;
            if (!first) {
                clearMiddle();
                rec = nullptr;
                // Browsing goes on with an empty list, so a redo can still refill it. The zero
                // matters: windBack makes it -1 and returns null without reading `prior` through a
                // null entry.
                line = 0;
                break;
            }
            rec = pageTopAfterHistory(state.list, top_item);
            line = showPage(rec, toggle, state.references.writing);
            break;
        }
        default:
            // Whatever is no command is a letter; null means that no entry files at or after it,
            // and the page stays.
            temp = getPointer(state.list, answer);
            if (temp) {
                rec = temp;
                line = showPage(rec, toggle, state.references.writing);
            } else {
                putMessage(Msg::letter_too_high);
                beep(250);
            }
            break;
        }
    }
}

} // namespace kestralo
