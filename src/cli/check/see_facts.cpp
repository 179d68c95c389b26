/*
 * Builds a graph of items that hold a plain "see" and answers two questions from it. The
 * constructor walks the entries once, taking twins together, and makes a node for an item only
 * when one of its pages texts has such a reference. Targets are kept as sort keys until every node
 * exists, then turned into node indices, after which findCircles walks those links and records the
 * circles. The later queries only look up these results, and both the grouping and the sub-entry
 * test rely on the entries coming in the entry order.
 */
#include "see_facts.h"

#include "collation.h"
#include "item_text.h"
#include "page_references.h"
#include "store.h"

#include <algorithm>

namespace kestralo {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first `levels` levels of an item, carets between them.
std::string_view firstLevels(std::string_view item, int levels) {
    // For "a^b^c" and two levels, at goes from 1 past the caret to 2 and then stops at 3, giving
    // "a^b". The last caret found is not stepped over, so it stays out of the result.
    size_t at = 0;
    for (int level = 0; level < levels; ++level) {
        at = item.find(level_separator, at);
        if (at == std::string_view::npos) return item;
        if (level + 1 < levels) ++at;
    }
    return item.substr(0, at);
}

} // namespace

bool mayHoldSee(std::string_view text) {
    // Adding 3 to i, not taking it from the size, keeps texts shorter than three bytes from
    // wrapping the unsigned size. A hit inside a longer word such as "oversee" only costs a full
    // parse.
    for (size_t i = 0; i + 3 <= text.size(); ++i)
        if (lowerAscii(text[i]) == 's' && lowerAscii(text[i + 1]) == 'e' &&
            lowerAscii(text[i + 2]) == 'e')
            return true;
    return false;
}

SeeFacts::SeeFacts(std::span<const Entry* const> entries, const ItemFacts& items) {
    const ItemOrder& order = entryOrder();
    const size_t count = entries.size();
    for (size_t i = 0; i < count;) {
        // The item and its twins, which stand together.
        size_t next = i + 1;
        while (next < count && items.twinBefore(next)) ++next;
        // Both flags gather over all twins, so a page number under one twin keeps the whole item
        // from being see_only.
        bool see = false, other = false;
        std::vector<std::string> targets;
        for (size_t k = i; k < next; ++k) {
            const std::string_view field = entries[k]->references;
            if (!mayHoldSee(field)) {
                other = other || !field.empty();
                continue;
            }
            const ReferenceList list = readPagesText(field);
            other = other || !list.pages.empty() || !list.refusals.empty();
            for (const CrossReference& cross : list.cross_references) {
                // A "see also" counts as other content and adds no target, so it can never be part
                // of a circle.
                if (cross.kind == CrossKind::see_also) {
                    other = true;
                    continue;
                }
                see = true;
                for (const CrossTarget& target : cross.targets)
                    targets.push_back(order.sortKey(target.text));
            }
        }
        if (see) {
            const std::string_view item = entries[i]->description;
            const int levels = levelCount(item);
            // Sub-entries follow their item directly in the order, so looking at the one entry
            // behind the twins is enough.
            const bool has_sub =
                next < count && levelCount(entries[next]->description) > levels &&
                compareItems(firstLevels(entries[next]->description, levels), item) == 0;
            Node node;
            node.entry = i;
            node.target_keys = std::move(targets);
            node.see_only = !other && !has_sub;
            // The index is taken before the push, so it is that of the node about to be added.
            node_of_.try_emplace(order.sortKey(item), nodes_.size());
            nodes_.push_back(std::move(node));
        }
        i = next;
    }
    // A target may stand later in the list, so keys are resolved only now; those without a node
    // lead nowhere further and are dropped.
    for (Node& node : nodes_) {
        for (const std::string& key : node.target_keys)
            if (const auto found = node_of_.find(key); found != node_of_.end())
                node.targets.push_back(found->second);
        node.target_keys.clear();
    }
    findCircles(entries);
}

void SeeFacts::findCircles(std::span<const Entry* const> entries) {
    // A walk along the references from each node not met yet, on a stack of its own: a
    // reference back to a node on the stack closes a circle.
    enum class Mark : unsigned char { new_node, on_stack, done };
    std::vector<Mark> marks(nodes_.size(), Mark::new_node);
    struct Step {
        size_t node;
        size_t next_target;
    };
    std::vector<Step> stack;
    for (size_t start = 0; start < nodes_.size(); ++start) {
        if (marks[start] != Mark::new_node) continue;
        stack.push_back({start, 0});
        marks[start] = Mark::on_stack;
        while (!stack.empty()) {
            Step& step = stack.back();
            const Node& node = nodes_[step.node];
            if (step.next_target == node.targets.size()) {
                marks[step.node] = Mark::done;
                stack.pop_back();
                continue;
            }
            // The counter moves on before any push, since a push may reallocate the stack and
            // leave step dangling.
            const size_t target = node.targets[step.next_target++];
            if (marks[target] == Mark::new_node) {
                marks[target] = Mark::on_stack;
                stack.push_back({target, 0});
                continue;
            }
            if (marks[target] != Mark::on_stack) continue;
            // The circle runs from the target along the stack back to it; it is told from
            // its node that comes first in the entry order.
            auto from = std::find_if(stack.begin(), stack.end(),
                                     [&](const Step& s) { return s.node == target; });
            // If node 0 refers to 2, 2 to 1 and 1 back to 2, the stack is 0, 2, 1 and the circle
            // 2, 1. Rotating puts 1 in front, and the circle is told at that node's entry. An item
            // that refers to itself gives a circle of one.
            std::vector<size_t> circle;
            for (auto s = from; s != stack.end(); ++s) circle.push_back(s->node);
            std::rotate(circle.begin(), std::min_element(circle.begin(), circle.end()),
                        circle.end());
            std::string text;
            for (const size_t member : circle) {
                nodes_[member].on_circle = true;
                text += entries[nodes_[member].entry]->description;
                text += " -> ";
            }
            text += entries[nodes_[circle.front()].entry]->description;
            circles_.try_emplace(nodes_[circle.front()].entry, std::move(text));
        }
    }
}

bool SeeFacts::blind(std::string_view target) const {
    const auto found = node_of_.find(entryOrder().sortKey(target));
    if (found == node_of_.end()) return false;
    const Node& node = nodes_[found->second];
    return node.see_only && !node.on_circle;
}

// Circles are keyed by an item's first entry, so its later twins get an empty view. The view
// points into circles_ and lives no longer than this object.
std::string_view SeeFacts::circleAt(size_t entry) const {
    const auto found = circles_.find(entry);
    return found == circles_.end() ? std::string_view() : std::string_view(found->second);
}

} // namespace kestralo
