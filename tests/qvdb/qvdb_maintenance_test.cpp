// The whole configuration: the export is one consistent copy that SQLite reads back, and the
// factory reset keeps exactly what its flags and the device's identity ask for.
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;
using qvdb_test::RawDb;

class MaintenanceTest : public FreshDevice {};

// Writes non-factory values into users, network, port, device, cameras 0 and 63, a white LED
// schedule and three params, so a reset can be checked against each. A failing ASSERT here returns
// only from this helper, not from the test.
void store_a_configured_device() {
    user_record admin{};
    admin.enable = 1;
    std::strcpy(admin.name, "admin");
    ASSERT_EQ(add_user(kConfigDbPath, &admin), 0);
    network_record network;
    ASSERT_EQ(read_network(kConfigDbPath, &network), 0);
    std::strcpy(network.if1_ip, "192.168.7.2");
    ASSERT_EQ(write_network(kConfigDbPath, &network), 0);
    port_record port;
    ASSERT_EQ(read_port(kConfigDbPath, &port), 0);
    port.http_port = 8080;
    ASSERT_EQ(write_port(kConfigDbPath, &port), 0);
    device_record device;
    ASSERT_EQ(read_device(kConfigDbPath, &device), 0);
    std::strcpy(device.model, "NVR-64");
    ASSERT_EQ(write_device(kConfigDbPath, &device), 0);
    for (int channel : {0, 63}) {
        camera_record camera;
        ASSERT_EQ(read_camera(kConfigDbPath, &camera, channel), 0);
        std::strcpy(camera.ip_addr, "10.0.0.9");
        ASSERT_EQ(write_camera(kConfigDbPath, &camera), 0);
    }
    schedule_record schedule{};
    schedule.days[1].plans[2].action = 3;
    ASSERT_EQ(write_whiteled_effective_schedule(kConfigDbPath, &schedule, 5,
                                                "alarm_chnIn2_whiteled_esche"),
              0);
    ASSERT_EQ(set_param_int(kConfigDbPath, "httpsenable", 1), 0);
    ASSERT_EQ(set_param_value(kConfigDbPath, "model", "NVR-64"), 0);
    ASSERT_EQ(set_param_int(kConfigDbPath, "max_cameras", 64), 0);
}

// The target already holds text that is not a database, so the export must replace it. The copy
// must pass integrity_check, hold the stored values and have as many records as the live file. No
// .partial file may remain, and a missing folder gives -1.
TEST_F(MaintenanceTest, ExportWritesOneConsistentCopyThatReplacesTheTarget) {
    store_a_configured_device();
    const char* target = "/tmp/config_export.db";
    qvdb_test::make_parent_folders(qvdb_test::device_file(target));
    FILE* old = std::fopen(qvdb_test::device_file(target).c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("an older export", old);
    std::fclose(old);
    ASSERT_EQ(qvdb_export(kConfigDbPath, target), 0);
    {
        RawDb copy(target);
        EXPECT_EQ(copy.scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(
            copy.scalar("SELECT body ->> '$.ip_addr' FROM rec WHERE kind = 'camera' AND id = 63"),
            "10.0.0.9");
        EXPECT_EQ(copy.scalar("SELECT value FROM param WHERE key = 'model'"), "NVR-64");
        RawDb live;
        EXPECT_EQ(copy.scalar("SELECT count(*) FROM rec"), live.scalar("SELECT count(*) FROM rec"));
    }
    EXPECT_NE(access((qvdb_test::device_file(target) + ".partial").c_str(), F_OK), 0);
    EXPECT_EQ(qvdb_export(kConfigDbPath, "/no/such/folder/x.db"), -1);
}

// Each case closes every handle and deletes the mnt tree, so it starts from an empty device. The
// network and port are reset to "" and 80, and the admin user is kept or removed, according to the
// two flags.
TEST_F(MaintenanceTest, FactoryResetKeepsNetworkAndUsersOnlyWhenAsked) {
    struct Case {
        int keep_network;
        int keep_users;
    } cases[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep_network) + std::to_string(c.keep_users));
        qvdb_close_all();
        qvdb_test::remove_tree(qvdb_test::root() + "/mnt");
        store_a_configured_device();
        ASSERT_EQ(qvdb_factory_reset(kConfigDbPath, c.keep_network, c.keep_users), 0);

        network_record network;
        ASSERT_EQ(read_network(kConfigDbPath, &network), 0);
        EXPECT_STREQ(network.if1_ip, c.keep_network ? "192.168.7.2" : "");
        port_record port;
        ASSERT_EQ(read_port(kConfigDbPath, &port), 0);
        EXPECT_EQ(port.http_port, c.keep_network ? 8080 : 80);
        EXPECT_EQ(read_user_count(kConfigDbPath), c.keep_users ? 1 : 0);

        // Settings always go back to their factory values; what the device is stays.
        camera_record camera;
        ASSERT_EQ(read_camera(kConfigDbPath, &camera, 63), 0);
        EXPECT_STREQ(camera.ip_addr, "");
        schedule_record schedule;
        ASSERT_EQ(read_whiteled_effective_schedule(kConfigDbPath, &schedule, 5,
                                                   "alarm_chnIn2_whiteled_esche"),
                  0);
        EXPECT_EQ(schedule.days[1].plans[2].action, 0);
        EXPECT_EQ(get_param_int(kConfigDbPath, "httpsenable", 0), 0);
        device_record device;
        ASSERT_EQ(read_device(kConfigDbPath, &device), 0);
        EXPECT_STREQ(device.model, "NVR-64");
        EXPECT_EQ(get_param_int(kConfigDbPath, "max_cameras", 0), 64);
        EXPECT_EQ(check_param_key(kConfigDbPath, "alarm_in"), 0);
    }
}

// With keep_users 0, the factory users' file supplies the users, and admin is gone. The type-0
// installer gets local_settings 1 and remote playback on all 64 channels; the type-2 viewer gets
// local_settings 0.
TEST_F(MaintenanceTest, FactoryResetWithoutUsersInstallsTheFactoryUsers) {
    store_a_configured_device();
    oem_user_record installer{};
    installer.id = 2;
    installer.enable = 1;
    installer.type = 0;
    std::strcpy(installer.name, "installer");
    std::strcpy(installer.password, "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(write_user_oem(kOemDbPath, &installer), 0);
    oem_user_record viewer = installer;
    viewer.id = 3;
    viewer.type = 2;
    std::strcpy(viewer.name, "viewer");
    ASSERT_EQ(write_user_oem(kOemDbPath, &viewer), 0);

    ASSERT_EQ(qvdb_factory_reset(kConfigDbPath, 1, 0), 0);
    EXPECT_EQ(read_user_count(kConfigDbPath), 2);
    user_record u{};
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "installer"), 0);
    EXPECT_EQ(u.id, 2);
    EXPECT_STREQ(u.password, installer.password);
    EXPECT_EQ(u.local_settings, 1);
    EXPECT_EQ(std::string(u.remoteplayback), std::string(64, '1'));
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "viewer"), 0);
    EXPECT_EQ(u.type, 2);
    EXPECT_EQ(u.local_settings, 0);
    u.id = -1;
    EXPECT_EQ(read_user_by_name(kConfigDbPath, &u, "admin"), -1);
}

}  // namespace
