#include "recovery.h"

#include "settings.h"

#include "console.h"
#include "cp437.h"
#include "disk.h"
#include "dosfs.h"
#include "indexfile.h"
#include "keys.h"
#include "messages.h"
#include "saved_copy.h"
#include "screen.h"
#include "store.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestralo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view recovery_suffix = ".SAVE";
constexpr char unnamed_recovery[] = "KESTRALO.SAVE";
constexpr Place question_place{13, 5};
constexpr int shown_width = 36;      // the field that names the file in the question
constexpr char cut_sign = '\xAE';    // the first column of a name cut at the left
constexpr size_t name_capacity = 35; // characters of an index file name

std::string encodedPath(std::string_view path) {
    std::string name;
    for (char c : path) {
        if (c == '%')
            name += "%25";
        else if (c == '/')
            name += "%2F";
        else
            name += c;
    }
    return name;
}

std::string decodedPath(std::string_view name) {
    std::string path;
    for (size_t at = 0; at < name.size(); ++at) {
        const std::string_view rest = name.substr(at);
        if (rest.starts_with("%2F")) {
            path += '/';
            at += 2;
        } else if (rest.starts_with("%25")) {
            path += '%';
            at += 2;
        } else {
            path += name[at];
        }
    }
    return path;
}

// Makes the directory and those above it that are missing, for the user alone.
bool makeDirectories(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    const fs::path parent = path.parent_path();
    if (!parent.empty() && parent != path && !makeDirectories(parent)) return false;
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool sameFile(const std::string& one, const std::string& other) {
    std::error_code ec;
    return fs::equivalent(one, other, ec);
}

bool endsWithSuffix(std::string_view name) {
    if (name.size() <= recovery_suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - recovery_suffix.size());
    return std::equal(end.begin(), end.end(), recovery_suffix.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

// A path as the question shows it: in code page 437 ('?' for what it lacks), cut at the
// left to the field so that the file's own name stays in sight.
std::string shownPath(std::string_view host) {
    std::string text;
    char32_t c;
    for (size_t at = 0, took; (took = decodeUtf8(host.substr(at), c)) != 0; at += took) {
        const int byte = unicodeToCp437(c);
        text += static_cast<char>(byte < 0 ? '?' : byte);
    }
    if (text.size() > shown_width) text = cut_sign + text.substr(text.size() - shown_width + 1);
    return text;
}

// A recovery file found at the start, and the index it is loaded as.
struct RecoveryFile {
    std::string path;  // as this system names it
    std::string index; // the index file name it is loaded under; empty for none
};

// The index file name that the name of a recovery file stands for, as the program
// spells names: the name without ".SAVE"; empty for KESTRALO.SAVE. False when it
// stands for no name the program could have given it.
bool indexNameOf(std::string_view file, std::string& index) {
    const std::string_view stem = file.substr(0, file.size() - recovery_suffix.size());
    std::string name;
    if (!cp437Spelling(stem, name)) return false;
    std::string upper = name;
    upperCase(upper.data());
    if (upper + std::string(recovery_suffix) == unnamed_recovery) {
        index.clear();
        return true;
    }
    // A name always has a period: Save adds ".IDX" to one without.
    if (name.size() > name_capacity || name.find('.') == std::string::npos ||
        name.find_first_of("\\:/") != std::string::npos)
        return false;
    char typed[name_capacity + 1];
    std::memcpy(typed, name.c_str(), name.size() + 1);
    if (!addExtension(typed)) return false;
    index = typed;
    return true;
}

// The recovery files of the current directory's index files: those beside them, then
// those in the state directory, each group in the order of their names.
std::vector<RecoveryFile> recoveryFiles() {
    std::vector<RecoveryFile> found;
    std::error_code ec;
    for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code kind;
        const std::string file = e.path().filename().string();
        RecoveryFile one{file, {}};
        if (file[0] == '.' || !endsWithSuffix(file) || !e.is_regular_file(kind) ||
            !indexNameOf(file, one.index))
            continue;
        found.push_back(one);
    }
    const auto by_path = [](const RecoveryFile& a, const RecoveryFile& b) {
        return a.path < b.path;
    };
    std::sort(found.begin(), found.end(), by_path);
    const size_t beside_count = found.size();
    const std::string state = stateDirectory();
    const fs::path here = fs::current_path(ec);
    if (state.empty() || ec) return found;
    for (fs::directory_iterator it(state, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& e = *it;
        std::error_code kind;
        const fs::path kept = decodedPath(e.path().filename().string());
        const std::string file = kept.filename().string();
        RecoveryFile one{e.path().string(), {}};
        if (kept.parent_path() != here || !endsWithSuffix(file) || !e.is_regular_file(kind) ||
            !indexNameOf(file, one.index))
            continue;
        found.push_back(one);
    }
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(beside_count), found.end(), by_path);
    return found;
}

// The question about one recovery file; true for y.
bool askToLoad(const RecoveryFile& file) {
    clearMiddle();
    drawBox("KEPT CHANGES", question_place, 56, 5, box_colours::window);
    drawInputMask("File :", question_place);
    gotoxy(question_place.left + 13, question_place.top + 2);
    textattr(attr_field);
    cputs(shownPath(file.path).c_str());
    return askYesOrNo(Msg::load_kept_changes);
}

// Loads a recovery file whose signature has been read, as Load loads an index file.
void loadRecovery(ProgramState& state, const RecoveryFile& file, std::FILE* fp,
                  IndexHead& file_head) {
    Entry head{};
    if (!readRecord(fp, &head, &file_head)) {
        showMessage(Msg::cannot_read_file);
        return;
    }
    copyTexts(state.recent, head);
    std::memcpy(state.filename, file.index.c_str(), file.index.size() + 1);
    // An unnamed index with entries is NEW, as data entry calls it.
    putFilename(state.filename[0] ? state.filename : "NEW", 1, attr_frame);
    useSettings(state, file_head.settings);
    state.references = file_head.references;
    if (appendRecords(fp, state.list, nullptr, &file_head) == read_no_memory)
        showMessage(Msg::out_of_memory);
    showTotal(&state.list.size);
    state.unsaved_changes = state.list.first != nullptr;
    state.recovery_file = file.path;
}

} // namespace

std::string recoveryPath(const char* filename) {
    if (!filename[0]) return unnamed_recovery;
    return hostPath(filename) + std::string(recovery_suffix);
}

std::string stateRecoveryPath(const std::string& beside) {
    const std::string state = stateDirectory();
    if (state.empty()) return "";
    std::error_code ec;
    const fs::path path = fs::absolute(beside, ec);
    if (ec) return "";
    const fs::path directory = fs::weakly_canonical(path.parent_path(), ec);
    if (ec) return "";
    const std::string name = encodedPath((directory / path.filename()).string());
    if (name.size() > NAME_MAX) return "";
    return state + "/" + name;
}

std::string keepUnsavedWork(ProgramState& state) {
    if (!state.unsaved_changes || !state.list.first) return "";
    const std::string beside = recoveryPath(state.filename);
    for (const std::string& path : {beside, stateRecoveryPath(beside)}) {
        if (path.empty()) continue;
        if (path != beside && !makeDirectories(fs::path(path).parent_path())) continue;
        if (writeIndexPath(path, state.list.first, &state.recent,
                           IndexWrite{state.settings, state.references, nullptr}) != write_done)
            continue;
        // The file the list was recovered from is in the new one: one of them is enough.
        if (!state.recovery_file.empty() && !sameFile(state.recovery_file, path)) {
            std::error_code ignored;
            fs::remove(state.recovery_file, ignored);
        }
        state.recovery_file = path;
        return path;
    }
    return "";
}

void offerRecoveredWork(ProgramState& state) {
    for (const RecoveryFile& file : recoveryFiles()) {
        FilePtr fp(std::fopen(file.path.c_str(), "rb"));
        IndexHead head;
        if (!fp || readSignature(fp.get(), &head) != read_done || !askToLoad(file)) continue;
        loadRecovery(state, file, fp.get(), head);
        return;
    }
}

void removeRecoveryFile(ProgramState& state) {
    if (state.recovery_file.empty()) return;
    // Unless the index was saved under the recovery file's own name.
    if (!sameFile(state.recovery_file, targetPath(state.filename))) {
        std::error_code ignored;
        fs::remove(state.recovery_file, ignored);
    }
    state.recovery_file.clear();
}

} // namespace kestralo
