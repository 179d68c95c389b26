#include "find.h"

namespace kestralo {

int find(index_item*&, index_item*&, index_item*, char*, int*, int*) {
    return 0;
}

} // namespace kestralo
