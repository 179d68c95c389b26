// For tests: allocations of records that fail on purpose, and their count.
#pragma once

namespace kestralo {

// Lets the next `n` allocations succeed and fails every one after that (-1: never fail).
void failAllocationAfter(int n);
// The nth allocation from now (1-based) fails, every other succeeds; 0 clears it.
void failAllocationAt(int nth);
// The allocations made so far, a run of newRecords counting one for each record.
int allocationsMade();

} // namespace kestralo
