// Scenarios for find and edit on the headless console: entries typed through data
// entry, and snapshots of the screen and the program's state at marked points of the
// key script.
#pragma once

#include "entry.h"
#include "harness.h"
#include "headless.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Header only: the test program builds every *_test.cpp and the harness alone.

namespace kestralo::test {

// The screen and the program's state just before a key was handed over.
struct FormSnapshot {
    std::string screen; // 25 rows of 80 characters in UTF-8, each followed by a newline
    ScreenShot cells;   // the same screen, read by cells
    std::string attrs;  // 25 rows of 80 attributes as two hex digits, each row ending in a newline
    std::vector<std::string> list;
    int total = 0;
    int warnflag = 0;
    int beeps = 0;
    int curx = 0;
    int cury = 0;
    std::string filename;
    std::string recent; // "item|references"

    std::string text(int col, int row, int length) const { return cells.text(col, row, length); }
    std::string row(int r) const { return text(1, r, 80); }
    int attr(int col, int row) const {
        return std::stoi(attrs.substr((row - 1) * 161 + (col - 1) * 2, 2), nullptr, 16);
    }
    std::string trimmed(int col, int row, int length) const {
        std::string t = text(col, row, length);
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    std::string message() const { return trimmed(2, 2, 58); }
    std::string prompt() const { return trimmed(2, 25, 79); }
    std::string count() const { return text(61, 2, 19); }
    // The entry form of find and edit, drawn at column 13, row 5.
    std::string item() const { return trimmed(26, 8, 36); }
    std::string pages() const { return trimmed(26, 11, 30); }
    std::string boxTop() const { return text(13, 5, 56); }
    std::string frameTop() const { return row(3); }
};

struct Scenario : ScriptRun {
    Scenario() {
        each_key = [this] {
            auto due = actions_.find(handed_++);
            if (due == actions_.end()) return;
            for (auto& action : due->second) action();
        };
    }

    // Main menu "e", each "item|references" typed with Enter after each field, then Esc.
    Scenario& enterEntries(const std::vector<std::string>& items) {
        typeEntries(keys, items);
        return *this;
    }
    // Main menu "f", the search text, Enter.
    Scenario& startFind(const std::string& text) {
        keys.type("f").type(text).ch(key::enter);
        return *this;
    }
    Scenario& type(const std::string& text) {
        keys.type(text);
        return *this;
    }
    Scenario& ch(int code) {
        keys.ch(code);
        return *this;
    }
    Scenario& ext(int scan) {
        keys.ext(scan);
        return *this;
    }
    // Takes a snapshot named `name` just before the next key of the script is read.
    Scenario& mark(const std::string& name) {
        return at([this, name] { shots_[name] = take(); });
    }
    // Runs `action` just before the next key of the script is read.
    Scenario& at(std::function<void()> action) {
        actions_[keys.keys.size()].push_back(std::move(action));
        return *this;
    }
    // Runs the script; the snapshot after its last key.
    FormSnapshot run() {
        ScriptRun::run([this] { shots_["end"] = take(); });
        return shots_.at("end");
    }
    const FormSnapshot& operator[](const std::string& name) const { return shots_.at(name); }

  private:
    std::map<size_t, std::vector<std::function<void()>>> actions_;
    std::map<std::string, FormSnapshot> shots_;
    size_t handed_ = 0;
    FormSnapshot take() const {
        FormSnapshot s;
        s.screen = screenText();
        s.cells = takeScreenShot();
        s.attrs = screenAttrs();
        s.list = entries(state->list);
        s.total = state->list.size;
        s.warnflag = state->unsaved_changes;
        s.beeps = keys.beeps();
        s.curx = screenModel().curx;
        s.cury = screenModel().cury;
        s.filename = state->filename;
        s.recent = std::string(state->recent.description) + "|" + state->recent.references;
        return s;
    }
};

} // namespace kestralo::test
