// The status pages: interfaces, throughput, camera streams, events, storage totals, channel
// support and the users signed in.
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/qvdb/qvdb.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

// Copies text through snprintf, so a text longer than the field is cut to N-1 characters and the
// field always ends with a terminator.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// Starts from a zeroed record, so every field not set here stays zero; only id, name, address and
// state differ between interfaces, and the rest is the same for each.
netif_status_record interface(int id, const char* name, const char* address, int state) {
    netif_status_record record{};
    set_text(record.ifname, name);
    record.id = id;
    record.state = state;
    record.speed_mode = 2;
    record.duplex = 1;
    record.enable = 1;
    set_text(record.ip_addr, address);
    // The last MAC octet is (id + 1) % 100 printed as two decimal digits, so id 0 gives "…:01" and
    // id 1 gives "…:02".
    std::snprintf(record.mac, sizeof record.mac, "02:00:5E:10:00:%02d", (id + 1) % 100);
    set_text(record.primary_dns, "192.168.1.1");
    set_text(record.second_dns, "8.8.8.8");
    set_text(record.gateway, "192.168.1.1");
    set_text(record.netmask, "255.255.255.0");
    record.mtu = 1500;
    record.ip6_mode = 1;
    // The IPv6 address ends in id + 1 in decimal, so eth1 (id 1) gets "fe80::200:5eff:fe10:2".
    std::snprintf(record.ip6_address, sizeof record.ip6_address, "fe80::200:5eff:fe10:%d", id + 1);
    record.ip6_prefix = 64;
    return record;
}

// Appends each record's serialized bytes in list order; record_bytes fixes the layout of one
// record, and an empty list gives an empty payload.
template <typename Record>
std::vector<uint8_t> records_bytes(std::initializer_list<Record> records) {
    std::vector<uint8_t> bytes;
    for (const Record& record : records) {
        std::vector<uint8_t> one = record_bytes(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Two interfaces: eth0 up, eth1 down.
std::vector<uint8_t> interfaces(std::span<const uint8_t>) {
    return records_bytes(
        {interface(0, "eth0", "192.168.1.10", 1), interface(1, "eth1", "10.0.0.10", 0)});
}

std::vector<uint8_t> throughput(std::span<const uint8_t>) {
    // The speed records are filled positionally, in the declared field order of
    // netif_speed_record.
    netif_speed_record eth0{"eth0", 1200, 3400, 0};
    netif_speed_record eth1{"eth1", 0, 0, 1};
    return records_bytes({eth0, eth1});
}

// The channels of the cameras enabled in the configuration database are connected, in channel
// order: a 1080p main stream and a D1 sub stream each.
std::vector<uint8_t> camera_streams(std::span<const uint8_t>) {
    std::vector<uint8_t> bytes;
    // Channels whose read fails (non-zero return) or whose camera has enable 0 give no record, so
    // the payload can be empty and each record carries its own channel number.
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        camera_record camera{};
        if (read_camera(kConfigDbPath, &camera, channel) != 0 || camera.enable == 0)
            continue;
        camera_status_record status{};
        status.main = {1920, 1080, 25, 4096, 1, 0, 1};
        status.sub = {704, 576, 15, 512, 1, 0, 1};
        status.record_on = 1;
        // Odd channels report alarm_on 1 and even channels 0.
        status.alarm_on = channel % 2;
        status.channel = channel;
        std::vector<uint8_t> one = record_bytes(status);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// Video loss on channel 1, motion on channels 0 and 63, alarm input 0 and output 1 active,
// people counted on channel 0, camera alarm input 0 of channel 2 active.
std::vector<uint8_t> event_status(std::span<const uint8_t>) {
    // make_unique value-initializes the record, so every word not set below is zero.
    auto record = std::make_unique<event_status_record>();
    int32_t* words = record->words;
    words[0] = 1 << 1;
    words[2] = 1;
    // Converting the unsigned constant leaves only bit 31 set, which is INT32_MIN in the signed
    // word.
    words[3] = static_cast<int32_t>(0x80000000u);
    words[4] = 1 << 1;
    words[5] = 1;
    words[24] = 12;
    words[25] = 7;
    words[152] = 1 << 2;
    return record_bytes(*record);
}

// Only channels 0 to 3 are marked supported, with type 1, 2, 1, 2 from channel % 2 + 1; the rest
// of the block stays zero.
std::vector<uint8_t> channel_support(std::span<const uint8_t>) {
    auto block = std::make_unique<channel_support_block>();
    for (int channel = 0; channel < 4; ++channel) {
        block->channels[channel].support = 1;
        block->channels[channel].type = channel % 2 + 1;
    }
    return record_bytes(*block);
}

// The users of the sessions the configuration database holds, with the wall time of their
// sign-in (sessions count boot time).
std::vector<uint8_t> online_users(std::span<const uint8_t>) {
    // Room for (kLinkSessionOwner + 1) × kSessionsPerOwner sessions; read_all is given this
    // capacity.
    std::vector<session_record> sessions(kLinkSessionOwner * kSessionsPerOwner + kSessionsPerOwner);
    // Only the first count entries are used below, so if read_all leaves count at 0 the answer is
    // empty.
    int count = 0;
    qvdb::read_all(kConfigDbPath, qvdb::kSession, sessions.data(),
                   static_cast<int>(sessions.size()), &count);
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    std::time_t now = std::time(nullptr);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        const session_record& session = sessions[static_cast<std::size_t>(i)];
        // A session with an empty id_hash is treated as an unused slot.
        if (session.id_hash[0] == '\0')
            continue;
        online_user_record user{};
        // The precisions cap how much of session.user and session.address is read, even without a
        // terminator.
        std::snprintf(user.user_name, sizeof user.user_name, "%.63s", session.user);
        std::snprintf(user.ip_addr, sizeof user.ip_addr, "%.45s", session.address);
        // session.created is on the boot clock, so the sign-in time is now minus the session's
        // age. With boot at 5000 s and created at 4400 s, login is ten minutes before now.
        std::time_t login = now - (boot.tv_sec - session.created);
        std::tm local{};
        localtime_r(&login, &local);
        std::strftime(user.login_time, sizeof user.login_time, "%Y-%m-%d %H:%M:%S", &local);
        std::vector<uint8_t> one = record_bytes(user);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

// answer_built calls its builder for each request. The storage row's three words are built once,
// when this table is initialized, and sent unchanged.
const AnswerRows kStatusAnswers{
    answer_built<netif_status_msg>(interfaces),
    answer_built<netif_speed_msg>(throughput),
    answer_built<camera_status_msg>(camera_streams),
    answer_built<event_status_msg>(event_status),
    answer<storage_status_msg>(int32_words({2000000, 1500000, 500000})),
    answer_built<channel_support_msg>(channel_support),
    answer_built<online_users_msg>(online_users),
};

}  // namespace
