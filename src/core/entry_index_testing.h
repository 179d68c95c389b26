// For tests: a block of an order index that cannot be had, as when memory runs out.
#pragma once

namespace kestralo {

// The nth new block of any order index from now (1-based) fails; 0 clears it.
void failIndexBlockAt(int nth);

} // namespace kestralo
