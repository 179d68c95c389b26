// The journal of an index's changes: each step keeps what takes it back and what makes it
// again, the last journal_steps of them, until the journal is forgotten (a Load).
//
// Steps are taken back newest first and made again in the order they were taken back, so a
// step always meets the list exactly as it left it: its changes name the very records and
// neighbours they touched. A record that a step took out of the list (a deleted entry, or
// one whose storing was taken back) lives on in the journal until that step is dropped.
#pragma once

#include "collation.h"
#include "list_change.h"
#include "reference_writing.h"
#include "store.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace kestralo {

enum class StepKind { store, edit, remove, merge_file, clear, settings };

// The settings of an index that a step may change.
struct IndexSettings {
    OrderSettings order;
    ReferenceSettings references;
};

struct JournalStep {
    StepKind kind = StepKind::store;
    std::string label; // the item stored, edited or deleted, or the file merged
    // In the order made. No record is both put in and taken out by one step.
    std::vector<ListChange> changes;
    Entry* stored = nullptr; // store: the entry that holds the texts stored
    Entry recent{};          // store: the texts of the most recent entry before it
    // clear: the list as it was, held while the step is done, and the index's file name.
    EntryList cleared;
    std::string file_name;
    // clear and settings: the settings before and after.
    IndexSettings before, after;
    // settings that change the order: the runs of entries equal in the order before, in
    // their list order then, which sorting back alone would not give back.
    std::vector<std::vector<Entry*>> equal_runs;
};

inline constexpr std::size_t journal_steps = 100;

struct Journal {
    std::deque<JournalStep> done;    // oldest first
    std::vector<JournalStep> undone; // the step taken back last at the back
    Journal() = default;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();
};

// Drops every step and frees the records only the journal held.
void forgetSteps(Journal& journal);
// Appends `step`, already made to the list, as the newest step: the steps taken back are
// dropped, and the oldest once there are more than journal_steps.
void addStep(Journal& journal, JournalStep&& step);

// The changes a step is made of, each made to the list and noted in `step`.
// Links `rec` as link does: it becomes an entry, or its references go to the entry that
// link merges it into, and `rec` is freed and set to that entry. 1 when it became an entry.
int linkNoted(EntryList& list, JournalStep& step, Entry*& rec);
// Takes `rec` out of the list, kept for the journal; returns what unlinkEntry returns.
Entry* detachNoted(EntryList& list, JournalStep& step, Entry* rec);
// Gives `rec` the texts of `texts` in its place (an item equal in the entry order).
void retextNoted(JournalStep& step, Entry* rec, const Entry& texts);
// Moves the whole list into the step, leaving it empty.
void clearNoted(EntryList& list, JournalStep& step);
// Before the list is sorted in another order: notes its runs of equal entries.
void noteEqualRuns(const EntryList& list, JournalStep& step);

// The index a step is taken back or made again on.
struct JournalTarget {
    EntryList& list;
    IndexSettings& settings;
};

// Takes back the newest step done, or makes again the step taken back last; returns it,
// or null when there is none. The entry order follows the settings given back.
const JournalStep* undoStep(Journal& journal, JournalTarget target);
const JournalStep* redoStep(Journal& journal, JournalTarget target);

// The entry of the newest store among the steps done: `found` when there is such a step,
// `entry` null when that entry is no longer in the list.
struct LatestStore {
    bool found = false;
    Entry* entry = nullptr;
};
LatestStore latestStored(const Journal& journal);

} // namespace kestralo
