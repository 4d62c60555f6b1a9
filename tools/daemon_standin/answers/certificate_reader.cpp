/*
 * Reads the first certificate in a PEM text: the base64 between the BEGIN and END markers is
 * decoded, then the DER bytes are walked with next and next_of, each taking one tag-length-value
 * element off the front of a Der run. read_certificate checks the outer layout and steps through
 * the to-be-signed fields in a fixed order. It passes the validity times to time_text and the
 * subject to read_subject. Any malformed step yields nullopt. Every Der run points into the
 * decoded vector, so that vector must outlive them.
 */
#include "tools/daemon_standin/answers/certificate_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kUtcTime = 0x17;
constexpr uint8_t kGeneralizedTime = 0x18;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;
constexpr uint8_t kVersionTag = 0xA0;

constexpr std::string_view kCountryOid = "\x55\x04\x06";
constexpr std::string_view kCommonNameOid = "\x55\x04\x03";
constexpr std::string_view kEmailOid = "\x2A\x86\x48\x86\xF7\x0D\x01\x09\x01";

// Each accepted character adds 6 bits, and every 4 characters give 3 bytes; padding and whitespace
// are skipped wherever they appear.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=' || c == '\n' || c == '\r' || c == ' ' || c == '\t')
            continue;
        else
            return std::nullopt;
        // bits is reset every fourth character, so it never holds more than 24 bits.
        bits = bits << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            bytes.push_back(static_cast<uint8_t>(bits >> 16));
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
            bytes.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Leftover characters: 2 give 12 bits, of which the top 8 form one byte (e.g. values 16,16
    // give bits 1040, and 1040 >> 4 = 65); 3 give 18 bits, which form two bytes; 1 gives only 6
    // bits, which cannot make a byte.
    if (count == 2) {
        bytes.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<uint8_t>(bits >> 10));
        bytes.push_back(static_cast<uint8_t>(bits >> 2));
    } else if (count == 1) {
        return std::nullopt;
    }
    return bytes;
}

// A run of DER bytes, read element by element.
struct Der {
    const uint8_t* data;
    std::size_t size;

    std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

struct Element {
    uint8_t tag = 0;
    Der content{nullptr, 0};
};

// The next element of the run (taken off it); false when it is malformed or runs past the end.
bool next(Der* rest, Element* element) {
    if (rest->size < 2)
        return false;
    // Short form: the second byte is the length. Long form: its low 7 bits count the length bytes
    // that follow, e.g. 0x82 0x01 0x00 is length 256 with a 4-byte header; at most 4 such bytes
    // are allowed, so the length fits.
    std::size_t length = rest->data[1];
    std::size_t header = 2;
    if (length & 0x80) {
        std::size_t bytes = length & 0x7f;
        if (bytes == 0 || bytes > 4 || rest->size < 2 + bytes)
            return false;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | rest->data[2 + i];
        header += bytes;
    }
    // The earlier checks guarantee header <= size, so this subtraction cannot wrap.
    if (length > rest->size - header)
        return false;
    element->tag = rest->data[0];
    element->content = {rest->data + header, length};
    rest->data += header + length;
    rest->size -= header + length;
    return true;
}

// The element is taken off the run even when its tag differs.
bool next_of(Der* rest, uint8_t tag, Element* element) {
    return next(rest, element) && element->tag == tag;
}

// "YYMMDDHHMMSSZ" or "YYYYMMDDHHMMSSZ" as openssl prints it.
std::optional<std::string> time_text(const Element& element) {
    std::string_view digits = element.content.text();
    // UTCTime has 13 characters with a two-digit year; GeneralizedTime has 15 with a four-digit
    // year. Both must end in 'Z'.
    bool utc = element.tag == kUtcTime && digits.size() == 13;
    bool generalized = element.tag == kGeneralizedTime && digits.size() == 15;
    if ((!utc && !generalized) || digits.back() != 'Z')
        return std::nullopt;
    digits.remove_suffix(1);
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    auto pair_at = [&](std::size_t at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
    int year = utc ? pair_at(0) : pair_at(0) * 100 + pair_at(2);
    // Two-digit years 50 to 99 read as 19xx and 00 to 49 as 20xx, e.g. "261202204744Z" gives 2026
    // and prints "Dec  2 20:47:44 2026 GMT".
    if (utc)
        year += year >= 50 ? 1900 : 2000;
    digits.remove_prefix(utc ? 2 : 4);
    std::array<int, 5> parts{};  // month, day, hour, minute, second
    for (std::size_t i = 0; i < parts.size(); ++i) parts[i] = pair_at(2 * i);
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The month is checked because it indexes kMonths.
    if (parts[0] < 1 || parts[0] > 12)
        return std::nullopt;
    char text[40];
    std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d %d GMT", kMonths[parts[0] - 1],
                  parts[1], parts[2], parts[3], parts[4], year);
    return text;
}

// The attributes of a name: sets of (object id, value) sequences.
bool read_subject(Der name, CertificateDetails* details) {
    // Each attribute value is taken as raw bytes whatever its tag; a repeated attribute overwrites
    // the earlier one, so the last one wins.
    Element set;
    while (name.size > 0) {
        if (!next_of(&name, kSet, &set))
            return false;
        Der attributes = set.content;
        Element attribute, id, value;
        while (attributes.size > 0) {
            if (!next_of(&attributes, kSequence, &attribute))
                return false;
            Der pair = attribute.content;
            if (!next_of(&pair, kObjectId, &id) || !next(&pair, &value))
                return false;
            std::string text(value.content.text());
            if (id.content.text() == kCountryOid)
                details->country = text;
            else if (id.content.text() == kCommonNameOid)
                details->common_name = text;
            else if (id.content.text() == kEmailOid)
                details->email = text;
        }
    }
    return true;
}

}  // namespace

std::optional<CertificateDetails> read_certificate(std::string_view pem) {
    std::size_t begin = pem.find(kBegin);
    // With no BEGIN marker, end stays npos. Otherwise END is searched only after BEGIN.
    std::size_t end = begin == std::string_view::npos ? begin : pem.find(kEnd, begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    std::optional<std::vector<uint8_t>> der =
        base64_decode(pem.substr(begin + kBegin.size(), end - begin - kBegin.size()));
    if (!der)
        return std::nullopt;

    Der whole{der->data(), der->size()};
    Element certificate, tbs, algorithm, signature;
    // Trailing bytes after the certificate sequence reject the text.
    if (!next_of(&whole, kSequence, &certificate) || whole.size != 0)
        return std::nullopt;
    Der parts = certificate.content;
    // The certificate must hold exactly three elements: the to-be-signed sequence, the signature
    // algorithm and the signature bit string.
    if (!next_of(&parts, kSequence, &tbs) || !next_of(&parts, kSequence, &algorithm) ||
        !next_of(&parts, kBitString, &signature) || parts.size != 0)
        return std::nullopt;

    Der fields = tbs.content;
    Element field, validity, subject, key;
    if (!next(&fields, &field))
        return std::nullopt;
    // The explicit version element is optional; when present, the serial number follows it.
    if (field.tag == kVersionTag && !next(&fields, &field))
        return std::nullopt;
    // field is reused for the serial, the signature algorithm and the issuer, whose contents are
    // skipped. Anything after the key is not read.
    if (field.tag != kInteger || !next_of(&fields, kSequence, &field) ||  // serial, algorithm
        !next_of(&fields, kSequence, &field) ||                           // issuer
        !next_of(&fields, kSequence, &validity) || !next_of(&fields, kSequence, &subject) ||
        !next_of(&fields, kSequence, &key))
        return std::nullopt;

    CertificateDetails details;
    Der dates = validity.content;
    Element not_before, not_after;
    if (!next(&dates, &not_before) || !next(&dates, &not_after))
        return std::nullopt;
    std::optional<std::string> from = time_text(not_before), to = time_text(not_after);
    if (!from || !to || !read_subject(subject.content, &details))
        return std::nullopt;
    details.not_before = *from;
    details.not_after = *to;
    return details;
}
