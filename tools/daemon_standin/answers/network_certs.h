// The daemon's certificate work, done with the openssl program (run with an argument vector,
// never a shell): keys, self-signed certificates and signing requests from the 892-byte
// parameters, their details stored with the parameters, the check of an installed certificate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// 3316: makes the key and the self-signed certificate (install type 0) or the signing request,
// stores the parameters with the certificate's dates; int32 0 when done, -1 when not.
std::vector<uint8_t> create_certificate(std::span<const uint8_t> parameters);
// 3318: int32 1 when the installed file parses as a certificate (its details are then stored),
// else 0.
std::vector<uint8_t> check_installed_certificate(std::span<const uint8_t> unused);
// 3317: deletes the signing request and its key.
void delete_certificate_request(std::span<const uint8_t> unused);
// 3320: deletes the key of the deleted certificate.
void delete_certificate_key(std::span<const uint8_t> unused);
