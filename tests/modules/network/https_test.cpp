// HTTPS certificates end to end: the stand-in makes real keys, certificates and signing
// requests with openssl; the tests read them with openssl. Installing an upload, deleting, the
// HTTPS switch.
#include <sys/stat.h>

#include <filesystem>

#include "modules/network/network_module.h"
#include "tests/modules/network/network_test_support.h"

using namespace nvr::network;

namespace modtest {
namespace {

namespace fs = std::filesystem;
using modtest::PrintTo;

const std::string kSelfSigned =
    R"({"InstallType": 0, "Country": "CNX", "CommonName": "nvr.example.org", "Validity": 30,)"
    R"( "Password": "", "Province": "Zhe/jiang", "Region": "Hangzhou", "Organization": "Lab",)"
    R"( "Company": "Video", "Email": "admin@example.org", "startTime": "2026-01-01",)"
    R"( "endTime": "2026-01-31"})";
const std::string kSigningRequest =
    R"({"InstallType": 1, "Country": "DE", "CommonName": "request.example.org", "Validity": 30,)"
    R"( "Password": "secret-pass", "Province": "Bayern", "Region": "Munich",)"
    R"( "Organization": "Lab", "Company": "Video", "Email": "req@example.org"})";

// A file name the upload keeps as it is: spaces, "$", backquotes and ";".
const char kHostileName[] = "a b;touch marker$(id)`id`.pem";

// Fixture helpers for the HTTPS tests; every path goes through device_path, so files land under
// the test device root and not on the host.
class HttpsTest : public ModuleTest {
  protected:
    // Maps a name into the certificate folder; ssl("") names the folder itself, which
    // place_certificate creates and the hostile-name test scans.
    std::string ssl(const std::string& name) { return device_path("/mnt/nand/ssl/" + name); }

    // Builds a null-terminated argv for run_program; the c_str pointers stay valid because words
    // is owned by this call until it returns, and only exit status 0 counts as success.
    bool openssl(std::vector<std::string> words) {
        std::vector<const char*> argv{"openssl"};
        for (const std::string& word : words) argv.push_back(word.c_str());
        argv.push_back(nullptr);
        return run_program(argv.data()) == 0;
    }
    // "subject=C = CN, ..." as openssl prints it; "" when the file is no certificate.
    std::string subject_of(const std::string& certificate) {
        // The subject goes to a file and is read back; when openssl fails the empty result makes
        // every find() in the caller fail, and the subject printed beside it shows why.
        std::string out = device_path("/tmp/subject.txt");
        if (!openssl({"x509", "-in", certificate, "-noout", "-subject", "-out", out}))
            return "";
        return file_contents(out);
    }
    // A new self-signed certificate for the common name, as PEM text.
    std::string new_certificate(const std::string& common_name) {
        // The key and certificate go to fixed temporary names under the device /tmp, so two calls
        // in one test reuse and overwrite the same files.
        std::string key = device_path("/tmp/test_key.pem");
        std::string certificate = device_path("/tmp/test_cert.pem");
        EXPECT_TRUE(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
                             certificate, "-days", "2", "-subj", "/CN=" + common_name}));
        // The PEM text is the certificate followed by its unencrypted key (-nodes), which is the
        // form the upload tests send and then compare byte for byte.
        std::string text = file_contents(certificate) + file_contents(key);
        // Both files are removed so the hostile-name test's scan of the device /tmp sees only what
        // the upload left.
        fs::remove(key);
        fs::remove(certificate);
        return text;
    }
    // An installed certificate made here (the tests that do not make one through the daemon);
    // its text.
    std::string place_certificate(const std::string& common_name) {
        std::string text = new_certificate(common_name);
        fs::create_directories(ssl(""));
        write_file(ssl("ssl_cert.pem"), text);
        return text;
    }
    // Sends contents as an upload to "/7084" under file_name; the handler receives the name of the
    // uploaded temporary file.
    CgiResult install(const std::string& file_name, const std::string& contents) {
        return run(upload_request("/7084", file_name, contents));
    }
    // "/7080": the stand-in runs openssl while the page waits, 0.2 s in the test build; on a
    // loaded machine that can take longer, so a late answer is asked for again (twice at the
    // most). The silent daemon has a case of its own.
    CgiResult create(const std::string& request) {
        CgiResult result;
        // At most three attempts; only a "CGI ERROR" answer is retried, so "OK" or "Error" returns
        // at once. For example, two late answers followed by "OK" give "OK", and three late
        // answers give "CGI ERROR".
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Cleared on each attempt so that sent_messages() afterwards holds only the last
            // attempt's messages, which is what the exact type checks count on.
            standin().clear_messages();
            result = post("/7080", request);
            if (result.out != text_answer("CGI ERROR"))
                break;
        }
        return result;
    }
    static bool owner_only(const std::string& path) {
        struct stat info {};
        // Passes only when stat succeeds and no group or other permission bit is set, so a missing
        // file also fails.
        return stat(path.c_str(), &info) == 0 && (info.st_mode & 077) == 0;
    }
};

// Creates a self-signed certificate through the daemon, then checks it with openssl, checks its
// file modes, the message sent and the "/7081" details.
TEST_F(HttpsTest, SelfSignedCertificateReadableByOpenssl) {
    CgiResult result = create(kSelfSigned);
    EXPECT_EQ(result.out, text_answer("OK"));
    std::string subject = subject_of(ssl("ssl_cert.pem"));
    EXPECT_NE(subject.find("C = CN,"), std::string::npos) << subject;
    EXPECT_NE(subject.find("ST = Zhe/jiang"), std::string::npos) << subject;
    EXPECT_NE(subject.find("CN = nvr.example.org"), std::string::npos) << subject;
    EXPECT_TRUE(owner_only(ssl("ssl_cert.pem")));
    EXPECT_TRUE(owner_only(ssl("ssl_key.pem")));

    std::vector<DaemonMessage> sent = sent_messages();
    // Exactly one message, of type 3316; a retry in create() would have cleared any earlier copy.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3316}));
    ssl_params_record params = sent[0].as<create_cert_msg>().params;
    EXPECT_EQ(params.install_type, 0);
    EXPECT_EQ(reply_text(params.country), "CN");  // cut to two letters
    EXPECT_EQ(reply_text(params.common_name), "nvr.example.org");
    EXPECT_EQ(params.validity, 30);
    EXPECT_EQ(reply_text(params.start_time), "2026-01-01");
    EXPECT_EQ(reply_text(params.end_time), "2026-01-31");
    EXPECT_EQ(reply_text(params.password), "");

    // The signing tree, fresh and closed to others.
    EXPECT_EQ(file_contents(ssl("demoCA/serial")), "01\n");
    // A fresh signing tree has an empty index and serial "01".
    EXPECT_EQ(file_contents(ssl("demoCA/index.txt")), "");
    EXPECT_TRUE(fs::is_directory(ssl("demoCA/newcerts")));
    EXPECT_TRUE(owner_only(ssl("demoCA")));

    // The answer starts with kJsonHeader, which is cut off before parsing; the key order is part
    // of the answer and is checked as well.
    JsonPtr details = parse_json(get("/7081").out.substr(kJsonHeader.size()));
    EXPECT_EQ(keys_of(details.get()), (std::vector<std::string>{"enable", "checkfile", "country",
                                                                "common_name", "email", "dates"}));
    EXPECT_EQ(text_member(details.get(), "checkfile"), "OK");
    EXPECT_EQ(text_member(details.get(), "country"), "CN");
    EXPECT_EQ(text_member(details.get(), "common_name"), "nvr.example.org");
    EXPECT_EQ(text_member(details.get(), "email"), "admin@example.org");
    // Only the separator is checked, because the printed dates depend on the clock when the
    // certificate was made.
    EXPECT_NE(text_member(details.get(), "dates").find(" GMT - "), std::string::npos);
}

TEST_F(HttpsTest, SigningRequestVerifiedAndDownloaded) {
    // A stored ssl_params record 2 with another country is set first; the later "/7089" answer
    // shows "DE", so the request's values replace it.
    db("put ssl_params 2 {\"country\": \"old\"}");
    EXPECT_EQ(create(kSigningRequest).out, text_answer("OK"));
    std::string request = ssl("tmp/ssl_cert.csr");
    // -verify checks the request's own signature, so a request that verifies also carries a
    // matching key.
    EXPECT_TRUE(openssl({"req", "-in", request, "-noout", "-verify"}));
    EXPECT_TRUE(owner_only(ssl("tmp/ssl_req_key.pem")));
    // A signing request leaves the installed certificate alone; here there was none, so none
    // appears.
    EXPECT_FALSE(fs::exists(ssl("ssl_cert.pem")));
    ssl_params_record params = daemon_messages_of_type(3316).at(0).as<create_cert_msg>().params;
    EXPECT_EQ(params.validity, 0);  // a request has no validity

    EXPECT_EQ(get("/7089").out, json_answer(json_c_text(R"({"checkfile": "OK", "country_req": "DE",
                  "common_name_req": "request.example.org", "email_req": "req@example.org"})")));
    // The download answers with the raw request file after an attachment header; its name is
    // fixed, whatever the common name.
    EXPECT_EQ(get("/7082").out,
              "Content-Type:application/octet-stream\r\n"
              "Content-Disposition: attachment; filename= ssl_cert.csr\r\n\r\n" +
                  file_contents(request));
}

TEST_F(HttpsTest, DeletingTheRequest) {
    // The request and its key are made here with openssl and not through the daemon, so that only
    // the delete handler is under test.
    fs::create_directories(ssl("tmp"));
    ASSERT_TRUE(openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-keyout", ssl("tmp/ssl_req_key.pem"), "-out",
                         ssl("tmp/ssl_cert.csr"), "-subj", "/CN=deleted.example.org"}));
    EXPECT_EQ(get("/7083").out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3317}));
    EXPECT_FALSE(fs::exists(ssl("tmp/ssl_cert.csr")));
    EXPECT_FALSE(fs::exists(ssl("tmp/ssl_req_key.pem")));
    // After the delete, the details and the download use their two different "no file" spellings,
    // "NOFILE" and "NotFile".
    EXPECT_EQ(get("/7089").out, json_answer(R"({ "checkfile": "NOFILE" })"));
    EXPECT_EQ(get("/7082").out, text_answer("NotFile"));
}

TEST_F(HttpsTest, InstallingAnUploadWithAHostileName) {
    std::string previous = place_certificate("previous.example.org");
    std::string uploaded = new_certificate("uploaded.example.org");
    // Clears the messages from any setup, so the later check sees only the install's message.
    standin().clear_messages();

    EXPECT_EQ(install(kHostileName, uploaded).out, text_answer("OK"));
    EXPECT_EQ(file_contents(ssl("ssl_cert.pem")), uploaded);
    // The replaced certificate is kept as ssl_cert_save.pem with its exact earlier text.
    EXPECT_EQ(file_contents(ssl("ssl_cert_save.pem")), previous);
    EXPECT_TRUE(owner_only(ssl("ssl_cert.pem")));
    EXPECT_TRUE(owner_only(ssl("ssl_cert_save.pem")));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3318}));
    // Nothing ran the name: no marker, and nothing left of the upload.
    for (const std::string& folder : {device_path("/tmp"), ssl(""), fs::current_path().string()}) {
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_FALSE(entry.path().filename().string().starts_with("marker")) << entry.path();
    }
    // The upload under its own name is gone from the device /tmp after the install.
    EXPECT_FALSE(fs::exists(device_path(std::string("/tmp/") + kHostileName)));
    EXPECT_EQ(
        text_member(parse_json(get("/7081").out.substr(kJsonHeader.size())).get(), "common_name"),
        "uploaded.example.org");
}

// name becomes the test name suffix; previous places a certificate first; rules go to
// set_standin_rules; answer is the expected text answer.
struct RefusedInstallCase {
    const char* name;
    bool previous;
    std::string rules;
    std::string contents;  // "" for a real certificate
    std::string answer;
};

class RefusedInstall : public HttpsTest,
                       public ::testing::WithParamInterface<RefusedInstallCase> {};

// A certificate the daemon refuses does not stay: the previous one is put back (or none is
// left); a silent daemon leaves the new one.
TEST_P(RefusedInstall, PutsThePreviousCertificateBack) {
    const RefusedInstallCase& c = GetParam();
    std::string previous;
    if (c.previous)
        previous = place_certificate("previous.example.org");
    // An empty contents field means a fresh valid certificate, so only NotACertificate sends
    // non-PEM text.
    std::string contents = c.contents.empty() ? new_certificate("refused.example.org") : c.contents;
    set_standin_rules(c.rules);
    EXPECT_EQ(install("new.pem", contents).out, text_answer(c.answer));
    // A silent daemon gives "CGI ERROR" and leaves the new file in place; every other case expects
    // the earlier state, either the previous text or no file.
    if (c.answer == "CGI ERROR")
        EXPECT_EQ(file_contents(ssl("ssl_cert.pem")), contents);
    else if (c.previous)
        EXPECT_EQ(file_contents(ssl("ssl_cert.pem")), previous);
    else
        EXPECT_FALSE(fs::exists(ssl("ssl_cert.pem")));
}

// The daemon replies int=0 and int=2 to message 3318 both lead to "Error"; NotACertificate sets no
// rules, so its "Error" comes from the non-PEM text alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInstall,
    ::testing::Values(RefusedInstallCase{"Refused", true, "3318 int=0\n", "", "Error"},
                      RefusedInstallCase{"RefusedWithoutPrevious", false, "3318 int=2\n", "",
                                         "Error"},
                      RefusedInstallCase{"NotACertificate", true, "", "not a certificate", "Error"},
                      RefusedInstallCase{"Silent", true, "3318 silent\n", "", "CGI ERROR"}),
    [](const auto& info) { return info.param.name; });

// An upload text that names no upload of the temporary folder installs nothing.
TEST_F(HttpsTest, OnlyUploadsAreInstalled) {
    // A file outside the device /tmp that no upload text may install, move or delete.
    std::string outside = device_path("/mnt/nand/outside.pem");
    write_file(outside, "x");
    fs::create_directories(device_path("/tmp/folder.pem"));
    fs::create_symlink(outside, device_path("/tmp/link.pem"));
    // A plain outside path, a ".." escape, a directory, a symlink to the outside file, a missing
    // file and a host system path: each must be refused.
    for (const std::string& text : {outside, device_path("/tmp/../mnt/nand/outside.pem"),
                                    device_path("/tmp/folder.pem"), device_path("/tmp/link.pem"),
                                    device_path("/tmp/missing.pem"), std::string("/etc/hosts")}) {
        // rfind with position 0 is a starts-with test on the 405 status line and its Allow header.
        EXPECT_EQ(post("/7084", text).out, text_answer("Error")) << text;
        // An upload id takes no GET: its handler does not run.
        EXPECT_EQ(
            get("/7084", text).out.rfind("Status: 405 Method Not Allowed\r\nAllow: POST\r\n", 0),
            0u)
            << text;
    }
    // The outside file still exists, so none of the refused texts moved or removed it.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(ssl("ssl_cert.pem")));
    EXPECT_TRUE(sent_messages().empty());
    // An empty body gets the bad-request answer and not "Error".
    EXPECT_TRUE(is_bad_request_answer(post("/7084", "").out));
}

TEST_F(HttpsTest, UploadTextWithAParameter) {
    std::string uploaded = new_certificate("param.example.org");
    // The file name holds "&" and the upload carries an extra "param:abc" part; the certificate is
    // still installed unchanged.
    CgiRequest request = upload_request("/7084", "with & amp.pem", uploaded, "param:abc");
    EXPECT_EQ(run(request).out, text_answer("OK"));
    EXPECT_EQ(file_contents(ssl("ssl_cert.pem")), uploaded);
}

TEST_F(HttpsTest, DeletingTheCertificateSwitchesHttpsOff) {
    // A certificate and a key are placed by hand, so that the delete has both files to remove.
    place_certificate("deleted.example.org");
    write_file(ssl("ssl_key.pem"), "key");
    // HTTPS is switched on first, which needs the certificate; the messages from that are cleared
    // so that only the delete's messages are counted.
    ASSERT_EQ(post("/7086", R"({"httpsenable": 1})").out, text_answer("OK"));
    standin().clear_messages();
    EXPECT_EQ(get("/7085").out, text_answer("OK"));
    EXPECT_FALSE(fs::exists(ssl("ssl_cert.pem")));
    EXPECT_FALSE(fs::exists(ssl("ssl_key.pem")));  // the stand-in's part
    EXPECT_EQ(stored_param("httpsenable"), "0");
    std::vector<DaemonMessage> sent = sent_messages();
    // The delete sends 3320 and then a 3322 switch message with enable 0.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3320, 3322}));
    EXPECT_EQ(sent[1].as<https_switch_msg>().enable, 0);
    // The stored ssl_params record is reset to install type 0, with a single space in each text
    // field and not an empty string.
    JsonPtr params = std::move(stored("ssl_params").at(0));
    EXPECT_EQ(int_member(params.get(), "install_type"), 0);
    for (const char* field : {"country", "common_name", "email", "dates"})
        EXPECT_EQ(text_member(params.get(), field), " ") << field;
    EXPECT_EQ(get("/7081").out, json_answer(R"({ "enable": 0, "checkfile": "NOFILE" })"));
}

TEST_F(HttpsTest, SwitchingOnNeedsACertificate) {
    // Without a certificate, switching on answers "NOFILE"; nothing is stored or sent.
    EXPECT_EQ(post("/7086", R"({"httpsenable": 1})").out, text_answer("NOFILE"));
    EXPECT_EQ(stored_param("httpsenable"), "<missing>");
    EXPECT_TRUE(sent_messages().empty());
    // Switching off needs no certificate and stores "0".
    EXPECT_EQ(post("/7086", R"({"httpsenable": 0})").out, text_answer("OK"));
    EXPECT_EQ(stored_param("httpsenable"), "0");

    place_certificate("switched.example.org");
    standin().clear_messages();
    EXPECT_EQ(post("/7086", R"({"httpsenable": 1})").out, text_answer("OK"));
    EXPECT_EQ(stored_param("httpsenable"), "1");
    EXPECT_EQ(get("/7087").out, json_answer(R"({ "enable": 1 })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3322}));
    EXPECT_EQ(sent[0].as<https_switch_msg>().enable, 1);
}

// Without a certificate the details switch HTTPS off and say so.
TEST_F(HttpsTest, DetailsWithoutACertificate) {
    // The switch is stored as on while no certificate exists; asking for the details turns it off.
    db("set-param httpsenable 1");
    EXPECT_EQ(get("/7081").out, json_answer(R"({ "enable": 0, "checkfile": "NOFILE" })"));
    EXPECT_EQ(stored_param("httpsenable"), "0");
}

// Each row gives a name, a path, a body, the expected output (empty for no answer) and optional
// rules for the daemon.
const RequestCase kHttpsRequests[] = {
    {"CreateNotJson", "/7080", "InstallType=0", ""},
    {"CreateEmpty", "/7080", "", ""},
    {"CreateSilent", "/7080", R"({"InstallType": 1, "CommonName": "x"})", text_answer("CGI ERROR"),
     "3316 silent\n"},
    {"SwitchNotJson", "/7086", "httpsenable=1", ""},
    {"SwitchEmpty", "/7086", "", ""},
    {"SwitchDefault", "/7087", "", json_answer(R"({ "enable": 0 })")},
    {"NoRequest", "/7089", "", json_answer(R"({ "checkfile": "NOFILE" })")},
    {"NoRequestToDownload", "/7082", "", text_answer("NotFile")},
};
INSTANTIATE_TEST_SUITE_P(Https, RequestCases, ::testing::ValuesIn(kHttpsRequests), case_name);

}  // namespace
}  // namespace modtest
