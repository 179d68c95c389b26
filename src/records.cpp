// Records come from slabs of a few thousand: one allocation per slab instead of one per
// entry, no allocator header per entry, and a list that holds every live record goes
// back at once.
#include "store.h"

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

constexpr int slab_records = 4096;

struct Slab {
    Slab* older;
    index_item records[slab_records];
};

// Every record handed out and not yet freed comes from one of these slabs. A freed
// record waits on `spare`, chained through its `next`, for the next newRecord; the
// sanitizer sees it as freed memory meanwhile.
struct Pool {
    Slab* newest = nullptr;
    int used = slab_records; // records of the newest slab handed out so far
    index_item* spare = nullptr;
    long live = 0;
};

Pool pool;

int allocations_left = -1;
int allocations_made = 0;
int allocations_until_fault = 0; // counts down to the one allocation that fails

index_item* takeRecord() {
    if (index_item* rec = pool.spare) {
        KESTRALO_UNPOISON(rec, sizeof *rec);
        pool.spare = rec->next;
        return rec;
    }
    if (pool.used == slab_records) {
        auto* slab = new (std::nothrow) Slab;
        if (!slab) return nullptr;
        KESTRALO_POISON(slab->records, sizeof slab->records);
        slab->older = pool.newest;
        pool.newest = slab;
        pool.used = 0;
    }
    index_item* rec = &pool.newest->records[pool.used++];
    KESTRALO_UNPOISON(rec, sizeof *rec);
    return rec;
}

void releaseSlabs() {
    while (Slab* slab = pool.newest) {
        pool.newest = slab->older;
        KESTRALO_UNPOISON(slab->records, sizeof slab->records);
        delete slab;
    }
    pool = Pool{};
}

} // namespace

index_item* newRecord() {
    if (allocations_until_fault > 0 && --allocations_until_fault == 0) return nullptr;
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    index_item* rec = takeRecord();
    if (!rec) return nullptr;
    *rec = index_item{};
    ++allocations_made;
    ++pool.live;
    return rec;
}

void freeRecord(index_item* rec) {
    if (!rec) return;
    if (--pool.live == 0) {
        releaseSlabs();
        return;
    }
    rec->next = pool.spare;
    pool.spare = rec;
    KESTRALO_POISON(rec, sizeof *rec);
}

long liveRecords() {
    return pool.live;
}

void freeList(EntryList& list) {
    // Entries are distinct live records, so a list as long as the live count holds them all.
    if (list.size == pool.live) {
        releaseSlabs();
    } else {
        for (index_item* rec = list.first; rec;) {
            index_item* next = rec->next;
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
