/*
 * Decodes the print menu's key; print itself returns 8 at once.
 */
#include "print.h"

#include "kestralo.h"

namespace kestralo {

int print(index_item*&, const char*) {
    return 8;
}
int getPrintNum() {
    return decodeMenuKey("FRPIDLSE", true);
}
void resetPrint() {}

} // namespace kestralo
