#include "store.h"

#include "item_text.h"
#include "page_references.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace kestralo {

void clearEntry(Entry* rec) {
    rec->next = nullptr;
    rec->description.clear();
    rec->references.clear();
}

namespace {

// The order of the lists of this process. Made at first use, so that a program that never
// compares items never opens ICU.
std::optional<ItemOrder>& orderHolder() {
    static std::optional<ItemOrder> order;
    if (!order) {
        order = ItemOrder::make(OrderSettings{});
        if (!order) {
            std::fputs("kestralo: the Unicode collation (ICU) cannot be opened\n", stderr);
            std::abort();
        }
    }
    return order;
}

} // namespace

const ItemOrder& entryOrder() {
    return *orderHolder();
}

bool setEntryOrder(const OrderSettings& settings) {
    std::optional<ItemOrder> made = ItemOrder::make(settings);
    if (!made) return false;
    orderHolder() = std::move(made);
    return true;
}

int compareItems(std::string_view a, std::string_view b) {
    return entryOrder().compare(a, b);
}

void copyTexts(Entry& to, const Entry& from) {
    to.description = from.description;
    to.references = from.references;
}

Entry* firstFrom(const EntryList& list, std::string_view text) {
    const ItemOrder& order = entryOrder();
    const std::string wanted = order.primaryKey(text);
    const auto against = [&](const Entry* e) {
        const std::string key = order.primaryKey(headingOf(e->description));
        return key < wanted ? -1 : key == wanted ? 0 : 1;
    };
    if (list.index.usable()) return list.index.at(list.index.firstNotBefore(against));
    for (Entry* rec = list.first; rec; rec = rec->next)
        if (against(rec) >= 0) return rec;
    return nullptr;
}

namespace {

// Links `rec` into the chain behind `previous` (null: at the head) and keeps the count; the
// index is the caller's.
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
}

// How an entry sorts against `rec`, for the searches of the index.
auto orderAgainst(const Entry* rec) {
    return [rec](const Entry* e) { return compareItems(e->description, rec->description); };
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

bool joinedFits(std::size_t current_chars, std::size_t incoming_chars) {
    const std::size_t combined = current_chars + incoming_chars;
    return combined == 0 || combined + 2 <= pages_max_chars;
}

bool mergeInto(Entry* current, const Entry* rec) {
    const std::size_t have = charCount(current->references);
    const std::size_t incoming = charCount(rec->references);
    if (!joinedFits(have, incoming)) return false;
    // The page references stay ahead of the cross-references: "5, see also charts" and
    // "14" give "5, 14, see also charts".
    if (!readPagesText(current->references).cross_references.empty()) {
        current->references = joinPagesTexts(current->references, rec->references);
        return true;
    }
    if (have + incoming != 0) current->references += ", ";
    current->references += rec->references;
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
        const int order = compareItems(current->description, rec->description);
        if (order == 0 && mergeInto(current, rec)) {
            freeRecord(rec);
            rec = current;
            return 0;
        }
        if (order > 0) break;
        previous = current;
        current = current->next;
    }
    linkBehind(list, previous, rec);
    return 1;
}

} // namespace

int link(EntryList& list, Entry*& rec) {
    OrderIndex& index = list.index;
    if (!index.usable()) return linkByWalk(list, rec, list.last);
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

Entry* mergeTarget(const EntryList& list, const Entry* rec) {
    const auto order = orderAgainst(rec);
    Entry* current = nullptr;
    if (list.index.usable()) {
        current = list.index.at(list.index.firstNotBefore(order));
    } else {
        Entry* before = list.last;
        while (before && order(before) >= 0) before = before->prior;
        current = before ? before->next : list.first;
    }
    const std::size_t incoming = charCount(rec->references);
    for (; current && order(current) == 0; current = current->next)
        if (joinedFits(charCount(current->references), incoming)) return current;
    return nullptr;
}

int linkFrom(EntryList& list, Entry*& rec, Entry* hint) {
    return list.index.usable() ? link(list, rec) : linkByWalk(list, rec, hint);
}

Entry* unlinkEntry(EntryList& list, Entry* toss) {
    Entry* following = detachEntry(list, toss);
    freeRecord(toss);
    return following;
}

Entry* detachEntry(EntryList& list, Entry* toss) {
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
    return following ? following : previous;
}

} // namespace kestralo
