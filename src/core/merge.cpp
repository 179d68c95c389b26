#include "merge.h"

#include "item_text.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kestralo {

namespace {

// A record with the number of its leading letters: where two numbers (neither 0) differ,
// they order the records without reading them; else the whole comparison tells.
struct Keyed {
    std::uint64_t letters;
    Entry* rec;
};

bool keyedBefore(const Keyed& a, const Keyed& b) {
    if (a.letters != b.letters && a.letters != 0 && b.letters != 0) return a.letters < b.letters;
    return compareItems(a.rec->description, b.rec->description) < 0;
}

bool sameText(const Keyed& a, const Keyed& b) {
    if (a.letters != b.letters && a.letters != 0 && b.letters != 0) return false;
    return compareItems(a.rec->description, b.rec->description) == 0;
}

std::vector<Keyed> sortedKeys(std::span<Entry* const> records) {
    const ItemOrder& order = entryOrder();
    std::vector<Keyed> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = Keyed{order.leadingLetters(records[i]->description), records[i]};
    if (!std::is_sorted(keys.begin(), keys.end(), keyedBefore))
        std::stable_sort(keys.begin(), keys.end(), keyedBefore);
    return keys;
}

// The entries of one text, in list order, each with the characters of its references: a
// new record merges into the first of them with room for its references.
struct TwinRun {
    std::vector<Entry*> twins;
    std::vector<size_t> lengths;

    void clear() {
        twins.clear();
        lengths.clear();
    }
    void add(Entry* twin) {
        twins.push_back(twin);
        lengths.push_back(charCount(twin->references));
    }
    // Merges `rec` into the first twin with room for it and returns that twin; null when
    // none has room.
    Entry* mergeRecord(const Entry* rec, std::vector<ListChange>* changes) {
        const size_t incoming = charCount(rec->references);
        for (size_t at = 0; at < twins.size(); ++at) {
            if (!joinedFits(lengths[at], incoming)) continue;
            if (changes) {
                ListChange& change =
                    changes->emplace_back(ListChange{ListChange::Kind::pages, twins[at]});
                change.before.references = twins[at]->references;
                mergeInto(twins[at], rec);
                change.after.references = twins[at]->references;
            } else {
                mergeInto(twins[at], rec);
            }
            lengths[at] = charCount(twins[at]->references);
            return twins[at];
        }
        return nullptr;
    }
};

} // namespace

void sortRecords(std::span<Entry*> records) {
    const std::vector<Keyed> keys = sortedKeys(records);
    for (size_t i = 0; i < records.size(); ++i) records[i] = keys[i].rec;
}

// Sorted records mostly land close behind the last one placed: so many entries are
// stepped over from there before the index is searched.
constexpr int nearby_steps = 16;

// Linking at least an eighth as many records as the list holds remakes its index whole:
// copying a pointer for each entry then costs less than moving part of a block for each
// record. (Records of one text, put one behind the other, move little either way.)
constexpr std::size_t remake_share = 8;

int linkAll(EntryList& list, std::span<Entry*> records, Entry** holder,
            std::vector<ListChange>* changes) {
    if (records.empty()) return 0;
    const Entry* const last = records.back();
    Entry* last_holder = nullptr;
    Entry*& took_last = holder ? *holder : last_holder;
    const std::vector<Keyed> keys = sortedKeys(records);
    // Many records make a new index as the walk goes: the entries passed over are copied
    // in runs and the new ones appended between them, while the old index, searched,
    // stays as it was and the list links without one. Few are put into the index itself.
    const bool remake = list.index.usable() && keys.size() * remake_share >= list.index.size();
    OrderIndex old, made(list.index.blockCapacity());
    if (remake) {
        old = std::move(list.index);
        list.index.giveUp();
    }
    const OrderIndex& index = remake ? old : list.index;
    IndexPlace copied = index.begin(); // what `made` holds of `old`
    IndexPlace place = index.begin();  // the place of the entry behind `previous`
    int added = 0;
    TwinRun run;
    Entry* previous = nullptr; // the last entry placed, which sorts before what follows
    Entry* current = list.first;
    for (size_t i = 0; i < keys.size();) {
        const Entry* text = keys[i].rec;
        const auto order = [text](const Entry* e) {
            return compareItems(e->description, text->description);
        };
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
        while (end < keys.size() && sameText(keys[end], keys[i])) ++end;
        for (; i < end; ++i) {
            Entry* rec = keys[i].rec;
            if (Entry* twin = run.mergeRecord(rec, changes)) {
                if (rec == last) took_last = twin;
                freeRecord(rec);
                continue;
            }
            if (rec == last) took_last = rec;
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
            if (changes) changes->push_back({ListChange::Kind::insert, rec, previous});
            run.add(rec);
            previous = rec;
            ++added;
        }
        current = previous ? previous->next : list.first;
    }
    if (remake) {
        made.appendRange(old, copied, old.end());
        list.index = std::move(made);
    }
    return added;
}

void sortList(EntryList& list) {
    std::vector<Entry*> entries;
    entries.reserve(static_cast<size_t>(list.size));
    for (Entry* e = list.first; e; e = e->next) entries.push_back(e);
    sortRecords(entries);
    list = EntryList{};
    for (Entry* e : entries) appendRecord(list, e);
}

} // namespace kestralo
