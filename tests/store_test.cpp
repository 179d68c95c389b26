#include "harness.h"
#include "store.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::buildList;
using kestralo::test::entries;

TEST(StoreSmoke, LinkSorts) {
    index_item *first = nullptr, *last = nullptr;
    for (const char* text : {"b", "a", "c"}) {
        index_item* rec = newRecord();
        std::snprintf(rec->description, 36, "%s", text);
        link(first, last, rec);
    }
    EXPECT_EQ(entries(first, last), (std::vector<std::string>{"a|", "b|", "c|"}));
    freeMem(first);
}
