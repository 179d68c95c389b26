#include "store.h"

#include "item_text.h"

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
    for (Entry* rec = list.first; rec; rec = rec->next)
        if (order.primaryKey(headingOf(rec->description)) >= wanted) return rec;
    return nullptr;
}

void insertBehind(EntryList& list, Entry* previous, Entry* rec) {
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

void appendRecord(EntryList& list, Entry* rec) {
    insertBehind(list, list.last, rec);
}

bool joinedFits(std::size_t current_chars, std::size_t incoming_chars) {
    const std::size_t combined = current_chars + incoming_chars;
    return combined == 0 || combined + 2 <= pages_max_chars;
}

bool mergeInto(Entry* current, const Entry* rec) {
    const std::size_t have = charCount(current->references);
    const std::size_t incoming = charCount(rec->references);
    if (!joinedFits(have, incoming)) return false;
    if (have + incoming != 0) current->references += ", ";
    current->references += rec->references;
    return true;
}

int linkFrom(EntryList& list, Entry*& rec, Entry* hint) {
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
    insertBehind(list, previous, rec);
    return 1;
}

int link(EntryList& list, Entry*& rec) {
    return linkFrom(list, rec, list.last);
}

Entry* unlinkEntry(EntryList& list, Entry* toss) {
    if (!toss) return nullptr;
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
    freeRecord(toss);
    return following ? following : previous;
}

} // namespace kestralo
