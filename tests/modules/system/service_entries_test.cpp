// Service entries of the maintenance page: language fragments, the factory customisation
// package (real zip archives, encrypted with openssl), bulk camera addressing and the access
// filter.
#include <filesystem>
#include <string>
#include <vector>

#include "core/host.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;

const std::string kOk = text_answer("OK");

// Fragments of one language file. A page's lines sit between a "{//<page>.json" line and a
// "}//<page>.json" line, a sub page is written page=sub, and /json answers the lines between the
// two markers.
const std::string kLanguageFile =
    "{//login.json\n"
    "\"a\": 1,\n"
    "\"b\": 2\n"
    "}//login.json\n"
    "{//setup=net.json\n"
    "\"c\": 3\n"
    "}//setup=net.json\n";

// The query must end in "&" after the page, so "lang=en&page=login" is refused with ERROR PAGE. A
// lang holding "../", a missing file, or a lang last without its "&" gives ERROR LANG. Addressing
// from "10.0.0", with only three parts, answers nothing.
const RequestCase kCases[] = {
    {"LanguagePageNeedsItsAmpersand", "/json", "lang=en&page=login", text_answer("ERROR PAGE.")},
    {"LanguageWithoutPage", "/json", "lang=en&", text_answer("ERROR PAGE.")},
    {"LanguageNameLeavingItsFolder", "/json", "lang=../x&page=p&", text_answer("ERROR LANG.")},
    {"LanguageWithoutFile", "/json", "lang=fr&page=login&", text_answer("ERROR LANG.")},
    {"LanguageWithoutAmpersand", "/json", "page=login&lang=en", text_answer("ERROR LANG.")},
    {"AddressingWithBadJson", "/ipc", "{startip", ""},
    {"AddressingFromNoAddress", "/ipc", R"({"startip": "10.0.0", "chnNum": 1, "chnFre": 1})", ""},
    {"AccessFilterWithBadJson", "/6301", "{filterEnable", ""},
    {"AccessFilterDefaults", "/6300", "",
     json_answer(R"({ "filterEnable": 0, "filterType": 1, "filterList": [ ] })")},
};
INSTANTIATE_TEST_SUITE_P(ServiceEntries, RequestCases, ::testing::ValuesIn(kCases), case_name);

// The first word is the program. The argv pointers borrow from words, the by-value parameter, so
// they stay valid for the call, and the trailing null ends the list as exec-style argv requires.
// It returns true only on exit status 0.
bool run_tool(std::vector<std::string> words) {
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return run_program(argv.data()) == 0;
}

class ServiceEntries : public ModuleTest {
  protected:
    // Puts en.json under the device's web folder for the /json cases, and makes a work folder
    // outside /tmp so that building packages never trips the empty-/tmp checks.
    void SetUp() override {
        ModuleTest::SetUp();
        fs::create_directories(device_path("/opt/app/www/webfile/json"));
        write_file(device_path("/opt/app/www/webfile/json/en.json"), kLanguageFile);
        work_ = device_path("/var/run/fixture");
        fs::create_directories(work_);
    }

    std::string work(const std::string& name) const { return work_ + "/" + name; }

    // A zip archive of the files (stored under their base names; links kept as links).
    std::string zip_of(const std::vector<std::string>& files) {
        // -j stores base names only and -y stores symlinks as links. The old pkg.zip is removed
        // first because zip would otherwise add to the existing archive.
        std::vector<std::string> words{"zip", "-q", "-j", "-y", work("pkg.zip")};
        words.insert(words.end(), files.begin(), files.end());
        fs::remove(work("pkg.zip"));
        EXPECT_TRUE(run_tool(words));
        return file_contents(work("pkg.zip"));
    }

    // The package the page uploads: Base64 of the vector and the archive encrypted with
    // AES-256-CBC under the key text padded with zero bytes.
    std::string package_of(const std::string& archive, const std::string& key) {
        std::string key_hex;
        char digits[3];
        // Builds the 64 hex digits of a 32-byte key: each byte is the key text's byte, or zero
        // past its end. For example, "another key" (11 bytes) gives 22 digits followed by 42
        // zeros, and text longer than 32 bytes is cut.
        for (std::size_t i = 0; i < 32; ++i) {
            std::snprintf(digits, sizeof digits, "%02x",
                          i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
            key_hex += digits;
        }
        // A fixed vector. With -K and -iv, openssl enc uses key and vector as given and writes no
        // salt header, so the cipher file holds only the encrypted archive.
        const std::string vector_hex = "00112233445566778899aabbccddeeff";
        write_file(work("plain"), archive);
        EXPECT_TRUE(run_tool({"openssl", "enc", "-aes-256-cbc", "-K", key_hex, "-iv", vector_hex,
                              "-in", work("plain"), "-out", work("cipher")}));
        // Turns the 32 hex digits into 16 raw bytes, which go in front of the ciphertext in the
        // uploaded package.
        std::string vector;
        for (std::size_t i = 0; i < vector_hex.size(); i += 2)
            vector += static_cast<char>(std::stoi(vector_hex.substr(i, 2), nullptr, 16));
        write_file(work("raw"), vector + file_contents(work("cipher")));
        // The package is the Base64 text of vector plus ciphertext, exactly as openssl writes it.
        EXPECT_TRUE(run_tool({"openssl", "base64", "-in", work("raw"), "-out", work("b64")}));
        return file_contents(work("b64"));
    }

    CgiResult upload_oem(const std::string& package, const std::string& query) {
        return ModuleTest::run(upload_request("/oem", "package.bin", package, query));
    }

    // The folder where an accepted package is unpacked.
    std::string oem(const std::string& name) const { return device_path("/mnt/nand2/" + name); }

    std::string camera_address(int channel) {
        JsonPtr camera = parse_json(db("dump camera " + std::to_string(channel)));
        return text_member(camera.get(), "ip_addr");
    }

    const std::string kKey = "0123456789abcdef0123456789abcdef";
    std::string work_;
};

TEST_F(ServiceEntries, LanguageFragments) {
    // A page that has no fragment in the file answers an empty JSON body, not an error.
    EXPECT_EQ(get("/json", "lang=en&page=login&").out, json_answer("{\n\"a\": 1,\n\"b\": 2\n\n}"));
    EXPECT_EQ(get("/json", "lang=en&page=setup&sub=net&").out, json_answer("{\n\"c\": 3\n\n}"));
    EXPECT_EQ(get("/json", "lang=en&page=none&").out, json_answer(""));
}

TEST_F(ServiceEntries, GoodPackageIsUnpacked) {
    write_file(work("logo.txt"), "oem logo");
    std::string package = package_of(zip_of({work("logo.txt")}), kKey);
    // The key travels in the query as aes=. The extra x=1 before it shows the key need not be the
    // first field.
    EXPECT_EQ(upload_oem(package, "x=1&aes=" + kKey).out, kOk);
    EXPECT_EQ(file_contents(oem("logo.txt")), "oem logo");
    // oem_upload appears beside the unpacked files only after success, and
    // RefusedPackagesWriteNothing checks its absence.
    EXPECT_TRUE(fs::exists(oem("oem_upload")));
    EXPECT_TRUE(fs::is_empty(device_path("/tmp"))) << "upload and archive removed";
}

TEST_F(ServiceEntries, RefusedPackagesWriteNothing) {
    write_file(work("logo.txt"), "oem logo");
    std::string archive = zip_of({work("logo.txt")});
    // An entry named "../x": a file of a four-character name renamed inside the archive.
    write_file(work("QQ_x"), "outside");
    std::string climbing = zip_of({work("QQ_x")});
    // Rewrites every occurrence, which covers both the local and the central directory name. The
    // new name has the same four characters, so every offset in the archive stays valid.
    for (std::size_t at = climbing.find("QQ_x"); at != std::string::npos;
         at = climbing.find("QQ_x", at))
        climbing.replace(at, 4, "../x");
    // A link to /etc, kept as a link by -y. Its archive is refused even though logo.txt beside it
    // is an ordinary entry.
    fs::create_symlink("/etc", work("lnk"));
    std::string linked = zip_of({work("lnk"), work("logo.txt")});

    // WrongKey encrypts under a key other than the one the query names, and NotAnArchive decrypts
    // cleanly to bytes that are no zip.
    const std::pair<const char*, std::string> refused[] = {
        {"WrongKey", package_of(archive, "another key")},
        {"NotAnArchive", package_of(std::string(4000, 'z'), kKey)},
        {"EntryLeavingTheFolder", package_of(climbing, kKey)},
        {"LinkEntry", package_of(linked, kKey)},
        {"NotBase64", "!!!!"},
    };
    for (const auto& [name, package] : refused)
        EXPECT_EQ(upload_oem(package, "aes=" + kKey).out, text_answer("ERROR")) << name;
    // A correct package whose key is sent under another field name: without aes= the upload is
    // refused.
    EXPECT_EQ(upload_oem(package_of(archive, kKey), "key=" + kKey).out, text_answer("ERROR"))
        << "no aes=";
    EXPECT_FALSE(fs::exists(oem("logo.txt")));
    EXPECT_FALSE(fs::exists(oem("lnk")));
    // Where an entry named "../x" would land if it left the OEM folder.
    EXPECT_FALSE(fs::exists(device_path("/mnt/x")));
    EXPECT_FALSE(fs::exists(oem("oem_upload")));
    EXPECT_TRUE(fs::is_empty(device_path("/tmp")));
}

TEST_F(ServiceEntries, CamerasAreAddressedInRuns) {
    // With chnNum 2 and chnFre 4, each address goes to four consecutive channels: 0 to 3 get .100,
    // 4 to 7 get .101, and channel 8, past both runs, is not given .101.
    EXPECT_EQ(post("/ipc", R"({"startip": "10.0.0.100", "chnNum": 2, "chnFre": 4})").out, kOk);
    for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(camera_address(channel), "10.0.0.100");
    for (int channel = 4; channel < 8; ++channel) EXPECT_EQ(camera_address(channel), "10.0.0.101");
    EXPECT_NE(camera_address(8), "10.0.0.101");
}

TEST_F(ServiceEntries, AddressingStopsAtTheLimits) {
    // A huge count stops at the camera limit at once.
    db("set-param max_cameras 4");
    EXPECT_EQ(post("/ipc", R"({"startip": "10.0.1.1", "chnNum": 2147483647, "chnFre": 1})").out,
              kOk);
    // With chnFre 1, channel n gets the start plus n, so channel 3 is .4. Channel 4 is past the
    // limit of four and is left without .5, although the count asked for far more.
    EXPECT_EQ(camera_address(3), "10.0.1.4");
    EXPECT_NE(camera_address(4), "10.0.1.5");
    // The last octet stops at 255.
    db("set-param max_cameras 32");
    // Starting at .254 with five channels, channel 0 gets .254 and channel 1 gets .255. The run
    // then stops, so channel 2 gets no address of 10.0.2 at all, with no wrap.
    EXPECT_EQ(post("/ipc", R"({"startip": "10.0.2.254", "chnNum": 5, "chnFre": 1})").out, kOk);
    EXPECT_EQ(camera_address(1), "10.0.2.255");
    EXPECT_NE(camera_address(2).substr(0, 7), "10.0.2.");
}

TEST_F(ServiceEntries, AccessFilterKeepsTheFirstHundredAddresses) {
    std::string list;
    for (int i = 0; i < 101; ++i) {
        list += std::string(i ? "," : "") + R"({"address_type": 0, "address": "10.1.0.)" +
                std::to_string(i) + R"("})";
    }
    EXPECT_EQ(
        post("/6301", R"({"filterEnable": 1, "filterType": 0, "filterList": [)" + list + "]}").out,
        kOk);
    // Saving the filter tells the daemon exactly once.
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1722}));
    // /6300 answers kJsonHeader and then the JSON, so the header is cut off before parsing.
    JsonPtr answer = parse_json(get("/6300").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "filterEnable"), 1);
    EXPECT_EQ(int_member(answer.get(), "filterType"), 0);
    json_object* stored = json_object_object_get(answer.get(), "filterList");
    ASSERT_EQ(json_object_array_length(stored), 100u);
    EXPECT_EQ(text_member(json_object_array_get_idx(stored, 99), "address"), "10.1.0.99");
}

}  // namespace
}  // namespace modtest
