#include "store.h"

#include "bytes16.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestralo {

void clearEntry(Entry* rec) {
    rec->next = nullptr;
    rec->description[0] = '\0';
    rec->references[0] = '\0';
}

namespace {

// What sets apart the forms of a letter that share its primary weight, least first.
enum Accent : unsigned char {
    plain,
    acute,
    grave,
    circumflex,
    diaeresis,
    ring,
    tilde,
    cedilla,
    ligature
};

struct AccentedLetter {
    unsigned char byte;
    char base;
    Accent accent;
};

constexpr AccentedLetter accented_letters[] = {
    {0x80, 'C', cedilla},    {0x81, 'U', diaeresis}, {0x82, 'E', acute},
    {0x83, 'A', circumflex}, {0x84, 'A', diaeresis}, {0x85, 'A', grave},
    {0x86, 'A', ring},       {0x87, 'C', cedilla},   {0x88, 'E', circumflex},
    {0x89, 'E', diaeresis},  {0x8A, 'E', grave},     {0x8B, 'I', diaeresis},
    {0x8C, 'I', circumflex}, {0x8D, 'I', grave},     {0x8E, 'A', diaeresis},
    {0x8F, 'A', ring},       {0x90, 'E', acute},     {0x93, 'O', circumflex},
    {0x94, 'O', diaeresis},  {0x95, 'O', grave},     {0x96, 'U', circumflex},
    {0x97, 'U', grave},      {0x98, 'Y', diaeresis}, {0x99, 'O', diaeresis},
    {0x9A, 'U', diaeresis},  {0xA0, 'A', acute},     {0xA1, 'I', acute},
    {0xA2, 'O', acute},      {0xA3, 'U', acute},     {0xA4, 'N', tilde},
    {0xA5, 'N', tilde},
};

// Letters that sort as two: æ and Æ as AE, ß as SS.
struct Ligature {
    unsigned char byte;
    char first, second;
};

constexpr Ligature ligatures[] = {{0x91, 'A', 'E'}, {0x92, 'A', 'E'}, {0xE1, 'S', 'S'}};

constexpr unsigned char caret_weight = 1;

struct OrderTables {
    std::array<unsigned char, 256> primary;
    std::array<unsigned char, 256> second; // the weight of a ligature's second letter, or 0
    std::array<unsigned char, 256> accent;
    // One byte for every byte of the same weight and accent, such as a letter's two cases;
    // a ligature stands for itself. Two such bytes never decide an order.
    std::array<unsigned char, 256> alike;
};

constexpr OrderTables order_tables = [] {
    OrderTables t{};
    unsigned char letter[256] = {}; // the byte whose weight a byte takes; 0: its own
    for (int c = 'a'; c <= 'z'; ++c) letter[c] = static_cast<unsigned char>(c - 32);
    for (const AccentedLetter& l : accented_letters) {
        letter[l.byte] = static_cast<unsigned char>(l.base);
        t.accent[l.byte] = l.accent;
    }
    for (const Ligature& l : ligatures) {
        letter[l.byte] = static_cast<unsigned char>(l.first);
        t.accent[l.byte] = ligature;
    }
    t.primary['^'] = caret_weight;
    int weight = 2;
    for (int c = 1; c < 256; ++c)
        if (c != '^' && !letter[c]) t.primary[c] = static_cast<unsigned char>(weight++);
    for (int c = 1; c < 256; ++c)
        if (letter[c]) t.primary[c] = t.primary[letter[c]];
    for (const Ligature& l : ligatures)
        t.second[l.byte] = t.primary[static_cast<unsigned char>(l.second)];
    for (int c = 0; c < 256; ++c) {
        t.alike[c] = static_cast<unsigned char>(c);
        for (int d = 0; d < c && !t.second[c]; ++d)
            if (!t.second[d] && t.primary[d] == t.primary[c] && t.accent[d] == t.accent[c]) {
                t.alike[c] = static_cast<unsigned char>(d);
                break;
            }
    }
    return t;
}();

// The weights of a text one letter at a time, a ligature giving two.
struct WeightWalk {
    const unsigned char* at;
    bool in_ligature = false;

    // The next letter's primary weight (0 at the end) and accent.
    void next(unsigned char& primary, unsigned char& accent) {
        const unsigned char c = *at;
        accent = order_tables.accent[c];
        if (in_ligature) {
            primary = order_tables.second[c];
            in_ligature = false;
            ++at;
            return;
        }
        primary = order_tables.primary[c];
        if (!c) return;
        if (order_tables.second[c])
            in_ligature = true;
        else
            ++at;
    }
};

// The end of a text, or the caret that ends a heading.
bool closesPart(unsigned char weight) {
    return weight == 0 || weight == caret_weight;
}

// The accents of two headings (or sub-headings) whose letters weigh alike, up to the caret
// or the end that closes them.
int compareAccents(const unsigned char* a, const unsigned char* b) {
    WeightWalk x{a}, y{b};
    for (;;) {
        unsigned char primary_a, accent_a, primary_b, accent_b;
        x.next(primary_a, accent_a);
        y.next(primary_b, accent_b);
        if (accent_a != accent_b) return accent_a - accent_b;
        if (closesPart(primary_a)) return 0;
    }
}

// The order one weight at a time: each part between carets by its letters, then by its
// accents, before the next part counts, so that a heading's sub-entries stay under it.
int compareByWeights(const unsigned char* a, const unsigned char* b) {
    WeightWalk x{a}, y{b};
    const unsigned char *part_a = a, *part_b = b;
    for (;;) {
        unsigned char primary_a, accent_a, primary_b, accent_b;
        x.next(primary_a, accent_a);
        y.next(primary_b, accent_b);
        if (closesPart(primary_a) && closesPart(primary_b)) {
            int order = compareAccents(part_a, part_b);
            if (order != 0 || primary_a != primary_b || primary_a == 0)
                return order != 0 ? order : primary_a - primary_b;
            part_a = x.at, part_b = y.at;
        } else if (primary_a != primary_b) {
            return primary_a - primary_b;
        }
    }
}

// The order byte by byte while the bytes weigh alike one to one, noting accents that differ
// within a part; a ligature hands over to the walk by weights. Kept out of line, so that
// the quick paths of compareItems stay small enough to inline into the list walks.
[[gnu::noinline]] int compareByBytes(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    const unsigned char *part_p = p, *part_q = q;
    bool accents_differ = false; // in the part since the last caret
    const auto& primary = order_tables.primary;
    const auto& second = order_tables.second;
    for (;; ++p, ++q) {
        const unsigned char x = *p, y = *q;
        if (x == y) {
            if (x != 0 && x != '^') continue;
            if (accents_differ) {
                int order = compareAccents(part_p, part_q);
                if (order != 0) return order;
            }
            if (x == 0) return 0;
            part_p = p + 1, part_q = q + 1;
            accents_differ = false;
            continue;
        }
        if (accents_differ && closesPart(primary[x]) && closesPart(primary[y])) {
            int order = compareAccents(part_p, part_q);
            return order != 0 ? order : primary[x] - primary[y];
        }
        if (second[x] || second[y])
            return compareByWeights(reinterpret_cast<const unsigned char*>(a),
                                    reinterpret_cast<const unsigned char*>(b));
        if (primary[x] != primary[y]) return primary[x] - primary[y];
        accents_differ = true;
    }
}

} // namespace

const std::array<unsigned char, 256> order_weight = order_tables.primary;

std::size_t primaryWeights(std::string_view text, unsigned char* out) {
    std::size_t count = 0;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        out[count++] = order_tables.primary[c];
        if (order_tables.second[c]) out[count++] = order_tables.second[c];
    }
    return count;
}

std::size_t headingWeights(std::string_view text, unsigned char* out) {
    return primaryWeights(text.substr(0, text.find('^')), out);
}

namespace {

// The order from `start` on, of texts ended by a zero byte whose bytes before `start` are
// equal or differ by case alone.
int compareFrom(const char* a, const char* b, std::size_t start) {
    const auto* p = reinterpret_cast<const unsigned char*>(a) + start;
    const auto* q = reinterpret_cast<const unsigned char*>(b) + start;
    // Most texts part on their first byte of a different weight, once bytes that differ
    // by case alone are passed over; the bytes before it hold no accent that differs.
    for (;; ++p, ++q) {
        while (*p == *q && *p) ++p, ++q;
        if (*p == *q) return 0;
        if (order_tables.alike[*p] != order_tables.alike[*q]) break;
    }
    const auto& primary = order_tables.primary;
    const auto& second = order_tables.second;
    if (primary[*p] != primary[*q] && !second[*p] && !second[*q]) return primary[*p] - primary[*q];
    return compareByBytes(a, b);
}

// compareFrom of two item fields. A field whose last byte is not zero, as the packed bytes
// of an index file may be, is cut before it first, as unpackTexts cuts it.
int compareFieldsFrom(const char* a, const char* b, std::size_t start) {
    constexpr std::size_t last = sizeof(Entry::description) - 1;
    if (a[last] == 0 && b[last] == 0) return compareFrom(a, b, start);
    char cut_a[last + 1], cut_b[last + 1];
    std::memcpy(cut_a, a, last);
    std::memcpy(cut_b, b, last);
    cut_a[last] = cut_b[last] = '\0';
    return compareFrom(cut_a, cut_b, start);
}

// The bytes with their ASCII small letters made capitals, as `alike` does; bytes from
// 0x80 on stay as they are.
Bytes16 capitals(Bytes16 bytes) {
    return bytes - (bytes.within('a', 'z') & Bytes16::every(0x20));
}

// The offset of the first byte where the capitals of x and y differ or where x ends,
// within the sixteen bytes at `at`; 16 when there is none.
std::size_t firstStop(const char* x, const char* y, std::size_t at) {
    const Bytes16 bytes_x = Bytes16::load(x + at), bytes_y = Bytes16::load(y + at);
    const Bytes16 stops = ~capitals(bytes_x).equal(capitals(bytes_y)) | bytes_x.equal(Bytes16{});
    // No branch on which byte it is: where texts part varies from pair to pair.
    return std::countr_zero(stops.mask() | 0x10000u);
}

// compareItems of the item fields at `a` and `b`, inlined into the walks of this file,
// where most comparisons run. As compareFrom, sixteen bytes at a time while both fields
// last: where the bytes made capitals are equal, their `alike` bytes are too; the first
// byte where they differ, or where the text of `a` ends, is where the byte loop would stop.
// Two ASCII bytes there tell the order by weight alone, with no accent or ligature before
// them.
[[gnu::always_inline]] inline int compareFields(const char* a, const char* b) {
    constexpr std::size_t blocks_end = sizeof(Entry::description) / 16 * 16;
    for (std::size_t at = 0; at < blocks_end; at += 16) {
        const std::size_t stop = firstStop(a, b, at);
        if (stop == 16) continue;
        const auto p = static_cast<unsigned char>(a[at + stop]);
        const auto q = static_cast<unsigned char>(b[at + stop]);
        if ((p | q) < 0x80) return order_tables.primary[p] - order_tables.primary[q];
        return compareFieldsFrom(a, b, at + stop);
    }
    return compareFieldsFrom(a, b, blocks_end);
}

} // namespace

int compareItems(ItemField a, ItemField b) {
    return compareFields(a.data(), b.data());
}

int compareItemsByWeights(const char* a, const char* b) {
    return compareByWeights(reinterpret_cast<const unsigned char*>(a),
                            reinterpret_cast<const unsigned char*>(b));
}

void copyTexts(Entry& to, const Entry& from) {
    std::memcpy(to.description, from.description, sizeof to.description);
    std::memcpy(to.references, from.references, sizeof to.references);
}

Entry* firstFrom(const EntryList& list, unsigned char weight) {
    for (int w = weight; w < 256; ++w)
        if (list.lead[w]) return list.lead[w];
    return nullptr;
}

namespace {

// Links `rec` into the chain behind `previous` (null: at the head) and keeps the count and
// the first entries of the leading weights; the index is the caller's.
void linkBehind(EntryList& list, Entry* previous, Entry* rec) {
    Entry* following = previous ? previous->next : list.first;
    rec->prior = previous;
    rec->next = following;
    if (previous)
        previous->next = rec;
    else
        list.first = rec;
    if (following)
        following->prior = rec;
    else
        list.last = rec;
    ++list.size;
    unsigned char weight = leadOf(rec);
    if (!previous || leadOf(previous) != weight) list.lead[weight] = rec;
}

// How an entry sorts against `rec`, for the searches of the index.
auto orderAgainst(const Entry* rec) {
    return [rec](const Entry* e) { return compareFields(e->description, rec->description); };
}

} // namespace

IndexPlace insertBehindAt(EntryList& list, Entry* previous, Entry* rec, IndexPlace following) {
    linkBehind(list, previous, rec);
    OrderIndex& index = list.index;
    if (!index.usable()) return following;
    const IndexPlace place = index.insert(following, rec);
    return index.usable() ? index.next(place) : index.end();
}

void insertBehind(EntryList& list, Entry* previous, Entry* rec) {
    OrderIndex& index = list.index;
    IndexPlace following = index.begin();
    if (previous == list.last) {
        following = index.end();
    } else if (previous && index.usable()) {
        const IndexPlace found = index.find(previous, orderAgainst(previous));
        if (found == index.end()) { // not the list's entry: the index cannot follow it
            linkBehind(list, previous, rec);
            index.build(list.first);
            return;
        }
        following = index.next(found);
    }
    insertBehindAt(list, previous, rec, following);
}

void appendRecord(EntryList& list, Entry* rec) {
    linkBehind(list, list.last, rec);
    list.index.append(rec);
}

void appendRun(EntryList& list, std::span<Entry> run, const unsigned char* packed, bool& in_order) {
    if (run.empty()) return;
    Entry* previous = list.last;
    unsigned char previous_lead = previous ? leadOf(previous) : 0;
    // The order is checked on the packed bytes, not on the records just written from them,
    // which the processor would have to hand on from its stores: the packed fields are item
    // fields as compareItems reads them.
    const char* previous_text = previous ? previous->description : nullptr;
    bool ordered = in_order; // kept apart from the records written in the loop
    for (Entry& rec : run) {
        const char* text = reinterpret_cast<const char*>(packed);
        unpackTexts(packed, rec);
        packed += record_bytes;
        if (ordered && previous) ordered = compareFields(previous_text, text) <= 0;
        previous_text = text;
        rec.prior = previous;
        rec.next = &rec + 1;
        const unsigned char weight = orderKey(static_cast<unsigned char>(text[0]));
        if (!previous || previous_lead != weight) list.lead[weight] = &rec;
        previous = &rec;
        previous_lead = weight;
    }
    in_order = ordered;
    list.index.appendAll(run);
    run.back().next = nullptr;
    (list.last ? list.last->next : list.first) = &run.front();
    list.last = &run.back();
    list.size += static_cast<int>(run.size());
}

bool mergeInto(Entry* current, const Entry* rec) {
    size_t combined = std::strlen(current->references) + std::strlen(rec->references);
    if (combined >= joined_room) return false;
    if (combined != 0) {
        std::strcat(current->references, ", ");
        std::strcat(current->references, rec->references);
    }
    return true;
}

namespace {

// The walk of a list without its index: from behind `hint` to the first entry that sorts
// after `rec`, merging into the first entry of the same text with room.
int linkByWalk(EntryList& list, Entry*& rec, Entry* hint) {
    // The walk may start behind the hint only when the hint sorts before the new text.
    while (hint && compareItems(hint->description, rec->description) >= 0) hint = hint->prior;
    Entry* previous = hint;
    Entry* current = hint ? hint->next : list.first;
    while (current) {
        int order = compareItems(current->description, rec->description);
        if (order == 0 && mergeInto(current, rec)) {
            freeRecord(rec);
            rec = current;
            return 0;
        }
        if (order > 0) break;
        previous = current;
        current = current->next;
    }
    insertBehind(list, previous, rec);
    return 1;
}

} // namespace

int link(EntryList& list, Entry*& rec) {
    OrderIndex& index = list.index;
    if (!index.usable()) {
        // Every entry before the first of the new text's leading weight sorts before it.
        Entry* start = firstFrom(list, leadOf(rec));
        return linkByWalk(list, rec, start ? start->prior : list.last);
    }
    // The entries of the same text follow the first that does not sort before it; the
    // first of them with room takes the references, else the new entry goes behind them.
    const auto order = orderAgainst(rec);
    IndexPlace place = index.firstNotBefore(order);
    for (Entry* current; (current = index.at(place)) && order(current) == 0;
         place = index.next(place)) {
        if (mergeInto(current, rec)) {
            freeRecord(rec);
            rec = current;
            return 0;
        }
    }
    Entry* following = index.at(place);
    insertBehindAt(list, following ? following->prior : list.last, rec, place);
    return 1;
}

int linkFrom(EntryList& list, Entry*& rec, Entry* hint) {
    return list.index.usable() ? link(list, rec) : linkByWalk(list, rec, hint);
}

Entry* unlinkEntry(EntryList& list, Entry* toss) {
    if (!toss) return nullptr;
    if (list.index.usable()) {
        const IndexPlace place = list.index.find(toss, orderAgainst(toss));
        if (place != list.index.end()) list.index.erase(place);
    }
    Entry* previous = toss->prior;
    Entry* following = toss->next;
    if (previous)
        previous->next = following;
    else
        list.first = following;
    if (following)
        following->prior = previous;
    else
        list.last = previous;
    --list.size;
    unsigned char weight = leadOf(toss);
    if (list.lead[weight] == toss)
        list.lead[weight] = following && leadOf(following) == weight ? following : nullptr;
    freeRecord(toss);
    return following ? following : previous;
}

} // namespace kestralo
