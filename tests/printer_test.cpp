// The printer module without a print service that answers: nothing listens, or a
// socket that never replies. Both must say "not ready" soon and start no job.
#include "harness.h"
#include "print.h"
#include "printer.h"
#include "state.h"
#include "store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestralo::test {
namespace {

// Points the print service's client at `server` for the test's life.
struct ServerAt {
    std::string saved[3];
    bool had[3] = {};
    static constexpr const char* names[3] = {"CUPS_SERVER", "PRINTER", "LPDEST"};
    explicit ServerAt(const std::string& server) {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(names[i])) {
                had[i] = true;
                saved[i] = v;
            }
        setenv("CUPS_SERVER", server.c_str(), 1);
        setenv("PRINTER", "QUEUE", 1);
        unsetenv("LPDEST");
    }
    ~ServerAt() {
        for (int i = 0; i < 3; ++i) {
            if (had[i])
                setenv(names[i], saved[i].c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
};

// A local socket that takes connections into its backlog and never answers.
struct FrozenServer {
    int fd = -1;
    std::string path;
    bool listening = false; // the test cannot go on without it
    explicit FrozenServer(const std::string& where) : path(where) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        listening =
            bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd, 16) == 0;
    }
    ~FrozenServer() {
        close(fd);
        unlink(path.c_str());
    }
};

struct Unanswered : ::testing::Test {
    Console console;
    TempDir dir;
    ProgramState state;
    EntryList& list = state.list;
    Unanswered() { buildList(list, {"Apple|12", "Grape|5"}); }
    ~Unanswered() override { freeList(list); }

    // Formatted from the print menu, a key for the message, Set, a key, Exit.
    void printFormattedAndSet() {
        std::vector<std::string> messages;
        console.keys.before_key = [&] { messages.push_back(rowText(2)); };
        console.keys.type("f").ch(key::enter).type("x").type("s").type("x").type("e");
        print(state);
        int not_ready = 0;
        for (const std::string& m : messages)
            if (m.compare(1, 18, "Printer not ready.") == 0) ++not_ready;
        EXPECT_EQ(not_ready, 2);
        EXPECT_EQ(console.keys.beeps(), 2);
    }
};

TEST_F(Unanswered, NoSchedulerIsNotReady) {
    ServerAt server((dir.path / "nobody.sock").string());
    EXPECT_EQ(printerStatus(2), printer_bit::timeout);
    EXPECT_EQ(openPrinter("T", 66), nullptr);
    printFormattedAndSet();
}

TEST_F(Unanswered, FrozenSchedulerIsNotReady) {
    FrozenServer frozen((dir.path / "frozen.sock").string());
    ASSERT_TRUE(frozen.listening) << "cannot listen on " << frozen.path;
    ServerAt server(frozen.path);
    EXPECT_EQ(printerStatus(2), printer_bit::timeout);
    EXPECT_EQ(openPrinter("T", 66), nullptr);
    printFormattedAndSet();
}

} // namespace
} // namespace kestralo::test
