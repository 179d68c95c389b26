#include "merge.h"

#include "prefetch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestralo {

namespace {

bool sortsBefore(const Entry* a, const Entry* b) {
    return compareItems(a->description, b->description) < 0;
}

// The entries of one text, in list order, with the length of their references. A new
// record merges into the first of them with room for its references; since lengths only
// grow and new twins go behind the others, the first twin with room for n bytes only
// ever moves on, and each room keeps its own place in the run.
struct TwinRun {
    std::vector<Entry*> twins;
    std::vector<unsigned char> lengths;
    // Per room: no twin before from[room] has it. A room's place counts only when it was
    // set for this run, which saves clearing every room for each text.
    std::array<size_t, joined_room> from{};
    std::array<unsigned, joined_room> set_in{};
    unsigned run = 1;

    void clear() {
        twins.clear();
        lengths.clear();
        ++run;
    }

    void add(Entry* twin) {
        twins.push_back(twin);
        lengths.push_back(static_cast<unsigned char>(std::strlen(twin->references)));
    }

    // Merges `rec` into the first twin with room for it and returns that twin; null when
    // none has room.
    Entry* mergeRecord(const Entry* rec) {
        size_t incoming = std::strlen(rec->references);
        if (incoming >= joined_room) return nullptr;
        size_t room = joined_room - 1 - incoming; // the longest references that still fit
        if (set_in[room] != run) {
            set_in[room] = run;
            from[room] = 0;
        }
        size_t& at = from[room];
        while (at < twins.size() && lengths[at] > room) ++at;
        if (at == twins.size()) return nullptr;
        mergeInto(twins[at], rec);
        lengths[at] = static_cast<unsigned char>(std::strlen(twins[at]->references));
        return twins[at];
    }
};

// A record with the first sixteen primary weights of its heading packed, most significant
// first. Texts whose keys differ sort as their keys do; equal keys leave it to the
// whole comparison. The keys sit side by side, so most comparisons never reach a record.
struct Keyed {
    uint64_t high, low;
    Entry* rec;
};

Keyed keyed(Entry* rec) {
    unsigned char weights[2 * sizeof rec->description];
    std::string_view text(rec->description, strnlen(rec->description, sizeof rec->description));
    size_t count = headingWeights(text, weights);
    Keyed k{0, 0, rec};
    for (size_t i = 0; i < 16; ++i) {
        uint64_t& half = i < 8 ? k.high : k.low;
        half = half << 8 | (i < count ? weights[i] : 0);
    }
    return k;
}

std::vector<Keyed> keysOf(std::span<Entry* const> records) {
    std::vector<Keyed> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) keys[i] = keyed(records[i]);
    return keys;
}

constexpr size_t short_run = 16;

// The entry order of the records of two keys.
int compareRecords(const Keyed& a, const Keyed& b) {
    return compareItems(a.rec->description, b.rec->description);
}

bool sameKey(const Keyed& a, const Keyed& b) {
    return a.high == b.high && a.low == b.low;
}

// Sorts stably by the keys alone, then each run of equal keys by the whole comparison: the
// same order as sorting by compareKeyed, with the records of a run read while they are at
// hand rather than again at every step of the sort. `same`, when given, receives for each
// place whether its text equals the one before.
void sortKeyed(std::vector<Keyed>& keys, std::vector<unsigned char>* same = nullptr) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    for (size_t run = 0; run < keys.size();) {
        size_t end = run + 1;
        while (end < keys.size() && sameKey(keys[end], keys[run])) ++end;
        if (end - run > short_run) {
            std::stable_sort(
                keys.begin() + run, keys.begin() + end,
                [](const Keyed& a, const Keyed& b) { return compareRecords(a, b) < 0; });
        } else {
            // Most runs are a heading and its sub-entries: an insertion sort, which keeps
            // equal texts in their order.
            for (size_t i = run + 1; i < end; ++i) {
                const Keyed moving = keys[i];
                size_t j = i;
                for (; j > run && compareRecords(keys[j - 1], moving) > 0; --j)
                    keys[j] = keys[j - 1];
                keys[j] = moving;
            }
        }
        if (same)
            for (size_t i = run + 1; i < end; ++i)
                (*same)[i] = compareRecords(keys[i - 1], keys[i]) == 0;
        run = end;
    }
}

// Sorted records mostly land close behind the last one placed: so many entries are
// stepped over from there before the index is searched.
constexpr int nearby_steps = 16;

// Linking at least an eighth as many records as the list holds remakes its index whole:
// copying a pointer for each entry then costs less than moving part of a block for each
// record. (Records of one text, put one behind the other, move little either way.)
constexpr std::size_t remake_share = 8;

// Links `count` records in the entry order, `at(i)` the ith, as link would one by one;
// `same[i]` tells whether record i has the text of the record before it. The entry that
// takes `last` goes to `holder`.
template <typename At>
int linkRuns(EntryList& list, size_t count, At at, const std::vector<unsigned char>& same,
             const Entry* last, Entry*& holder) {
    int added = 0;
    TwinRun run;
    // Many records make a new index as the walk goes: the entries passed over are copied
    // in runs and the new ones appended between them, while the old index, searched,
    // stays as it was and the list links without one. Few are put into the index itself.
    const bool remake = list.index.usable() && count * remake_share >= list.index.size();
    OrderIndex old, made(list.index.blockCapacity());
    if (remake) {
        old = std::move(list.index);
        list.index.giveUp();
    }
    const OrderIndex& index = remake ? old : list.index;
    IndexPlace copied = index.begin(); // what `made` holds of `old`
    Entry* previous = nullptr;         // the last entry placed, which sorts before what follows
    IndexPlace place = index.begin();  // the place of the entry behind `previous`
    for (size_t i = 0; i < count;) {
        const Entry* text = at(i);
        const auto order = [text](const Entry* e) {
            return compareItems(e->description, text->description);
        };
        Entry* current;
        if (index.usable()) {
            int steps = 0;
            while ((current = index.at(place)) && order(current) < 0) {
                if (++steps == nearby_steps) {
                    place = index.firstNotBefore(order);
                    current = index.at(place);
                    break;
                }
                place = index.next(place);
            }
            previous = current ? current->prior : list.last;
        } else {
            // Start behind the later of the last entry placed and the entries of lower
            // leading weights: both sort before this text.
            Entry* start = firstFrom(list, leadOf(text));
            Entry* below = start ? start->prior : list.last;
            if (below && below != previous &&
                (!previous || compareItems(below->description, previous->description) > 0))
                previous = below;
            current = previous ? previous->next : list.first;
            while (current && order(current) < 0) {
                previous = current;
                current = current->next;
            }
        }
        run.clear();
        while (current && order(current) == 0) {
            run.add(current);
            previous = current;
            current = current->next;
            if (index.usable()) place = index.next(place);
        }
        // Every record of this text: into a twin with room, or behind the last twin.
        size_t end = i + 1;
        while (end < count && same[end]) ++end;
        for (; i < end; ++i) {
            Entry* rec = at(i);
            // Sorted records may lie anywhere in memory: ask for the next ones early.
            if (i + prefetch_ahead < count) prefetch<PrefetchFor::writing>(at(i + prefetch_ahead));
            if (Entry* twin = run.mergeRecord(rec)) {
                if (rec == last) holder = twin;
                freeRecord(rec);
                continue;
            }
            if (rec == last) holder = rec;
            if (remake && index.usable()) {
                // A list out of the entry order can send the walk back: no index then.
                if (place.block < copied.block ||
                    (place.block == copied.block && place.slot < copied.slot))
                    made.giveUp();
                made.appendRange(old, copied, place);
                made.append(rec);
                copied = place;
            }
            place = insertBehindAt(list, previous, rec, place);
            run.add(rec);
            previous = rec;
            ++added;
        }
    }
    if (remake) {
        made.appendRange(old, copied, old.end());
        list.index = std::move(made);
    }
    return added;
}

} // namespace

void sortRecords(std::span<Entry*> records) {
    std::vector<Keyed> keys = keysOf(records);
    sortKeyed(keys);
    for (size_t i = 0; i < records.size(); ++i) records[i] = keys[i].rec;
}

int linkAll(EntryList& list, std::span<Entry*> records, Entry** holder) {
    if (records.empty()) return 0;
    Entry* last_holder = nullptr;
    Entry*& took_last = holder ? *holder : last_holder;
    // Records mostly come in the entry order already: then one comparison of each with
    // the one before finds that out and the runs of one text at once, and nothing is keyed.
    std::vector<unsigned char> same(records.size());
    bool sorted = true;
    for (size_t i = 1; i < records.size() && sorted; ++i) {
        const int order = compareItems(records[i - 1]->description, records[i]->description);
        sorted = order <= 0;
        same[i] = order == 0;
    }
    if (sorted)
        return linkRuns(
            list, records.size(), [&](size_t i) { return records[i]; }, same, records.back(),
            took_last);
    std::fill(same.begin(), same.end(), 0);
    std::vector<Keyed> keys = keysOf(records);
    sortKeyed(keys, &same);
    return linkRuns(
        list, keys.size(), [&](size_t i) { return keys[i].rec; }, same, records.back(), took_last);
}

void sortList(EntryList& list) {
    bool sorted = true;
    for (const Entry* e = list.first; e && e->next && sorted; e = e->next)
        sorted = !sortsBefore(e->next, e);
    if (sorted) return;
    std::vector<Entry*> entries;
    entries.reserve(list.size);
    for (Entry* e = list.first; e; e = e->next) entries.push_back(e);
    sortRecords(entries);
    list = EntryList{};
    for (Entry* e : entries) appendRecord(list, e);
}

} // namespace kestralo
