// Records come from slabs of a few thousand: one allocation per slab instead of one per
// entry, no allocator header per entry, and a list that holds every live record goes
// back at once.
#include "store.h"
#include "store_testing.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KESTRALO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KESTRALO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define KESTRALO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KESTRALO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef KESTRALO_POISON
#define KESTRALO_POISON(p, n) ((void)(p), (void)(n))
#define KESTRALO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kestralo {

namespace {

constexpr int slab_records = 2048;

// Room for records, constructed one by one as they are handed out.
struct Slab {
    Slab* newer;
    alignas(Entry) unsigned char room[slab_records * sizeof(Entry)];
    Entry* at(int i) { return reinterpret_cast<Entry*>(room) + i; }
};

// A freed record's room holds the next spare one.
Entry*& spareLink(Entry* rec) {
    return *reinterpret_cast<Entry**>(rec);
}

// Every record handed out and not yet freed comes from one of these slabs, oldest first.
// Records are handed out from `current` on; the slabs after it are unused. A freed
// record waits on `spare`, chained through its `next`, for the next newRecord; the
// sanitizer sees it as freed memory meanwhile. When no record is live any more, every
// slab is unused again: an emptied index leaves its memory for the next one.
struct Pool {
    Slab* oldest = nullptr;
    Slab* current = nullptr;
    int used = 0; // records of `current` handed out so far
    Entry* spare = nullptr;
    long live = 0;
};

Pool pool;

int allocations_left = -1;
int allocations_made = 0;
int allocations_until_fault = 0; // counts down to the one allocation that fails

// Makes sure that `current` has a record left to hand out; false when out of memory.
bool slabWithRoom() {
    if (pool.current && pool.used < slab_records) return true;
    Slab* next = pool.current ? pool.current->newer : pool.oldest;
    if (!next) {
        next = new (std::nothrow) Slab;
        if (!next) return false;
        KESTRALO_POISON(next->room, sizeof next->room);
        next->newer = nullptr;
        (pool.current ? pool.current->newer : pool.oldest) = next;
    }
    pool.current = next;
    pool.used = 0;
    return true;
}

Entry* takeRecord() {
    if (Entry* rec = pool.spare) {
        KESTRALO_UNPOISON(rec, sizeof *rec);
        pool.spare = spareLink(rec);
        return rec;
    }
    if (!slabWithRoom()) return nullptr;
    Entry* rec = pool.current->at(pool.used++);
    KESTRALO_UNPOISON(rec, sizeof *rec);
    return rec;
}

// Every record is free: all slabs are unused again, none is walked record by record.
void recycleSlabs() {
    for (Slab* slab = pool.oldest; slab && slab != pool.current->newer; slab = slab->newer)
        KESTRALO_POISON(slab->room, sizeof slab->room);
    pool.current = nullptr;
    pool.used = 0;
    pool.spare = nullptr;
    pool.live = 0;
}

} // namespace

Entry* newRecord() {
    if (allocations_until_fault > 0 && --allocations_until_fault == 0) return nullptr;
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    Entry* rec = takeRecord();
    if (!rec) return nullptr;
    new (rec) Entry{};
    ++allocations_made;
    ++pool.live;
    return rec;
}

std::span<Entry> newRecords(int wanted) {
    // Each record counts as one allocation: a test's failure at the Nth still falls on it.
    if (allocations_until_fault > 0) wanted = std::min(wanted, allocations_until_fault - 1);
    if (allocations_left >= 0) wanted = std::min(wanted, allocations_left);
    if (wanted <= 0) {
        if (allocations_until_fault == 1) allocations_until_fault = 0;
        return {};
    }
    if (!slabWithRoom()) return {};
    const int run = std::min(wanted, slab_records - pool.used);
    Entry* records = pool.current->at(pool.used);
    KESTRALO_UNPOISON(records, run * sizeof *records);
    for (int i = 0; i < run; ++i) new (records + i) Entry{};
    pool.used += run;
    pool.live += run;
    allocations_made += run;
    if (allocations_until_fault > 0) allocations_until_fault -= run;
    if (allocations_left > 0) allocations_left -= run;
    return {records, static_cast<size_t>(run)};
}

void freeRecord(Entry* rec) {
    if (!rec) return;
    rec->~Entry();
    if (--pool.live == 0) {
        recycleSlabs();
        return;
    }
    spareLink(rec) = pool.spare;
    pool.spare = rec;
    KESTRALO_POISON(rec, sizeof *rec);
}

long liveRecords() {
    return pool.live;
}

void freeList(EntryList& list) {
    // Entries are distinct live records, so a list as long as the live count holds them all.
    if (list.size == pool.live && pool.live > 0) {
        for (Entry* rec = list.first; rec;) {
            Entry* next = rec->next;
            rec->~Entry();
            rec = next;
        }
        recycleSlabs();
    } else {
        for (Entry* rec = list.first; rec;) {
            Entry* next = rec->next;
            freeRecord(rec);
            rec = next;
        }
    }
    list = EntryList{};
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

} // namespace kestralo

namespace kestralo {

void releaseRecordMemory() {
    releaseIndexMemory();
    if (pool.live != 0) return;
    while (Slab* slab = pool.oldest) {
        pool.oldest = slab->newer;
        KESTRALO_UNPOISON(slab->room, sizeof slab->room);
        delete slab;
    }
    pool = Pool{};
}

} // namespace kestralo
