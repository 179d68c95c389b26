#include "merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestralo {

namespace {

bool sortsBefore(const index_item* a, const index_item* b) {
    return compareItems(a->description, b->description) < 0;
}

// The entries of one text, in list order, with the length of their references. A new
// record merges into the first of them with room for its references; since lengths only
// grow and new twins go behind the others, the first twin with room for n bytes only
// ever moves on, and each room keeps its own place in the run.
struct TwinRun {
    std::vector<index_item*> twins;
    std::vector<unsigned char> lengths;
    std::array<size_t, joined_room> from{}; // per room: no twin before this one has it

    void clear() {
        twins.clear();
        lengths.clear();
        from.fill(0);
    }

    void add(index_item* twin) {
        twins.push_back(twin);
        lengths.push_back(static_cast<unsigned char>(std::strlen(twin->references)));
    }

    // Merges `rec` into the first twin with room for it; false when none has room.
    bool mergeRecord(const index_item* rec) {
        size_t incoming = std::strlen(rec->references);
        if (incoming >= joined_room) return false;
        size_t room = joined_room - 1 - incoming; // the longest references that still fit
        size_t& at = from[room];
        while (at < twins.size() && lengths[at] > room) ++at;
        if (at == twins.size()) return false;
        mergeInto(twins[at], rec);
        lengths[at] = static_cast<unsigned char>(std::strlen(twins[at]->references));
        return true;
    }
};

// A record with the first sixteen primary weights of its heading packed, most significant
// first. Texts whose keys differ sort as their keys do; equal keys leave it to the
// whole comparison. The keys sit side by side, so most comparisons never reach a record.
struct Keyed {
    uint64_t high, low;
    index_item* rec;
};

Keyed keyed(index_item* rec) {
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

// Key order first, the whole comparison where the keys are equal.
int compareKeyed(const Keyed& a, const Keyed& b) {
    if (a.high != b.high) return a.high < b.high ? -1 : 1;
    if (a.low != b.low) return a.low < b.low ? -1 : 1;
    return compareItems(a.rec->description, b.rec->description);
}

std::vector<Keyed> keysOf(std::span<index_item* const> records) {
    std::vector<Keyed> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i) keys[i] = keyed(records[i]);
    return keys;
}

void sortKeyed(std::vector<Keyed>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyed& a, const Keyed& b) { return compareKeyed(a, b) < 0; });
}

// Links the records of `keys`, in the entry order, as link would one by one.
int linkKeyed(EntryList& list, std::span<const Keyed> keys) {
    int added = 0;
    TwinRun run;
    index_item* previous = nullptr; // the last entry placed, which sorts before what follows
    for (size_t i = 0; i < keys.size();) {
        const index_item* text = keys[i].rec;
        // Start behind the later of the last entry placed and the entries of lower
        // leading weights: both sort before this text.
        index_item* start = firstFrom(list, leadOf(text));
        index_item* below = start ? start->prior : list.last;
        if (below && below != previous &&
            (!previous || compareItems(below->description, previous->description) > 0))
            previous = below;
        index_item* current = previous ? previous->next : list.first;
        while (current && compareItems(current->description, text->description) < 0) {
            previous = current;
            current = current->next;
        }
        run.clear();
        while (current && compareItems(current->description, text->description) == 0) {
            run.add(current);
            previous = current;
            current = current->next;
        }
        // Every record of this text: into a twin with room, or behind the last twin.
        size_t end = i + 1;
        while (end < keys.size() && compareKeyed(keys[end], keys[i]) == 0) ++end;
        for (; i < end; ++i) {
            index_item* rec = keys[i].rec;
            if (run.mergeRecord(rec)) {
                freeRecord(rec);
                continue;
            }
            insertBehind(list, previous, rec);
            run.add(rec);
            previous = rec;
            ++added;
        }
    }
    return added;
}

} // namespace

void sortRecords(std::span<index_item*> records) {
    std::vector<Keyed> keys = keysOf(records);
    sortKeyed(keys);
    for (size_t i = 0; i < records.size(); ++i) records[i] = keys[i].rec;
}

int linkAll(EntryList& list, std::span<index_item*> records) {
    std::vector<Keyed> keys = keysOf(records);
    for (size_t i = 1; i < keys.size(); ++i) {
        if (compareKeyed(keys[i - 1], keys[i]) > 0) {
            sortKeyed(keys);
            break;
        }
    }
    return linkKeyed(list, keys);
}

void sortList(EntryList& list) {
    bool sorted = true;
    for (const index_item* e = list.first; e && e->next && sorted; e = e->next)
        sorted = !sortsBefore(e->next, e);
    if (sorted) return;
    std::vector<index_item*> entries;
    entries.reserve(list.size);
    for (index_item* e = list.first; e; e = e->next) entries.push_back(e);
    sortRecords(entries);
    list = EntryList{};
    for (index_item* e : entries) appendRecord(list, e);
}

} // namespace kestralo
