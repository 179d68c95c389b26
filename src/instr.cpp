#include "find.h"

namespace kestralo {

namespace {

int upper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? u - 32 : u;
}

} // namespace

// The plain search: every start in str1 in turn, str2 compared with the letters a to z
// taken as A to Z.
int instr(const char* str1, const char* str2) {
    for (const char* start = str1; *start; ++start) {
        const char* a = start;
        const char* b = str2;
        while (*b && *a && upper(*a) == upper(*b)) {
            ++a;
            ++b;
        }
        if (!*b) return 1;
    }
    return 0;
}

} // namespace kestralo
