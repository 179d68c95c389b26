#include "file_list.h"

#include "console.h"
#include "cp437.h"
#include "disk.h"
#include "dosfs.h"
#include "messages.h"
#include "screen.h"

#include <algorithm>
#include <cstring>

namespace kestralo {

namespace {

constexpr std::size_t name_capacity = 35; // characters of a 36-byte name buffer
constexpr int slot_width = 24;            // columns of a name in the list
constexpr int rows_per_column = 11;
constexpr char cut_sign = '\xAF'; // the last column of a name too long for its slot

// True when the name, taken or typed as the list shows it, leads back to this file.
bool reachable(const std::string& name) {
    if (name.size() > name_capacity) return false;
    char typed[name_capacity + 1];
    std::memcpy(typed, name.c_str(), name.size() + 1);
    return addExtension(typed) && hostPath(typed) == cp437ToUtf8(name);
}

// The name at `index` in its slot of its page, in `attribute`.
void showName(const FileList& list, int index, int attribute) {
    const int slot = index % names_per_page;
    gotoxy(4 + (slot / rows_per_column) * (slot_width + 1), 12 + slot % rows_per_column);
    textattr(attribute);
    const std::string& name = list.names[static_cast<std::size_t>(index)];
    if (name.size() <= slot_width) {
        cputs(name.c_str());
    } else {
        cprintf("%.*s%c", slot_width - 1, name.c_str(), cut_sign);
    }
}

int pageOf(int index) {
    return index / names_per_page;
}

int count(const FileList& list) {
    return static_cast<int>(list.names.size());
}

// The names of page `page`, the chosen one highlighted.
void showPage(FileList& list, int page) {
    clearRect(4, 12, 77, 22, 0);
    list.page = page;
    const int end = std::min(count(list), (page + 1) * names_per_page);
    for (int i = page * names_per_page; i < end; ++i)
        showName(list, i, i == list.chosen ? attr_bar : attr_field);
}

} // namespace

std::vector<std::string> listedIndexFiles() {
    std::vector<std::string> names = findIndexFiles(name_capacity);
    std::erase_if(names, [](const std::string& name) { return !reachable(name); });
    return names;
}

int proposedFile(const std::vector<std::string>& names, const char* current_file) {
    const std::string current = current_file[0] ? hostPath(current_file) : std::string();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (current.empty() || !sameFile(cp437ToUtf8(names[i]).c_str(), current.c_str()))
            return static_cast<int>(i);
    return -1;
}

void showFileList(FileList& list) {
    drawBorder({2, 11}, 78, 13, 0, attr_field);
    if (list.names.empty()) {
        putTitle("EMPTY", {2, 11}, 78, attr_field);
        return;
    }
    putTitle("DISK FILES", {2, 11}, 78, attr_field);
    const int pages = pageOf(count(list) - 1) + 1;
    for (int page = 0; page < pages; ++page) {
        showPage(list, page);
        if (count(list) < (page + 1) * names_per_page) break;
        // A full page waits for a key; after the last one the list is blank.
        putMessage(Msg::disk_files);
        putPrompt(Msg::press_any_key);
        pause();
        clearRect(4, 12, 77, 22, 0);
        list.page = page + 1;
        putMessage(Msg::enter_filename);
        putPrompt(Msg::cancel_or_continue);
    }
    textattr(attr_field);
}

void stepFileList(FileList& list, int step, char* filename) {
    if (list.names.empty()) return;
    int next = list.chosen < 0 ? (step > 0 ? 0 : count(list) - 1) : list.chosen + step;
    if (next < 0 || next >= count(list)) {
        beep(250);
        return;
    }
    const int before = list.chosen;
    list.chosen = next;
    if (pageOf(next) != list.page) {
        showPage(list, pageOf(next));
    } else {
        if (before >= 0 && pageOf(before) == list.page) showName(list, before, attr_field);
        showName(list, next, attr_bar);
    }
    const std::string& name = list.names[static_cast<std::size_t>(next)];
    std::memcpy(filename, name.c_str(), name.size() + 1);
    textattr(attr_field);
}

} // namespace kestralo
