// Reads the first certificate of a PEM text in process (the stand-in answers while the page
// waits, and starting openssl for it would cost more than the wait allows under load): its DER
// structure is checked the way X.509 lays it out (signature not verified), its subject's country,
// common name and e-mail and its validity dates are read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct CertificateDetails {
    std::string country;
    std::string common_name;
    std::string email;
    std::string not_before;  // as openssl prints times: "Dec  2 20:47:44 2026 GMT"
    std::string not_after;
};

// The details, or nothing when the text holds no certificate that parses.
std::optional<CertificateDetails> read_certificate(std::string_view pem);
