// The kinds of operation (sub types) and the areas they touch (parameter types) that the
// operation log records carry. One number serves many pages: name it by what happened, not by
// the page that first sent it. Add a code here when a page needs one.
#pragma once

#include <cstdint>

enum class LogOperation : int64_t {
    Restart = 200,             // the recorder is about to restart
    SignIn = 201,              // a user signed in
    GeneralSettings = 202,     // general system settings saved
    Upgrade = 203,             // firmware upgrade started
    SettingsChanged = 204,     // a settings area was changed
    StreamAction = 205,        // an action on a channel's live or playback stream
    PtzControl = 206,          // a PTZ command
    DiskFormat = 207,          // a disk was formatted
    LiveView = 208,            // live view of a channel
    Playback = 209,            // a playback session started
    CameraAdded = 210,         // a camera was added to a channel
    CameraDeleted = 211,       // a camera was removed from a channel
    CameraChanged = 212,       // a camera's network settings were changed
    ConfigExport = 213,        // the configuration was exported
    ConfigImport = 214,        // a configuration was imported
    FactoryRestore = 215,      // factory settings restored
    LiveImage = 217,           // live image values changed
    NetworkDiskAdded = 219,    // a network disk was added
    NetworkDiskRemoved = 220,  // a network disk was removed
    NetworkDiskChanged = 221,  // a network disk was changed
    DiskRemoved = 224,         // a disk or an array was removed
    TimeSet = 225,             // the clock or time settings were set
    ServerUserAction = 227,    // a stream action of the web server's authenticated user
    IpConflict = 406,          // an address conflict (a record of main type Exception)
};

// Main types of the records: single bits. ModuleLink's records are operations.
enum class LogMainType : int32_t {
    Operation = 4,
    Exception = 32,
};

enum class LogArea : int32_t {
    None = 0,  // the record names no area
    System = 900,
    CameraAdd = 901,
    CameraDelete = 902,
    Camera = 903,
    Ptz = 904,
    RecordMode = 905,
    RecordParameters = 906,
    RecordSchedule = 907,
    VideoLoss = 908,
    Motion = 909,
    AlarmInput = 910,
    AlarmOutput = 911,
    GeneralSettings = 913,
    Network = 914,
    Pppoe = 915,
    Ddns = 916,
    Email = 917,
    Ports = 918,
    Disk = 919,
    Holidays = 920,
    UserAdded = 921,
    UserDeleted = 922,
    CameraIo = 923,
    AudioAlarm = 924,
    AudioFiles = 925,
};
