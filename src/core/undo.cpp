/*
 * Keeps changes to the entry list as steps that can be taken back and made again. The noting
 * functions change the list and write into a step what was touched, with its neighbour or its
 * texts before and after; addStep then queues the finished step. undoStep plays a step's changes
 * backwards and moves it from `done` to `undone`, and redoStep plays them forwards and moves it
 * back. Records travel by pointer, so which of the two queues a step is in decides which of its
 * records the journal must free.
 */
#include "undo.h"

#include "merge.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace kestralo {

namespace {

using Kind = ListChange::Kind;

// Frees what a step holds: the records it took out, while it is done; those it put in,
// while it is taken back.
void releaseStep(JournalStep& step, bool done) {
    // Records of the other kind may still be linked in the list, so a wrong `done` would free live
    // entries.
    const Kind owned = done ? Kind::remove : Kind::insert;
    for (const ListChange& change : step.changes)
        if (change.kind == owned) freeRecord(change.entry);
    step.changes.clear();
    freeList(step.cleared);
}

// Inserting relies on `previous` being in the list again, just as it was when the change was
// noted; out of turn, the record would land in the wrong place.
void makeChange(EntryList& list, const ListChange& change) {
    switch (change.kind) {
    case Kind::insert: insertBehind(list, change.previous, change.entry); break;
    case Kind::remove: detachEntry(list, change.entry); break;
    case Kind::pages: change.entry->references = change.after.references; break;
    case Kind::texts: copyTexts(*change.entry, change.after); break;
    }
}

void takeBackChange(EntryList& list, const ListChange& change) {
    switch (change.kind) {
    case Kind::insert: detachEntry(list, change.entry); break;
    case Kind::remove: insertBehind(list, change.previous, change.entry); break;
    case Kind::pages: change.entry->references = change.before.references; break;
    case Kind::texts: copyTexts(*change.entry, change.before); break;
    }
}

bool sameOrder(const OrderSettings& a, const OrderSettings& b) {
    return a.sort_rule == b.sort_rule && a.language == b.language;
}

// Puts the list in the order of `settings`; a collation that no longer opens leaves the
// order as it is.
void sortInto(EntryList& list, const OrderSettings& settings) {
    setEntryOrder(settings);
    sortList(list);
}

// Each run of equal entries back in its list order of `runs`: sorting kept the run together
// but may have put its entries in another order.
void restoreRuns(EntryList& list, const std::vector<std::vector<Entry*>>& runs) {
    for (const std::vector<Entry*>& run : runs) {
        const std::unordered_set<const Entry*> members(run.begin(), run.end());
        // Any member serves as the start: walking back while the neighbour is a member reaches the
        // run's first entry, and `previous` becomes the entry before the whole run, null at the
        // head.
        Entry* head = run.front();
        while (head->prior && members.contains(head->prior)) head = head->prior;
        Entry* previous = head->prior;
        // All members leave before any returns, so the run is rebuilt from an outside neighbour.
        // With A, B, C noted and P, B, C, A in the list, `previous` is P, and the inserts give P,
        // A, B, C.
        for (Entry* e : run) detachEntry(list, e);
        for (Entry* e : run) {
            insertBehind(list, previous, e);
            previous = e;
        }
    }
}

void applySettings(JournalTarget target, const IndexSettings& from, const IndexSettings& to,
                   const std::vector<std::vector<Entry*>>* runs) {
    // Sorting is needed only when the order differs; a change of the reference settings alone
    // leaves the entries where they are.
    if (!sameOrder(from.order, to.order)) {
        sortInto(target.list, to.order);
        if (runs) restoreRuns(target.list, *runs);
    }
    target.settings = to;
}

} // namespace

Journal::~Journal() {
    forgetSteps(*this);
}

void forgetSteps(Journal& journal) {
    for (JournalStep& step : journal.done) releaseStep(step, true);
    for (JournalStep& step : journal.undone) releaseStep(step, false);
    journal.done.clear();
    journal.undone.clear();
}

// A new step makes the undone ones unusable, as the list is no longer in the state they left.
// Their inserted records go with them. The 101st done step pushes out the oldest, whose removed
// records are freed because it can no longer be taken back.
void addStep(Journal& journal, JournalStep&& step) {
    for (JournalStep& dropped : journal.undone) releaseStep(dropped, false);
    journal.undone.clear();
    journal.done.push_back(std::move(step));
    while (journal.done.size() > journal_steps) {
        releaseStep(journal.done.front(), true);
        journal.done.pop_front();
    }
}

int linkNoted(EntryList& list, JournalStep& step, Entry*& rec) {
    if (Entry* target = mergeTarget(list, rec)) {
        ListChange& change = step.changes.emplace_back(ListChange{Kind::pages, target});
        // The references are copied before mergeInto lengthens them; mergeTarget has already found
        // that the new ones fit.
        change.before.references = target->references;
        mergeInto(target, rec);
        change.after.references = target->references;
        freeRecord(rec);
        rec = target;
        return 0;
    }
    link(list, rec); // no entry takes it: it becomes one
    // `prior` is read after linking, when it names the neighbour the record really got; redoStep
    // inserts behind it without searching.
    step.changes.push_back({Kind::insert, rec, rec->prior});
    return 1;
}

Entry* detachNoted(EntryList& list, JournalStep& step, Entry* rec) {
    step.changes.push_back({Kind::remove, rec, rec->prior});
    return detachEntry(list, rec);
}

void retextNoted(JournalStep& step, Entry* rec, const Entry& texts) {
    ListChange& change = step.changes.emplace_back(ListChange{Kind::texts, rec});
    // The old texts must be saved before the last copy overwrites them. The entry is not moved,
    // which is right only while the new item compares equal to the old one.
    copyTexts(change.before, *rec);
    copyTexts(change.after, texts);
    copyTexts(*rec, texts);
}

void clearNoted(EntryList& list, JournalStep& step) {
    step.cleared = std::move(list);
    // Moving the list copies its plain pointers, so without this reset the list and the step would
    // both hold the same entries, and both could free them.
    list = EntryList{};
}

// Must run while the old order is still set, since compareItems follows the current one. Entries
// standing alone are not noted: "Ant", "ant", "Bee" give one run of two.
void noteEqualRuns(const EntryList& list, JournalStep& step) {
    for (Entry* e = list.first; e;) {
        Entry* end = e->next;
        while (end && compareItems(end->description, e->description) == 0) end = end->next;
        if (e->next != end) {
            std::vector<Entry*>& run = step.equal_runs.emplace_back();
            for (Entry* member = e; member != end; member = member->next) run.push_back(member);
        }
        e = end;
    }
}

const JournalStep* undoStep(Journal& journal, JournalTarget target) {
    if (journal.done.empty()) return nullptr;
    JournalStep& step = journal.done.back();
    switch (step.kind) {
    case StepKind::clear:
        setEntryOrder(step.before.order); // the list kept is in that order
        target.list = std::move(step.cleared);
        step.cleared = EntryList{};
        target.settings = step.before;
        break;
    case StepKind::settings:
        applySettings(target, step.after, step.before, &step.equal_runs);
        break;
    default:
        // Backwards, because each `previous` was noted after the changes before it. If X and then
        // Y are removed from P, X, Y, both note P; putting back Y first and then X gives P, X, Y
        // again, while the other way round gives P, Y, X.
        for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
            takeBackChange(target.list, *change);
        break;
    }
    // The moved-from step is popped without releaseStep, since its records now belong to the copy
    // in `undone`. The pointer returned holds only until that queue changes.
    journal.undone.push_back(std::move(step));
    journal.done.pop_back();
    return &journal.undone.back();
}

const JournalStep* redoStep(Journal& journal, JournalTarget target) {
    if (journal.undone.empty()) return nullptr;
    JournalStep& step = journal.undone.back();
    switch (step.kind) {
    case StepKind::clear:
        // The list goes back into the step while still in its old order; the new order then meets
        // an empty list, so no sort is needed.
        clearNoted(target.list, step);
        setEntryOrder(step.after.order);
        target.settings = step.after;
        break;
    // No runs are passed, as `equal_runs` describes the order before the step, not the one being
    // set.
    case StepKind::settings: applySettings(target, step.before, step.after, nullptr); break;
    default:
        for (const ListChange& change : step.changes) makeChange(target.list, change);
        break;
    }
    journal.done.push_back(std::move(step));
    journal.undone.pop_back();
    return &journal.done.back();
}

LatestStore latestStored(const Journal& journal) {
    const auto store = std::find_if(journal.done.rbegin(), journal.done.rend(),
                                    [](const auto& s) { return s.kind == StepKind::store; });
    if (store == journal.done.rend()) return {};
    // Whether the steps after it took its entry out of the list, or put it back.
    Entry* entry = store->stored;
    bool in_list = true;
    // base() of the reverse iterator is the step after the store, so the store's own insert is not
    // looked at. With edit, store, remove in `done`, the loop starts at remove.
    for (auto later = store.base(); later != journal.done.end(); ++later) {
        if (later->kind == StepKind::clear) in_list = false;
        for (const ListChange& change : later->changes) {
            if (change.entry != entry) continue;
            if (change.kind == Kind::remove) in_list = false;
            if (change.kind == Kind::insert) in_list = true;
        }
    }
    return {true, in_list ? entry : nullptr};
}

} // namespace kestralo
