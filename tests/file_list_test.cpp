// The list under the Load and Merge requesters: Up and Down step the proposed name through
// it with the highlight, page by page, and Merge proposes a file other than the one loaded.
#include "disk.h"
#include "files_fixture.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using FileListSteps = FilesTest;

constexpr int highlighted = 0x4F, plain = 0x07;

TEST_F(FileListSteps, UpAndDownStepTheNameAndTheHighlight) {
    for (const char* name : {"A.IDX", "B.IDX", "C.IDX"}) dir.write(name, "");
    char name[36] = "";
    // Down twice, a third Down at the end stays (a beep), Up once: B.IDX; Tab steps nothing.
    keys.ext(key::down).ext(key::down).ext(key::down).ext(key::up).ch(key::tab).ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_STREQ(name, "B.IDX");
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_EQ(textAt(26, 7, 6), "B.IDX ");
    const struct {
        int row;
        int attribute;
    } slots[] = {{12, plain}, {13, highlighted}, {14, plain}};
    for (const auto& slot : slots) EXPECT_EQ(attrAt(4, slot.row), slot.attribute) << slot.row;

    // Up at the first name stays; what is typed after a step edits the stepped name.
    keys.ext(key::up).ext(key::down).ext(key::down).type("x").ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_STREQ(name, "C.IDXX");
    EXPECT_EQ(keys.beeps(), 2);
    EXPECT_EQ(attrAt(4, 12), plain);
    EXPECT_EQ(attrAt(4, 14), highlighted);

    // Save lists nothing, and the arrows leave its name alone.
    std::strcpy(name, "OWN.IDX");
    keys.ext(key::down).ext(key::up).ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::save, editor), 1);
    EXPECT_STREQ(name, "OWN.IDX");
}

TEST_F(FileListSteps, AStepOffThePageShowsThePageOfTheName) {
    for (int i = 1; i <= 34; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "F%02d.IDX", i);
        dir.write(file, "");
    }
    char name[36] = "";
    // The key after the first page, then the 34th name on its page; Down shows the first
    // page again with the second name lit.
    keys.ch(' ').ext(key::down);
    EXPECT_THROW(getFilename(name, {13, 5}, FileRequest::load, editor), ScriptEnd);
    EXPECT_EQ(textAt(4, 12, 7), "F01.IDX");
    EXPECT_EQ(attrAt(4, 12), plain);
    EXPECT_EQ(attrAt(4, 13), highlighted);
    EXPECT_EQ(textAt(54, 22, 7), "F33.IDX");
    EXPECT_EQ(textAt(26, 7, 8), "F02.IDX ");

    keys.ch(' ');
    for (int i = 0; i < 33; ++i) keys.ext(key::down);
    keys.ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_STREQ(name, "F34.IDX");
    EXPECT_EQ(textAt(4, 12, 8), "F34.IDX ");
    EXPECT_EQ(attrAt(4, 12), highlighted);
    EXPECT_EQ(textAt(4, 13, 7), "       ");
    EXPECT_EQ(keys.beeps(), 0);
}

using MergeProposal = FilesTest;

TEST_F(MergeProposal, TheFirstListedFileOtherThanTheOneLoaded) {
    dir.write("A.IDX", indexBytes("r|", {"apple|1"}));
    dir.write("B.IDX", indexBytes("r|", {"banana|2"}));
    dir.write("C.IDX", indexBytes("r|", {"cherry|3"}));
    const struct {
        const char* loaded;
        const char* proposed;
    } cases[] = {{"a", "B.IDX"}, {"b", "A.IDX"}};
    for (const auto& c : cases) {
        keys.keys.clear();
        load(c.loaded);
        keys.type("u").type("m");
        runProgram(keys);
        EXPECT_EQ(textAt(26, 7, 6), std::string(c.proposed) + " ") << c.loaded;
        EXPECT_EQ(attrAt(4, c.proposed[0] == 'A' ? 12 : 13), highlighted) << c.loaded;
    }
    // Enter merges the proposal; Down steps on to C.IDX.
    keys.keys.clear();
    load("a");
    keys.type("u").type("m").ch(key::enter);
    Snapshot shot = run();
    EXPECT_EQ(shot.list, (std::vector<std::string>{"apple|1", "banana|2"}));
    keys.keys.clear();
    load("a");
    keys.type("u").type("m").ext(key::down).ch(key::enter);
    shot = run();
    EXPECT_EQ(shot.list, (std::vector<std::string>{"apple|1", "cherry|3"}));
    EXPECT_EQ(shot.filename, "A.IDX");
}

} // namespace
