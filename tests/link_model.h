// The plain walk that records are linked with one at a time, kept on texts: from the head to
// the first entry that does not sort before the new text; an equal one with room for both
// references takes them, otherwise the walk goes on to the first that sorts after. The lists
// the program makes are held to it.
#pragma once

#include "entry.h"
#include "store.h"

#include <string>
#include <vector>

namespace kestralo::test {

struct Text {
    std::string item, refs;
};

struct LinkModel {
    std::vector<Text> list;
    int added = 0;

    // 1 when `rec` became an entry of its own, 0 when it merged, as link answers.
    int link(const Text& rec) {
        size_t at = 0;
        for (; at < list.size(); ++at) {
            const int order = compareItems(list[at].item, rec.item);
            if (order > 0) break;
            if (order == 0 && joinedFits(list[at].refs.size(), rec.refs.size())) {
                if (!list[at].refs.empty() || !rec.refs.empty()) list[at].refs += ", " + rec.refs;
                return 0;
            }
        }
        list.insert(list.begin() + static_cast<long>(at), rec);
        ++added;
        return 1;
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const Text& t : list) out.push_back(t.item + "|" + t.refs);
        return out;
    }
};

// A new record of the texts of `t`.
inline Entry* record(const Text& t) {
    Entry* rec = newRecord();
    rec->description = t.item;
    rec->references = t.refs;
    return rec;
}

} // namespace kestralo::test
