// qvdb_admin, run as the run command and the module tests run it, on the test's device root:
// one command per argument vector, or one per line on standard input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/harness/cgi_harness.h"
#include "tests/qvdb/qvdb_test_support.h"

extern char** environ;

namespace {

using qvdb_test::FreshDevice;

// Result of one child run. status stays -1 unless the child was spawned, waited on and exited
// normally, in which case it holds the exit code. A short write of the input sets -2 first, and a
// normal exit then replaces it. out holds everything the child wrote to standard output.
struct Output {
    int status = -1;
    std::string out;
};

// Reads until read returns 0 or an error and keeps every byte. It returns only once every copy of
// the pipe's write end is closed, so the caller must close its own copy first.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
}

// Runs the tool (or another program, `program` first in args) with `input` on standard input.
Output run_program(std::vector<std::string> args, const std::string& input = "") {
    // in carries the input from the parent to the child, and out carries the child's standard
    // output back. If either pipe fails, the empty Output is returned, with status -1 and no text.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the read end of in becomes standard input and the write end of out becomes
    // standard output. Standard error goes to /dev/null, so only standard output is ever compared.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child's copy of the input write end is closed so that it sees end of file once the
    // parent closes its own copy.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    // The argv pointers point into args, which is why args is taken by value and not const. It
    // must outlive the spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], so a bare name such as sqlite3 works as well as a
    // full path.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // These two closes are what let drain see end of file once the child exits. If the parent kept
    // out[1] open, drain would block forever.
    close(in[0]);
    close(out[1]);
    Output result;
    if (spawned == 0) {
        // The whole input is written in one call before any output is read.
        if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
            result.status = -2;
    }
    // Closing this end ends the child's standard input, which is how the one-command-per-line mode
    // reaches its last line.
    close(in[1]);
    result.out = drain(out[0]);
    close(out[0]);
    int status = 0;
    // A child ended by a signal leaves status at -1, or at -2 after a short write.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// Builds the tool's argument vector with nvr::test::launch_command for QVDB_ADMIN_PATH, then runs
// it.
Output admin(std::vector<std::string> args, const std::string& input = "") {
    return run_program(nvr::test::launch_command(QVDB_ADMIN_PATH, std::move(args)), input);
}

// For cases where only the exit code matters; the tool gets no input.
int run_admin(std::vector<std::string> args) {
    return admin(std::move(args)).status;
}

class AdminToolTest : public FreshDevice {};

// A second adduser for the same name replaces the password rather than adding a user, so the count
// is 2. The upper-case hex password is accepted. The optional fourth argument sets the type.
// Without that argument the user gets type 0 with every right on: all 64 channel characters '1',
// the flag fields 1 and masks[3] all ones.
TEST_F(AdminToolTest, AddUserCreatesAnAdministratorWithEveryRightAndReplacesItsPassword) {
    ASSERT_EQ(run_admin({"adduser", "admin", "21232F297A57A5A743894A0E4A801FC3"}), 0);
    ASSERT_EQ(run_admin({"adduser", "admin", "00000000000000000000000000000001"}), 0);
    ASSERT_EQ(run_admin({"adduser", "operator", "0123456789abcdef0123456789abcdef", "2"}), 0);

    EXPECT_EQ(read_user_count(kConfigDbPath), 2);
    user_record u{};
    // Starting from -1 proves the read itself wrote id 0, rather than the zero left by u{}.
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "admin"), 0);
    EXPECT_EQ(u.id, 0);
    EXPECT_STREQ(u.password, "00000000000000000000000000000001");
    EXPECT_EQ(u.type, 0);
    EXPECT_EQ(std::string(u.localliveview), std::string(64, '1'));
    EXPECT_EQ(u.local_live_view, 1);
    EXPECT_EQ(u.remote_shutdown, 1);
    EXPECT_EQ(u.masks[3], 0xFFFFFFFFu);
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "operator"), 0);
    EXPECT_EQ(u.type, 2);
}

// Exit code 2 marks a malformed command line. The cases are: no command, a missing password, 31
// hex digits, a non-hex digit, an empty or 64-character name, type 4 or a non-numeric type,
// set-param without a value, put without a body or with a non-numeric key, and an unknown command.
// The user count of 0 shows that no case, not even a partly valid one, stored anything.
TEST_F(AdminToolTest, RefusesBadArgumentsWithoutStoringAnything) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"adduser", "admin"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fcg"},
        {"adduser", "", "21232f297a57a5a743894a0e4a801fc3"},
        {"adduser", std::string(64, 'n'), "21232f297a57a5a743894a0e4a801fc3"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc3", "4"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc3", "x"},
        {"set-param", "model"},
        {"put", "camera"},
        {"put", "camera", "x", "{}"},
        {"remove", "admin"},
    };
    // The argument count is printed so a failing case can be told apart.
    for (const auto& args : refused) EXPECT_EQ(run_admin(args), 2) << args.size();
    EXPECT_EQ(read_user_count(kConfigDbPath), 0);
}

// Each line is plate|list, sorted by plate text whatever order the batch was written in. An empty
// list prints nothing. With "1 1" only the second line of the full listing is printed. A negative
// or non-numeric bound is a usage error, code 2.
TEST_F(AdminToolTest, PlatesListsThePlateListsInPlateOrder) {
    EXPECT_EQ(admin({"plates"}).out, "");
    anpr_list_entry entries[] = {{"white", "CD-456"}, {"black", "AB 123"}, {"black", "EF789"}};
    ASSERT_EQ(write_anpr_list_replace_batch(kAnprDbPath, entries, 3), 0);
    EXPECT_EQ(admin({"plates"}).out, "AB 123|black\nCD-456|white\nEF789|black\n");
    EXPECT_EQ(admin({"plates", "1", "1"}).out, "CD-456|white\n");
    EXPECT_EQ(admin({"plates", "-1"}).status, 2);
    EXPECT_EQ(admin({"plates", "0", "x"}).status, 2);
}

// Plain numbers such as 64 are stored as SQLite integers. "007" reads back with its leading zeros,
// so it keeps its text. A missing key gives code 1, a failed lookup, not code 2.
TEST_F(AdminToolTest, ParametersAreStoredAsIntegersWhenNumericAndReadBack) {
    ASSERT_EQ(run_admin({"set-param", "max_cameras", "64"}), 0);
    ASSERT_EQ(run_admin({"set-param", "software_version", "7x.7.1.0 beta"}), 0);
    ASSERT_EQ(run_admin({"set-param", "poepsd", "007"}), 0);
    EXPECT_EQ(get_param_int(kConfigDbPath, "max_cameras", 0), 64);
    EXPECT_EQ(admin({"get-param", "software_version"}).out, "7x.7.1.0 beta\n");
    EXPECT_EQ(admin({"get-param", "poepsd"}).out, "007\n");
    EXPECT_EQ(admin({"get-param", "nosuch"}).status, 1);
    qvdb_test::RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT typeof(value) FROM param WHERE key = 'max_cameras'"), "integer");
}

TEST_F(AdminToolTest, PutKeepsFactoryValuesForAbsentMembersAndDumpPrintsWholeRecords) {
    // Only two members are given; dump prints every member in a fixed order, and the others show
    // their factory values, such as sync_interval 1440.
    ASSERT_EQ(run_admin({"put", "time", R"({"ntp_enable":1,"time_zone":"CST-8"})"}), 0);
    EXPECT_EQ(admin({"dump", "time"}).out,
              R"({"ntp_enable":1,"dst_enable":0,"time_zone":"CST-8","time_zone_name":"UTC",)"
              R"("ntp_server":"pool.ntp.org","sync_enable":0,"sync_interval":1440,"sync_pc":0})"
              "\n");

    // The key can sit in the body as "id" or come before it as an argument. In both forms, members
    // left out, such as type, keep their factory value 1.
    ASSERT_EQ(run_admin({"put", "camera", R"({"id":5,"ip_addr":"10.0.0.5","protocol":1})"}), 0);
    ASSERT_EQ(run_admin({"put", "camera", "6", R"({"ip_addr":"10.0.0.6"})"}), 0);
    camera_record camera;
    ASSERT_EQ(read_camera(kConfigDbPath, &camera, 6), 0);
    EXPECT_STREQ(camera.ip_addr, "10.0.0.6");
    EXPECT_EQ(camera.type, 1);
    Output one = admin({"dump", "camera", "5"});
    EXPECT_NE(one.out.find(R"("id":5,"type":1,"enable":0)"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find(R"("ip_addr":"10.0.0.5")"), std::string::npos);

    // Every key of the table: 64 channels, factory values where nothing was stored.
    Output all = admin({"dump", "camera"});
    // One line per channel 0..63, though only channels 5 and 6 were stored.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 64);
    EXPECT_NE(all.out.find(R"({"id":63,)"), std::string::npos);

    // A store whose record does not carry its key; the schedule prints only its set plans.
    ASSERT_EQ(run_admin({"put", "smart_event_mail_schedule", "3", "8",
                         R"({"days":[[1,[[0,"08:00","18:00",1]],1]]})"}),
              0);
    EXPECT_EQ(admin({"dump", "smart_event_mail_schedule", "3", "8"}).out,
              R"({"_id":3,"_sub":8,"days":[[1,[[0,"08:00","18:00",1]],1,0]]})"
              "\n");
}

// Exit code 1 marks a well-formed command whose content is rejected. The cases are: an unknown
// kind or member, a wrong JSON type, the reserved member, channel 64, day index 8, a malformed
// plan or day, alarm_in key 16, a body that is not JSON, and dumps of a key or kind the tool
// refuses. The empty rec table shows that none of them wrote a record.
TEST_F(AdminToolTest, PutRefusesUnknownKindsFieldsWrongTypesAndKeysOutsideTheTable) {
    const std::vector<std::vector<std::string>> refused = {
        {"put", "nosuch", "{}"},
        {"put", "camera", R"({"nosuch":1})"},
        {"put", "camera", R"({"ip_addr":5})"},
        {"put", "camera", R"({"enable":"1"})"},
        {"put", "camera", R"({"reserved":[0]})"},
        {"put", "camera", R"({"id":64})"},
        {"put", "motion_effective_schedule", R"({"days":[[8]]})"},
        {"put", "motion_effective_schedule", R"({"days":[[0,[[0,"a","b",1,2]]]]})"},
        {"put", "motion_effective_schedule", R"({"days":[[0,[[0,1]]]]})"},
        {"put", "motion_effective_schedule", R"({"days":[{"i":0}]})"},
        {"put", "alarm_in", "16", "{}"},
        {"put", "camera", "not json"},
        {"dump", "camera", "64"},
        {"dump", "alarm_chnIn4_whiteled_esche"},
    };
    for (const auto& args : refused) EXPECT_EQ(run_admin(args), 1) << args[1] << " " << args.back();
    qvdb_test::RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM rec"), "0");
}

// Lines starting with # are skipped. The words after the key are joined, so "NVR 64 pro" becomes
// one value and the camera JSON with spaces stays one body. The failing put does not stop later
// lines, but it makes the whole run exit 1. Only adduser, get-param and dump print anything.
TEST_F(AdminToolTest, StandardInputRunsOneCommandPerLineAndReportsTheFailingOnes) {
    Output result = admin({"-"},
                          "adduser admin 21232f297a57a5a743894a0e4a801fc3\n"
                          "# a comment\n"
                          "set-param model NVR 64 pro\n"
                          "put camera 7 {\"ip_addr\": \"10.0.0.7\", \"user_name\": \"a b\"}\n"
                          "put nosuch {}\n"
                          "get-param model\n"
                          "dump osd 7\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "id=0\n"
              "NVR 64 pro\n"
              R"({"id":7,"name":"CAM8","show_name":0,"show_date":0,"show_week":0,"date_format":0,)"
              R"("time_format":0,"date_pos_x":0.0,"date_pos_y":0.0,"name_pos_x":0.0,)"
              R"("name_pos_y":0.0,"alpha":0})"
              "\n");
    camera_record camera;
    ASSERT_EQ(read_camera(kConfigDbPath, &camera, 7), 0);
    // The space inside the JSON string survived the splitting of the line into words.
    EXPECT_STREQ(camera.user_name, "a b");
}

// views prints SQL that sqlite3 runs through -cmd before the queries. This gives one row per
// stored record with the body's members as columns: the empty user_name ends the camera row, and
// $[0][2] of [0,9,4,1,30] is 4 for key 9. The views are temporary, since the file itself holds no
// view.
TEST_F(AdminToolTest, ViewsShowEveryKindBySqliteAndAreNotStored) {
    ASSERT_EQ(run_admin({"put", "camera", R"({"id":2,"ip_addr":"10.0.0.2","manage_port":8000})"}),
              0);
    ASSERT_EQ(
        run_admin({"put", "alarm_chnIn3_white_led_params", "9", R"({"entries":[[0,9,4,1,30]]})"}),
        0);
    std::string views = admin({"views"}).out;
    Output shown =
        run_program({"sqlite3", "-cmd", views, qvdb_test::device_file(kConfigDbPath),
                     "SELECT id, ip_addr, manage_port, user_name FROM camera;"
                     "SELECT id, entries ->> '$[0][2]' FROM alarm_chnIn3_white_led_params;"
                     "SELECT count(*) FROM sqlite_temp_master WHERE type = 'view';"});
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("2|10.0.0.2|8000|\n9|4\n"), std::string::npos) << shown.out;
    qvdb_test::RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'view'"), "0");
}

}  // namespace
