#include "disk.h"

namespace kestralo {

int saveFile(index_item*, index_item*, char*, int*) { return 0; }
int loadFile(index_item*&, index_item*&, index_item*, char*, int*, int*) { return 0; }

} // namespace kestralo
