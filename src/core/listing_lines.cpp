#include "listing_lines.h"

#include "cp437.h"

#include <algorithm>
#include <array>
#include <span>

namespace kestralo {

namespace {

// A blank at every even index, a full stop at every odd one; long enough for any leader
// of a line_width line.
constexpr auto dots = [] {
    std::array<char, line_width + 2> table{};
    for (std::size_t i = 0; i + 1 < table.size(); ++i) table[i] = (i % 2) ? '.' : ' ';
    return table;
}();

using Text = std::u32string;
using TextView = std::u32string_view;

Text decoded(std::string_view utf8) {
    Text text;
    char32_t c = 0;
    while (const std::size_t taken = decodeUtf8(utf8, c)) {
        text.push_back(c);
        utf8.remove_prefix(taken);
    }
    return text;
}

std::string encoded(TextView text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (char32_t c : text) appendUtf8(utf8, c);
    return utf8;
}

// The dotted leader of any length, in the columns leaderDots gives.
void appendLeader(std::string& line, std::size_t head, std::size_t length) {
    for (std::size_t column = head; column < head + length; ++column)
        line += (column % 2) ? '.' : ' ';
}

bool isBlank(char32_t c) {
    return c == U' ';
}

// Where the line that starts `rest` ends when at most `room` characters fit: after the last
// word that fits, before the blank behind it (at ", " first when `at_commas`), or at `room`
// when the first word alone is longer.
std::size_t breakAt(TextView rest, std::size_t room, bool at_commas) {
    std::size_t word_end = 0, comma_end = 0;
    for (std::size_t at = 1; at <= room && at < rest.size(); ++at) {
        if (!isBlank(rest[at]) || isBlank(rest[at - 1])) continue;
        word_end = at;
        if (rest[at - 1] == U',') comma_end = at;
    }
    if (at_commas && comma_end) return comma_end;
    return word_end ? word_end : room;
}

// Where whole references that fit `room` columns end, after a comma; 0 when none fit.
std::size_t commaBreak(TextView references, std::size_t room) {
    std::size_t end = 0;
    for (std::size_t at = 1; at <= room && at < references.size(); ++at)
        if (isBlank(references[at]) && references[at - 1] == U',') end = at;
    return end;
}

// `text` in lines of at most `first_room` characters for the first and `room` for the
// others; the blanks where a line breaks are dropped, the text of a line that needs no
// break is kept as it is.
std::vector<Text> wrapped(TextView text, std::size_t first_room, std::size_t room, bool at_commas) {
    std::vector<Text> lines;
    std::size_t line_room = std::max<std::size_t>(first_room, 1);
    while (true) {
        if (text.size() <= line_room) {
            lines.emplace_back(text);
            return lines;
        }
        const std::size_t end = breakAt(text, line_room, at_commas);
        TextView line = text.substr(0, end);
        while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
        lines.emplace_back(line);
        text.remove_prefix(end);
        while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
        if (text.empty()) return lines;
        line_room = std::max<std::size_t>(room, 1);
    }
}

// The columns before the text of a level (0 the heading) in a formatted listing.
std::size_t levelIndent(std::size_t level) {
    return level * level_indent;
}

void trimEnd(Text& text) {
    while (!text.empty() && isBlank(text.back())) text.pop_back();
}

TextView trimmed(TextView text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Lines of `text` from column `indent`, turnover lines from column `turnover`, with the
// leader and `references` on the last of them. A text and references that fit one line are
// kept as they are, blanks at their ends and all.
void appendLines(TextView text, TextView references, std::size_t indent, std::size_t turnover,
                 std::size_t headings, std::size_t width, std::vector<ListingLine>& out) {
    const auto room = [width](std::size_t column) { return width > column ? width - column : 0; };
    std::vector<Text> lines = wrapped(text, room(indent), room(turnover), false);
    if (lines.size() > 1) trimEnd(lines.back());
    // The leader needs two columns at least, so that a blank stands before the references.
    constexpr std::size_t least_leader = 2;
    const auto end_column = [&] {
        return (lines.size() == 1 ? indent : turnover) + lines.back().size();
    };
    const std::size_t last = end_column();
    const bool beside = last + least_leader + references.size() <= width;
    if (!references.empty() && !beside) trimEnd(lines.back());

    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        texts.push_back(std::string(i ? turnover : indent, ' ') + encoded(lines[i]));
    if (references.empty()) {
        // The text alone.
    } else if (beside) {
        appendLeader(texts.back(), last, width - last - references.size());
        texts.back() += encoded(references);
    } else if (TextView rest = trimmed(references); !rest.empty()) {
        // As many whole references as fit behind the text and a blank, then turnover lines,
        // the last with room for the leader before it.
        const std::size_t head_room = room(end_column() + 1);
        if (const std::size_t end = commaBreak(rest, head_room)) {
            texts.back() += ' ' + encoded(rest.substr(0, end));
            rest = trimmed(rest.substr(end));
        }
        std::vector<Text> parts = wrapped(rest, room(turnover), room(turnover), true);
        if (parts.back().size() + least_leader > room(turnover)) {
            const Text tail = std::move(parts.back());
            parts.pop_back();
            const std::size_t tail_room = room(turnover + least_leader);
            for (Text& part : wrapped(tail, tail_room, tail_room, true))
                parts.push_back(std::move(part));
        }
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            texts.push_back(std::string(turnover, ' ') + encoded(parts[i]));
        std::string line(turnover, ' ');
        appendLeader(line, turnover,
                     room(turnover) - std::min(parts.back().size(), room(turnover)));
        line += encoded(parts.back());
        texts.push_back(std::move(line));
    }
    for (std::string& line : texts) out.push_back({std::move(line), headings});
}

std::string joinedLevels(std::span<const std::string> levels) {
    std::string item;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i) item += '^';
        item += levels[i];
    }
    return item;
}

} // namespace

std::string_view leaderDots(std::size_t head, std::size_t references) {
    if (head + references >= static_cast<std::size_t>(line_width)) return {};
    return std::string_view(dots.data() + (head % 2), line_width - head - references);
}

std::vector<ListingLine> listingLines(const ListingEntry& entry, LineStyle style, int width) {
    const std::size_t columns = static_cast<std::size_t>(std::max(width, 1));
    if (entry.levels.empty()) return {};
    const std::size_t own = entry.levels.size() - 1;
    // An item the entry before has too has all its headings standing.
    const std::size_t standing = entry.repeats_item ? own : std::min(entry.standing, own);
    const Text references = decoded(entry.pages);
    std::vector<ListingLine> lines;
    if (style == LineStyle::raw) {
        appendLines(decoded(joinedLevels(entry.levels)), references, 0, turnover_indent, standing,
                    columns, lines);
        return lines;
    }
    for (std::size_t level = standing; level < own; ++level) {
        if (entry.levels[level].empty()) continue;
        appendLines(decoded(entry.levels[level]), {}, levelIndent(level),
                    levelIndent(level) + turnover_indent, level, columns, lines);
    }
    // Ditto marks stand in the first column whatever the level; turnover lines stand under
    // the entry's own level all the same.
    std::string_view text = ditto_marks;
    if (!entry.repeats_item) text = entry.levels[own];
    appendLines(decoded(text), references, entry.repeats_item ? 0 : levelIndent(own),
                levelIndent(own) + turnover_indent, own, columns, lines);
    return lines;
}

std::vector<std::string> continuedLines(const ListingEntry& entry, LineStyle style,
                                        std::size_t headings, int width) {
    const std::size_t columns = static_cast<std::size_t>(std::max(width, 1));
    headings = std::min(headings, entry.levels.size());
    std::vector<ListingLine> lines;
    const auto add = [&](std::string_view heading, std::size_t indent) {
        if (heading.empty()) return;
        appendLines(decoded(std::string(heading) + std::string(continued_mark)), {}, indent,
                    indent + turnover_indent, 0, columns, lines);
    };
    if (style == LineStyle::raw) {
        add(joinedLevels(std::span(entry.levels).first(headings)), 0);
    } else {
        for (std::size_t level = 0; level < headings; ++level)
            add(entry.levels[level], levelIndent(level));
    }
    std::vector<std::string> texts;
    for (ListingLine& line : lines) texts.push_back(std::move(line.text));
    return texts;
}

} // namespace kestralo
