#include "find.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console.h"
#include "disk.h"
#include "editor.h"
#include "enter.h"
#include "mess.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

// ---------------------------------------------------------------------------
// Find mode: the search requester, the search along the list and the result box.
// ---------------------------------------------------------------------------

int getSearchStr(char* string, int leftedge, int topedge, int& t_mode) {
    int column = leftedge;
    putMessage(26);
    putPrompt(9);
    clrMiddle();
    drawBox("FIND", leftedge, topedge, 56, 5, box_colours::window);
    drawInputMask("Text :", leftedge, topedge);
    textattr(attr_field);
    code exitcode = getStr(string, leftedge + 13, topedge + 2, 36, &column, 7, 1, t_mode);
    if (exitcode == esc || !string[0]) return 0;
    return exitcode;
}

// Esc 1, Enter 2, Tab or Space 3, Shift+Tab 4; every other key is read whole and ignored.
int getXKey() {
    for (;;) {
        int k = getch();
        if (k == 0) {
            if (getch() == key::shift_tab) return 4;
            continue;
        }
        switch (k) {
        case key::escape: return 1;
        case key::enter: return 2;
        case key::tab:
        case key::space: return 3;
        default: break;
        }
    }
}

namespace {

// A text as find compares it: the primary weights of its letters, so that case and accents
// fall away and a ligature stands for its two letters.
struct Folded {
    unsigned char weights[2 * 36];
    size_t length;
};

Folded fold(const char* text, size_t capacity) {
    Folded f;
    f.length = primaryWeights({text, strnlen(text, capacity)}, f.weights);
    return f;
}

bool holds(const Folded& text, const Folded& needle) {
    if (needle.length == 0) return text.length != 0;
    for (size_t at = 0; at + needle.length <= text.length; ++at)
        if (std::memcmp(text.weights + at, needle.weights, needle.length) == 0) return true;
    return false;
}

} // namespace

// 1 when str2 occurs in str1, letters matched whatever their case or accents.
int instr(const char* str1, const char* str2) {
    return holds(fold(str1, 36), fold(str2, 36));
}

namespace {

// The search text folded once, with its first two letters prepared for the quick test: a
// byte c stands for needle letter k when (c | spread[k]) == lower[k], which for a letter
// takes its two cases and for any other byte only itself. Bytes from 0x80 on (accented
// letters, ligatures) always pass the quick test and are left to the full one.
struct Needle {
    Folded folded;
    unsigned char lower[2];
    unsigned char spread[2];
};

Needle makeNeedle(const char* substr) {
    Needle n{};
    n.folded = fold(substr, 36);
    for (int k = 0; k < 2; ++k) {
        // The ASCII byte of that weight stands for all its forms; a weight that only bytes
        // from 0x80 on have gets 0x80, which the quick test passes as a high byte anyway.
        unsigned char ascii = 0x80;
        for (int c = 1; c < 0x80; ++c)
            if (orderKey(static_cast<unsigned char>(c)) == n.folded.weights[k])
                ascii = static_cast<unsigned char>(c);
        bool letter = ascii >= 'a' && ascii <= 'z';
        n.spread[k] = letter ? 0x20 : 0;
        n.lower[k] = ascii;
    }
    return n;
}

// Which of a record's two fields may hold the needle: those whose bytes (the ones after
// the terminator included) have the needle's first two letters side by side. Most
// records of a long list are passed over on this alone, a few vector compares each.
constexpr unsigned hit_item = 1, hit_references = 2;
constexpr int text_bytes = record_bytes; // the two fields, side by side from offset 0
static_assert(offsetof(index_item, description) == 0 && offsetof(index_item, references) == 36);

unsigned classify(uint64_t starts, unsigned tail_starts) {
    constexpr uint64_t item_bits = (uint64_t{1} << 36) - 1;
    unsigned hits = 0;
    if (starts & item_bits) hits |= hit_item;
    if ((starts & ~item_bits) || tail_starts) hits |= hit_references;
    return hits;
}

// Where the bytes of a record stand for the needle's first two letters, and where they are
// from 0x80 on: such a byte may be a form of any letter, or a ligature holding both.
struct Marks {
    uint64_t first, second, high;
};

#if defined(__SSE2__)
Marks marks64(const unsigned char* bytes, const Needle& n) {
    const __m128i spread0 = _mm_set1_epi8(static_cast<char>(n.spread[0]));
    const __m128i lower0 = _mm_set1_epi8(static_cast<char>(n.lower[0]));
    const __m128i spread1 = _mm_set1_epi8(static_cast<char>(n.spread[1]));
    const __m128i lower1 = _mm_set1_epi8(static_cast<char>(n.lower[1]));
    Marks m{0, 0, 0};
    auto bits = [](__m128i v) {
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    for (int offset = 0; offset < 64; offset += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        m.high |= bits(v) << offset;
        m.first |= bits(_mm_cmpeq_epi8(_mm_or_si128(v, spread0), lower0)) << offset;
        m.second |= bits(_mm_cmpeq_epi8(_mm_or_si128(v, spread1), lower1)) << offset;
    }
    m.first |= m.high;
    m.second |= m.high;
    return m;
}
#else
Marks marks64(const unsigned char* bytes, const Needle& n) {
    Marks m{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        const uint64_t high = bytes[i] >= 0x80;
        m.high |= high << i;
        m.first |= (high | ((bytes[i] | n.spread[0]) == n.lower[0])) << i;
        m.second |= (high | ((bytes[i] | n.spread[1]) == n.lower[1])) << i;
    }
    return m;
}
#endif

unsigned mayHold(const index_item& rec, const Needle& n) {
    if (n.folded.length == 0) return hit_item | hit_references;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    auto high = [&](int i) { return bytes[i] >= 0x80; };
    auto at = [&](int i, int k) { return high(i) || (bytes[i] | n.spread[k]) == n.lower[k]; };
    const Marks m = marks64(bytes, n);
    if (n.folded.length == 1) return classify(m.first, at(64, 0) || at(65, 0));
    // A start at i needs the second letter at i + 1, unless byte i is high; byte 64 comes
    // from the tail.
    uint64_t starts =
        m.first & ((m.second >> 1) | (static_cast<uint64_t>(at(64, 1)) << 63) | m.high);
    return classify(starts, (at(64, 0) && (at(65, 1) || high(64))) || high(65));
}

} // namespace

// The first entry from `record` on, along next (flow >= 0) or prior (flow < 0),
// whose item text or references contain `substr`.
index_item* findSubStr(const char* substr, index_item* record, int flow) {
    const Needle needle = makeNeedle(substr);
    while (record) {
        const unsigned hits = mayHold(*record, needle);
        if (((hits & hit_item) &&
             holds(fold(record->description, sizeof record->description), needle.folded)) ||
            ((hits & hit_references) &&
             holds(fold(record->references, sizeof record->references), needle.folded)))
            return record;
        record = flow >= 0 ? record->next : record->prior;
    }
    return nullptr;
}

void fillEnterMask(const index_item* rec, int leftedge, int topedge) {
    textattr(attr_field);
    gotoxy(leftedge + 13, topedge + 3);
    cputs(rec->description);
    gotoxy(leftedge + 13, topedge + 6);
    cputs(rec->references);
}

void find(ProgramState& state) {
    char string[36] = {};
    const int leftedge = 13;
    const int topedge = 5;
    int flow = 1;
    int flag = 0;
    int answer = 0;
    index_item* rec = state.list.first;

    if (!state.list.first) {
        showMessage(22);
        return;
    }
    answer = getSearchStr(string, leftedge, topedge, state.t_mode);
    if (!answer) return;

    while (answer) {
        putMessage(6);
        putPrompt(18);
        presentNow();
        rec = findSubStr(string, rec, flow);
        if (rec) {
            if (!flag) {
                clrMiddle();
                drawBox("FIND", leftedge, topedge, 56, 10, box_colours::window);
                flag = 1;
            }
            drawEnterMask(leftedge, topedge);
            fillEnterMask(rec, leftedge, topedge);
            putMessage(28);
            putPrompt(29);
            answer = getXKey();
            switch (answer) {
            case 1: answer = 0; break;
            case 2:
                edit(state, rec, leftedge, topedge);
                if (!rec) {
                    // The last entry is gone: the index is empty and nameless again.
                    clrTitle(1, 3, 80, 1, attr_frame);
                    putTitle("EMPTY", 1, 3, 80, attr_frame);
                    initRec(&state.recent);
                    state.filename[0] = '\0';
                    answer = 0;
                }
                break;
            case 3:
                if (rec->next) {
                    rec = rec->next;
                    flow = 1;
                } else {
                    beep(250);
                }
                break;
            case 4:
                if (rec->prior) {
                    rec = rec->prior;
                    flow = -1;
                } else {
                    beep(250);
                }
                break;
            }
        } else if (flag) {
            // Nothing further this way: turn round and start again from the other end.
            if (flow == 1) {
                rec = state.list.last;
                flow = -1;
            } else {
                rec = state.list.first;
                flow = 1;
            }
            showMessage(32);
            if (answer == 1 || answer == 2) answer = 0;
        } else {
            showMessage(27);
            answer = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Edit and delete mode, entered from a match in find mode.
// ---------------------------------------------------------------------------

FormResult editRec(index_item* rec, int leftedge, int topedge, int& t_mode) {
    putMessage(30);
    putPrompt(15);
    return editFields(rec, leftedge, topedge, 3, calcEditField, t_mode);
}

namespace {

void titleBox(const char* title, int leftedge, int topedge) {
    clrTitle(leftedge, topedge, 56, 1, attr_border);
    putTitle(title, leftedge, topedge, 56, attr_label);
}

// Replaces the current entry by the edited copy, which goes to its sorted place or
// merges. The new record is taken before the old entry is removed, so that a lack of
// memory leaves the entry as it was.
void storeEdit(ProgramState& state, index_item*& rec, const index_item* temp) {
    if (!temp->description[0]) {
        showMessage(4);
        return;
    }
    index_item* fresh = newRecord();
    if (!fresh) {
        showMessage(16);
        return;
    }
    putMessage(42);
    presentNow();
    unLink(state.list, rec);
    *fresh = *temp;
    if (!link(state.list, fresh)) {
        --state.total;
        putTotal(&state.total);
    }
    rec = fresh;
    state.warnflag = 1;
    beep(250);
    putMessage(30);
}

// Deletes the current entry after a confirmation; true when the list has become empty.
bool deleteEntry(ProgramState& state, index_item*& rec) {
    if (!areUSure()) return false;
    putMessage(41);
    presentNow();
    rec = unLink(state.list, rec);
    --state.total;
    putTotal(&state.total);
    const bool empty = !rec;
    state.warnflag = empty ? 0 : 1;
    beep(250);
    putMessage(30);
    return empty;
}

} // namespace

void edit(ProgramState& state, index_item*& rec, int leftedge, int topedge) {
    index_item record{};
    index_item* temp = &record;
    FormResult answer;

    putMessage(30);
    titleBox("EDIT/DELETE", leftedge, topedge);
    do {
        *temp = *rec;
        answer = editRec(temp, leftedge, topedge, state.t_mode);
        switch (answer) {
        case FormResult::store: storeEdit(state, rec, temp); break;
        case FormResult::remove:
            if (deleteEntry(state, rec)) answer = FormResult::leave;
            break;
        case FormResult::previous:
            if (rec->prior)
                rec = rec->prior;
            else
                beep(250);
            break;
        case FormResult::next:
            if (rec->next)
                rec = rec->next;
            else
                beep(250);
            break;
        case FormResult::first: rec = state.list.first; break;
        case FormResult::last: rec = state.list.last; break;
        case FormResult::leave:
        case FormResult::help: break;
        }
        drawEnterMask(leftedge, topedge);
        if (rec) fillEnterMask(rec, leftedge, topedge);
    } while (answer != FormResult::leave);
    titleBox("FIND", leftedge, topedge);
}

} // namespace kestralo
