// The request registry: slot order, removal, overflow and exact id matching.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/webreq.h"
#include "modules/module_tables.h"
#include "platform/devroot/device_root.h"
#include "tests/harness/cgi_harness.h"

namespace {

// The overflow line goes to the debug log: keep it in a device root of this test program.
std::optional<nvr::test::DeviceRoot> g_root;
// Runs once around the whole test program: before any test it creates the device root and sets
// NVR_ROOT to it, and the assertion checks that nvr::device_root() now resolves there, so
// device_path() calls such as the debug log's land inside it.
class DeviceRootEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_root.emplace();
        ASSERT_EQ(setenv("NVR_ROOT", g_root->path().c_str(), 1), 0);
        ASSERT_EQ(nvr::device_root(), g_root->path());
    }
    // Resetting the optional ends the DeviceRoot only after the last test, since the overflow test
    // reads the debug log kept inside it.
    void TearDown() override { g_root.reset(); }
};
// Registering during static initialisation puts the environment in place before the tests run;
// googletest takes ownership of the object, so it is not deleted here.
const ::testing::Environment* const g_device_root =
    ::testing::AddGlobalTestEnvironment(new DeviceRootEnvironment);

// Returns the whole debug log as one string; when the file cannot be opened nothing is copied and
// the result is empty.
std::string debug_log_text() {
    std::ifstream in(nvr::device_path("/mnt/nand/cgi_log.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string g_called;

// The two handlers return 1 and 2, so DispatchWebReq's result also tells which one ran; g_called
// keeps the text each received.
int record_a(char* text) {
    g_called = std::string("a:") + text;
    return 1;
}
int record_b(char* text) {
    g_called = std::string("b:") + text;
    return 2;
}

// Removes what a test registered, whatever happened in it.
class RegistryTest : public ::testing::Test {
  protected:
    // The registry is shared by the whole process: every table added in a test, refused ones
    // included, is unregistered here, so the ModuleOrder count later sees only the module tables.
    void TearDown() override {
        for (auto& table : registered_) WebResUnregister(table.data(), int(table.size()));
    }
    // Keeps the table in registered_ for TearDown, then returns WebResRegister's result: 0 when
    // stored, -1 when refused.
    int add(std::vector<WebReq> table) {
        registered_.push_back(std::move(table));
        auto& t = registered_.back();
        return WebResRegister(t.data(), int(t.size()));
    }
    std::vector<std::vector<WebReq>> registered_;
};

// Scans all MAX_WEBREQ_COUNT slots and returns the first whose id equals `id` exactly, or -1; free
// slots come back from WebResSlot as null and are skipped.
int slot_of(const char* id) {
    for (int i = 0; i < MAX_WEBREQ_COUNT; i++) {
        const WebReq* slot = WebResSlot(i);
        if (slot && std::strcmp(slot->id, id) == 0)
            return i;
    }
    return -1;
}

TEST_F(RegistryTest, DispatchCallsTheHandlerOfTheExactId) {
    ASSERT_EQ(add({{"/t100", record_a}, {"/t101", record_b}}), 0);
    char text[] = "x=1";
    EXPECT_EQ(DispatchWebReq("/t101", text), 2);
    EXPECT_EQ(g_called, "b:x=1");
    g_called.clear();
    // Case, a prefix, a longer id, a missing slash, the empty id and a trailing space: none of
    // these may reach a handler.
    for (const char* other : {"/T100", "/t10", "/t1000", "t100", "", "/t100 "}) {
        DispatchWebReq(other, text);
        EXPECT_EQ(g_called, "") << other;
    }
    EXPECT_EQ(DispatchWebReq(nullptr, text), -1);
}

TEST_F(RegistryTest, IdsOfEightCharactersOrMoreNeverMatch) {
    ASSERT_EQ(add({{"/abcdef", record_a}}), 0);
    char text[] = "";
    g_called.clear();
    // Both start with the registered "/abcdef", yet at 8 and 9 characters neither reaches its
    // handler.
    DispatchWebReq("/abcdefg", text);
    DispatchWebReq("/abcdefgh", text);
    EXPECT_EQ(g_called, "");
    DispatchWebReq("/abcdef", text);
    EXPECT_EQ(g_called, "a:");
}

TEST_F(RegistryTest, ADuplicateIdIsStoredAndTheLowerSlotWins) {
    int before = WebResUsedCount();
    ASSERT_EQ(add({{"/dup", record_a}}), 0);
    ASSERT_EQ(add({{"/dup", record_b}}), 0);
    EXPECT_EQ(WebResUsedCount(), before + 2);
    char text[] = "q";
    DispatchWebReq("/dup", text);
    EXPECT_EQ(g_called, "a:q");
    // Removal takes every slot with that id.
    WebReq dup[] = {{"/dup", record_a}};
    // Unregistering returns 0 and the count falls back by 2 to `before`.
    EXPECT_EQ(WebResUnregister(dup, 1), 0);
    EXPECT_EQ(WebResUsedCount(), before);
}

TEST_F(RegistryTest, EntriesKeepTableOrderAndFillTheLowestFreeSlots) {
    ASSERT_EQ(add({{"/o1", record_a}, {"/o2", record_a}, {"/o3", record_a}}), 0);
    int first = slot_of("/o1");
    ASSERT_GE(first, 0);
    EXPECT_EQ(slot_of("/o2"), first + 1);
    EXPECT_EQ(slot_of("/o3"), first + 2);
    WebReq middle[] = {{"/o2", record_a}};
    WebResUnregister(middle, 1);
    EXPECT_EQ(WebResSlot(first + 1), nullptr);
    // A free slot holds an empty id, and the lookup compares free slots too.
    EXPECT_EQ(FindWebRes(""), FindWebRes("/o1") + 1);
    // The new entry fills the hole at first + 1 rather than going after "/o3".
    ASSERT_EQ(add({{"/o4", record_a}}), 0);
    EXPECT_EQ(slot_of("/o4"), first + 1);
    EXPECT_NE(FindWebRes("/o4"), nullptr);
    EXPECT_EQ(FindWebRes("/o2"), nullptr);
    EXPECT_EQ(FindWebRes(nullptr), nullptr);
}

TEST_F(RegistryTest, RefusesBadArguments) {
    WebReq one[] = {{"/x", record_a}};
    EXPECT_EQ(WebResRegister(nullptr, 1), -1);
    EXPECT_EQ(WebResRegister(one, 0), -1);
    EXPECT_EQ(WebResRegister(one, -3), -1);
    EXPECT_EQ(WebResUnregister(nullptr, 1), -1);
    EXPECT_EQ(WebResUnregister(one, 0), -1);
}

// The registry never holds more than 511 entries: a table that would bring the count to 512
// is refused whole.
TEST_F(RegistryTest, OverflowRefusesTheWholeTable) {
    // A table of exactly free_slots entries would bring the count to MAX_WEBREQ_COUNT and is
    // refused; one entry fewer leaves the count at MAX_WEBREQ_COUNT - 1 and is accepted, after
    // which a single entry is refused again.
    int free_slots = MAX_WEBREQ_COUNT - WebResUsedCount();
    auto make_table = [](int count, char tag) {
        std::vector<WebReq> table(count);
        for (int i = 0; i < count; i++) {
            std::snprintf(table[i].id, sizeof table[i].id, "/%c%d", tag, i);
            table[i].handler = record_a;
        }
        return table;
    };
    int before = WebResUsedCount();
    EXPECT_EQ(add(make_table(free_slots, 'f')), -1);
    EXPECT_EQ(WebResUsedCount(), before);
    EXPECT_EQ(slot_of("/f0"), -1);
    const std::string line =
        "  dispatchreq:62 in : [qen debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)\n";
    std::string log = debug_log_text();
    ASSERT_GE(log.size(), line.size());
    // The refusal writes its line last in the debug log, so only the tail is compared.
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
    // rfind from position 0 can only match at the start, so this checks the log begins with the
    // given prefix.
    EXPECT_EQ(log.rfind("[varko debug] ", 0), 0u);
    EXPECT_EQ(add(make_table(free_slots - 1, 'g')), 0);
    EXPECT_EQ(WebResUsedCount(), MAX_WEBREQ_COUNT - 1);
    EXPECT_EQ(add(make_table(1, 'h')), -1);
}

// The module tables enter the registry in the fixed module order, whatever order the linker
// ran the files' initialisers in.
TEST(ModuleOrder, TablesAreRegisteredInModuleOrder) {
    const std::vector<std::string> expected = {"quick",  "alarm",  "camera", "network",
                                               "ptz",    "record", "status", "storage",
                                               "stream", "system", "video"};
    std::vector<std::string> names;
    for (const ModuleDecl* module : module_order()) names.push_back(module->name);
    EXPECT_EQ(names, expected);

    // Each row's slot must exceed the previous row's, across modules as well as within one table,
    // so the tables lie in the registry in module order.
    int last_slot = -1;
    int total = 0;
    for (const ModuleDecl* module : module_order()) {
        for (const WebReq& row : module->requests) {
            int slot = slot_of(row.id);
            ASSERT_GT(slot, last_slot) << module->name << " " << row.id;
            last_slot = slot;
            total++;
            EXPECT_EQ(WebResSlot(slot)->handler, row.handler) << row.id;
        }
    }
    EXPECT_EQ(WebResUsedCount(), total);
}

TEST(ModuleOrder, NoIdIsRegisteredTwice) {
    std::vector<std::string> ids;
    for (const ModuleDecl* module : module_order()) {
        for (const WebReq& row : module->requests) ids.emplace_back(row.id);
    }
    // After sorting, equal ids sit next to each other, so adjacent_find finds none only when every
    // id is unique.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}  // namespace
