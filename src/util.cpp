#include "util.h"

#include "kestralo.h"

namespace kestralo {

int utilities(index_item*&, index_item*&, int*, int*) {
    return 3;
}
int getUtilNum() {
    return decodeMenuKey("AME", true);
}
void resetUtil() {}

} // namespace kestralo
