/*
 * Maintains a sorted, doubly linked list whose ends the caller holds and passes by reference, so
 * insertion and removal can move them. An insertion walks in compareItems order and either splices
 * the record in or folds its references into an entry with equal text. Removal unhooks a record
 * before freeing it.
 */
#include "store.h"

#include <cstring>
#include <new>

namespace kestralo {

namespace {
int allocations_left = -1;
int allocations_made = 0;
int allocations_until_fault = 0; // counts down to the one allocation that fails
} // namespace

index_item* newRecord() {
    // With a count of 3, two calls pass and the third returns null; the count then rests at 0, so
    // later calls pass this test.
    if (allocations_until_fault > 0 && --allocations_until_fault == 0) return nullptr;
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    auto* rec = new (std::nothrow) index_item{};
    if (rec) ++allocations_made;
    return rec;
}

void freeRecord(index_item* rec) {
    delete rec;
}

void failAllocationAfter(int n) {
    allocations_left = n;
}

void failAllocationAt(int nth) {
    allocations_until_fault = nth;
}

int allocationsMade() {
    return allocations_made;
}

void initRec(index_item* rec) {
    rec->next = nullptr;
    rec->description[0] = '\0';
    rec->references[0] = '\0';
}

void freeMem(index_item* rec) {
    while (rec) {
        index_item* next = rec->next;
        freeRecord(rec);
        rec = next;
    }
}

// The loop tests only the end of a: the terminator weighs 0, so a shorter b stops it by a
// differing weight, and a prefix sorts first.
int compareItems(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    while (*p && orderKey(*p) == orderKey(*q)) ++p, ++q;
    return static_cast<int>(orderKey(*p)) - static_cast<int>(orderKey(*q));
}

namespace {

// Appends the new references behind the separator when the two fit one field.
bool mergeInto(index_item* current, const index_item* rec) {
    size_t combined = std::strlen(current->references) + std::strlen(rec->references);
    // Lengths 15 and 12 give 27, which the separator makes 29 characters plus the terminator; a
    // sum of 28 is refused.
    if (combined >= 28) return false;
    if (combined != 0) {
        std::strcat(current->references, ", ");
        std::strcat(current->references, rec->references);
    }
    return true;
}

} // namespace

int linkFrom(index_item*& first, index_item*& last, index_item*& rec, index_item* hint) {
    if (!last) {
        rec->next = rec->prior = nullptr;
        first = last = rec;
        return 1;
    }
    // The walk may start behind the hint only when the hint sorts before the new text.
    while (hint && compareItems(hint->description, rec->description) >= 0) hint = hint->prior;
    index_item* previous = hint;
    index_item* current = hint ? hint->next : first;
    while (current) {
        int order = compareItems(current->description, rec->description);
        // When the references do not fit, the walk goes on, so the new record lands behind its
        // equals unless a later one takes it.
        if (order == 0 && mergeInto(current, rec)) {
            freeRecord(rec);
            // The caller's pointer moves to the surviving entry, since the record it named is
            // gone.
            rec = current;
            return 0;
        }
        if (order > 0) {
            rec->next = current;
            rec->prior = current->prior;
            if (current->prior)
                current->prior->next = rec;
            else
                first = rec;
            current->prior = rec;
            return 1;
        }
        previous = current;
        current = current->next;
    }
    // The list is not empty here, so the hint or the walk has set previous.
    previous->next = rec;
    rec->next = nullptr;
    rec->prior = previous;
    last = rec;
    return 1;
}

int link(index_item*& first, index_item*& last, index_item*& rec) {
    return linkFrom(first, last, rec, nullptr);
}

void appendRecord(index_item*& first, index_item*& last, index_item* rec) {
    rec->next = nullptr;
    rec->prior = last;
    if (last)
        last->next = rec;
    else
        first = rec;
    last = rec;
}

// Returns the entry after the removed one, or the new tail when the tail went; null means no toss
// or an emptied list.
index_item* unLink(index_item*& first, index_item*& last, index_item* toss) {
    if (!toss) return nullptr;
    index_item* result;
    if (toss == first) {
        first = toss->next;
        if (first) {
            first->prior = nullptr;
            result = first;
        } else {
            last = nullptr;
            result = nullptr;
        }
    } else {
        toss->prior->next = toss->next;
        if (toss != last) {
            toss->next->prior = toss->prior;
            result = toss->next;
        } else {
            last = toss->prior;
            result = last;
        }
    }
    freeRecord(toss);
    return result;
}

} // namespace kestralo
