#include "disk.h"

#include "clear.h"
#include "console.h"
#include "cp437.h"
#include "dosfs.h"
#include "editor.h"
#include "file_list.h"
#include "file_lock.h"
#include "help.h"
#include "indexfile.h"
#include "item_text.h"
#include "keys.h"
#include "links.h"
#include "messages.h"
#include "recovery.h"
#include "saved_copy.h"
#include "screen.h"
#include "settings.h"
#include "store.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

void upperCase(char* text) {
    for (char* p = text; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

namespace {

constexpr size_t name_capacity = 35; // characters of a 36-byte name buffer
constexpr char cut_sign = '\xAF';    // the last column of a text too long for its field

void remember(SeenFile& seen, const char* filename, const FileStamp& stamp) {
    seen = {targetPath(filename), stamp};
}

bool changedSinceSeen(const SeenFile& seen, const char* filename) {
    FileStamp now;
    return !seen.path.empty() && targetPath(filename) == seen.path && stampPath(seen.path, now) &&
           !(now == seen.stamp);
}

// The question about a saved copy that a rewrite of the file in place left; true for y.
bool askToPutBack(const char* filename) {
    constexpr Place place{13, 5};
    clearMiddle();
    drawBox("UNFINISHED SAVE", place, 56, 5, box_colours::window);
    drawInputMask("File :", place);
    gotoxy(place.left + 13, place.top + 2);
    textattr(attr_field);
    cputs(filename);
    return askYesOrNo(Msg::put_back_saved_copy);
}

// Before a file is read: a saved copy left by a rewrite that did not finish holds its
// contents from before, which y puts back and n leaves on disk, the file read as it is.
// False when the copy was to be put back and could not be.
bool offerSavedCopy(const char* filename) {
    const std::string path = hostPath(filename);
    if (!savedCopyOf(path) || !askToPutBack(filename) || restoreSavedCopy(path)) return true;
    showMessage(Msg::saved_copy_not_put_back);
    return false;
}

// Beneath the name in the Save requester, the file that a link of that name leads to, in
// code page 437 ('?' for what it lacks), cut with the sign in the last column when it is
// longer than the field.
void showLinkTarget(const std::string& target) {
    constexpr Place place{13, 5};
    constexpr size_t field_width = 36;
    std::string text;
    char32_t c;
    for (size_t at = 0, took; (took = decodeUtf8(std::string_view(target).substr(at), c)) != 0;
         at += took) {
        const int byte = unicodeToCp437(c);
        text += static_cast<char>(byte < 0 ? '?' : byte);
    }
    if (text.size() > field_width) text = text.substr(0, field_width - 1) + cut_sign;
    textattr(attr_label);
    gotoxy(place.left + 5, place.top + 3);
    cputs(getMessage(Msg::link_to));
    gotoxy(place.left + 13, place.top + 3);
    cputs(text.c_str());
}

// What a save writes: the list into the file at `path`, which is to be as `expect` says.
struct SaveOutcome {
    WriteResult result = write_cannot_open;
    ReplaceFailure failure = replace_ok; // why it could not be opened
    FileStamp stamp;                     // the file as saved
    IndexFormat format = IndexFormat::classic;
};

SaveOutcome writeList(const ProgramState& state, const std::string& path,
                      const ReplaceExpectation& expect) {
    SaveOutcome outcome;
    ReplaceFile file;
    if (replaceOpenPath(file, path, expect))
        outcome.result =
            writeIndexInto(file, state.list.first, &state.recent,
                           IndexWrite{state.settings, state.references, &outcome.format});
    outcome.failure = file.failure;
    outcome.stamp = file.stamp;
    return outcome;
}

} // namespace

void drawInputMask(const char* label, Place place) {
    gotoxy(place.left + 5, place.top + 2);
    textattr(attr_label);
    cputs(label);
    gotoxy(place.left + 13, place.top + 2);
    cputRepeated(' ', attr_field, 36);
}

int addExtension(char* filename) {
    const size_t length = std::strlen(filename);
    if (length == 0 || length > name_capacity) return 0;
    char* name = filename;
    for (char* p = filename; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return 0;
        if (c == '\\' || c == ':' || c == '/') name = p + 1;
    }
    if (!*name) {
        upperCase(filename);
        return 0;
    }
    // The name is kept whole: a cut one could name another file.
    if (!std::strchr(name, '.')) {
        if (length + 4 > name_capacity) return 0;
        std::strcat(filename, ".IDX");
    }
    upperCase(filename);
    return 1;
}

int getFilename(char* filename, Place place, FileRequest request, EditorSettings& editor,
                const char* current_file) {
    const HelpScope help(HelpTopic::file_name);
    char buffer[36];
    std::memcpy(buffer, filename, sizeof buffer);
    buffer[35] = '\0';
    int column = place.left;
    putMessage(Msg::enter_filename);
    putPrompt(Msg::cancel_or_continue);
    clearMiddle();
    drawBox(request == FileRequest::load   ? "LOAD"
            : request == FileRequest::save ? "SAVE"
                                           : "MERGE",
            place, 56, 5, box_colours::window);
    drawInputMask("File :", place);
    FileList list;
    if (request != FileRequest::save) {
        list.names = listedIndexFiles();
        list.chosen = proposedFile(list.names, request == FileRequest::merge ? current_file : "");
        if (list.chosen >= 0) {
            const std::string& name = list.names[static_cast<size_t>(list.chosen)];
            std::memcpy(buffer, name.c_str(), name.size() + 1);
        }
        showFileList(list);
    }
    textattr(attr_field);
    const Field field{place.left + 13, place.top + 2, 36, attr_field};
    const EditMode mode = list.names.empty() ? EditMode::requester : EditMode::name_list;
    for (EditorExit ended;
         (ended = editText(buffer, field, column, mode, editor)) != EditorExit::cr;) {
        if (ended == EditorExit::esc) return 0;
        stepFileList(list, ended == EditorExit::down ? 1 : -1, buffer);
    }
    if (!addExtension(buffer)) {
        showMessage(Msg::invalid_file_name);
        return 0;
    }
    std::memcpy(filename, buffer, sizeof buffer);
    return 1;
}

namespace {

// The requester's box with its label, its message and prompt, the field's attribute set.
void drawRequester(const char* title, const char* label, Place place, Msg mess) {
    putMessage(mess);
    putPrompt(Msg::cancel_or_continue);
    clearMiddle();
    drawBox(title, place, 56, 5, box_colours::window);
    drawInputMask(label, place);
    textattr(attr_field);
}

} // namespace

int strRequester(const char* title, const char* label, char* string, Place place, int size,
                 Msg mess, EditorSettings& editor) {
    int column = place.left;
    drawRequester(title, label, place, mess);
    EditorExit exitcode = editText(string, {place.left + 13, place.top + 2, size, attr_field},
                                   column, EditMode::requester, editor);
    if (exitcode == EditorExit::esc || !string[0]) return 0;
    return static_cast<int>(exitcode);
}

int strRequester(const char* title, const char* label, std::string& text, Place place, int size,
                 int max_chars, Msg mess, EditorSettings& editor, std::string_view note) {
    int column = static_cast<int>(charCount(text));
    drawRequester(title, label, place, mess);
    if (!note.empty()) putMessageText(note);
    EditorExit exitcode = editText(text, {place.left + 13, place.top + 2, size, attr_field},
                                   max_chars, column, EditMode::requester, editor);
    if (exitcode == EditorExit::esc || text.empty()) return 0;
    return static_cast<int>(exitcode);
}

int checkSignature(std::FILE* fp, IndexHead* head) {
    switch (readSignature(fp, head)) {
    case read_done: return 1;
    case read_foreign: showMessage(Msg::not_an_index_file); return 0;
    default: showMessage(Msg::cannot_read_file); return 0;
    }
}

int confirmReplace(const char* filename) {
    // Only a file that could be written is there to be replaced.
    if (!dosWritable(filename)) return 1;
    return askConfirmation(Msg::warning, Msg::file_will_be_replaced);
}

// Asks before an existing index file is replaced, in words of their own when someone
// else changed it since this program loaded or saved it, or since the last question
// (`changed_meanwhile`); 1 to go on. A link of that name is named with the question; one
// that a save may not follow is refused by the save itself, unasked.
int replaceCheck(const SeenFile& seen, const char* filename, bool changed_meanwhile) {
    const LinkFacts link = inspectLink(hostPath(filename));
    if (!link.refused_link.empty() || !dosWritable(filename)) return 1;
    if (link.is_link) showLinkTarget(link.target);
    if (changed_meanwhile || changedSinceSeen(seen, filename))
        return askConfirmation(Msg::warning, Msg::changed_since_loaded, Msg::keep_or_replace);
    return askConfirmation(Msg::warning, Msg::file_will_be_replaced);
}

bool saveFile(ProgramState& state) {
    if (!state.list.first) {
        showMessage(Msg::no_data);
        return false;
    }
    if (!getFilename(state.filename, {13, 5}, FileRequest::save, state.editor)) return false;
    putFilename(state.filename, 1, attr_frame);
    const std::string path = hostPath(state.filename);
    for (bool changed_meanwhile = false;; changed_meanwhile = true) {
        // The question is about the file as it is now, and only that file is replaced.
        FileStamp asked;
        const ReplaceExpectation expect =
            stampPath(path, asked) ? ReplaceExpectation{ReplaceExpectation::same_file, asked}
                                   : ReplaceExpectation{ReplaceExpectation::no_file, {}};
        if (!replaceCheck(state.seen_file, state.filename, changed_meanwhile)) return false;
        putMessage(Msg::saving);
        putPrompt(Msg::please_wait);
        presentNow();
        // The index file's lock, as an import takes it from reading the file to replacing
        // it: a change that one made since the question is found under the lock, not lost.
        // No file is opened through a link that the save refuses.
        FileLock lock;
        if (inspectLink(path).refused_link.empty()) lockFile(lock, path);
        const SaveOutcome outcome = writeList(state, path, expect);
        if (outcome.result == write_cannot_open && outcome.failure == replace_changed) continue;
        switch (outcome.result) {
        case write_done: {
            remember(state.seen_file, state.filename, outcome.stamp);
            state.unsaved_changes = false;
            removeRecoveryFile(state);
            const bool became_long = outcome.format == IndexFormat::long_format &&
                                     state.file_format != IndexFormat::long_format;
            state.file_format = outcome.format;
            if (became_long) {
                showMessage(Msg::saved_long_format);
                // The message runs on into the count's slot: the count is drawn anew.
                showTotal(&state.list.size);
            }
            return true;
        }
        case write_cannot_open:
            showMessage(outcome.failure == replace_foreign_link ? Msg::foreign_link_refused
                                                                : Msg::cannot_open_file);
            return false;
        default:
            // A change that came while the file was written is asked about again, too.
            if (outcome.failure == replace_changed) continue;
            showMessage(Msg::disk_full);
            return false;
        }
    }
}

FilePtr openToRead(const char* filename, Msg busy, Entry* head, IndexHead* index_head) {
    IndexHead own_head;
    IndexHead& file_head = index_head ? *index_head : own_head;
    if (!offerSavedCopy(filename)) return nullptr;
    FilePtr fp = openIndex(filename);
    if (!fp) {
        showMessage(Msg::file_not_found);
        return nullptr;
    }
    putMessage(busy);
    putPrompt(Msg::please_wait);
    presentNow();
    if (!checkSignature(fp.get(), &file_head)) return nullptr;
    if (!readRecord(fp.get(), head, &file_head)) {
        showMessage(Msg::cannot_read_file);
        return nullptr;
    }
    return fp;
}

bool loadFile(ProgramState& state) {
    bool result = false;
    if (state.unsaved_changes && !clearIndex(state)) {
        showTotal(&state.list.size);
        return false;
    }
    if (!getFilename(state.filename, {13, 5}, FileRequest::load, state.editor)) {
        showTotal(&state.list.size);
        return false;
    }
    Entry head{};
    IndexHead file_head;
    if (FilePtr fp = openToRead(state.filename, Msg::loading, &head, &file_head)) {
        copyTexts(state.recent, head);
        forgetSteps(state.journal);
        freeList(state.list);
        useSettings(state, file_head.settings);
        state.references = file_head.references;
        state.file_format = file_head.format;
        state.recovery_file.clear();
        putFilename(state.filename, 1, attr_frame);
        FileStamp loaded;
        if (stampStream(fp.get(), loaded)) {
            remember(state.seen_file, state.filename, loaded);
        } else {
            state.seen_file = {};
        }
        result = true;
        switch (appendRecords(fp.get(), state.list, nullptr, &file_head)) {
        case read_no_memory:
            showMessage(Msg::out_of_memory);
            result = false;
            break;
        case read_cut_short:
            // Memory no longer holds what the file does: saving drops the piece, so the
            // index counts as changed, and leaving asks first.
            state.unsaved_changes = true;
            showMessage(Msg::file_cut_short);
            break;
        default: break;
        }
    }
    showTotal(&state.list.size);
    return result;
}

} // namespace kestralo
