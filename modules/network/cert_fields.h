// The HTTPS certificate members: the parameters of a new certificate or signing request, and the
// details answered of the installed certificate and of the request.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace cert_fields {

// Every kind of certificate: the subject, cut to its fields (country 2 characters, password 15,
// the others 63).
inline constexpr std::array kSubject{
    JSON_INT_FIELD(ssl_params_record, install_type, "InstallType"),
    JSON_TEXT_FIELD(ssl_params_record, country, "Country"),
    JSON_TEXT_FIELD(ssl_params_record, common_name, "CommonName"),
    JSON_TEXT_FIELD(ssl_params_record, password, "Password"),
    JSON_TEXT_FIELD(ssl_params_record, province, "Province"),
    JSON_TEXT_FIELD(ssl_params_record, region, "Region"),
    JSON_TEXT_FIELD(ssl_params_record, organization, "Organization"),
    JSON_TEXT_FIELD(ssl_params_record, company, "Company"),
    JSON_TEXT_FIELD(ssl_params_record, email, "Email"),
};
// A self-signed certificate (install type 0) also takes its validity.
inline constexpr std::array kValidity{
    JSON_INT_FIELD(ssl_params_record, validity, "Validity"),
    JSON_TEXT_FIELD(ssl_params_record, start_time, "startTime"),
    JSON_TEXT_FIELD(ssl_params_record, end_time, "endTime"),
};
inline constexpr auto kCreateRequest = join_fields(kSubject, kValidity);

// "/7081" after "enable" and "checkfile".
inline constexpr std::array kCertDetails{
    JSON_TEXT_FIELD(ssl_params_record, country, "country"),
    JSON_TEXT_FIELD(ssl_params_record, common_name, "common_name"),
    JSON_TEXT_FIELD(ssl_params_record, email, "email"),
    JSON_TEXT_FIELD(ssl_params_record, dates, "dates"),
};
// "/7089" after "checkfile".
inline constexpr std::array kRequestDetails{
    JSON_TEXT_FIELD(ssl_params_record, country, "country_req"),
    JSON_TEXT_FIELD(ssl_params_record, common_name, "common_name_req"),
    JSON_TEXT_FIELD(ssl_params_record, email, "email_req"),
};

struct https_switch {
    int32_t enable;
};
inline constexpr std::array kHttpsSwitch{JSON_INT_FIELD(https_switch, enable, "httpsenable")};

}  // namespace cert_fields

}  // namespace nvr::network
