// The request fields and the decoder agree: for every id with a field table, a body with each
// field at a bound it declares is not refused for that field, and one with the field just past
// a bound, of the wrong type, or (for a required field) missing, is refused: answered 400 (the
// handler writes nothing) or with the error text its answer names. Each body runs through the
// real dispatcher in this process, against the daemon stand-in, in a fresh device root.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "frontend/cgic.h"
#include "frontend/request_outcome.h"
#include "frontend/webreq.h"
#include "modules/module_tables.h"
#include "tests/harness/cgi_harness.h"

namespace {

// One body and what must come of it.
struct BodyCase {
    std::string what;  // "chnid at 63", "chnid missing"...
    std::string body;
    const char* key;  // the field under test
    bool refused;     // else: not refused for this field
};

struct Outcome {
    std::string answer;  // everything the handler wrote
    std::string reason;  // why it was refused ("" when no check said)
};

// The error texts answers name for a bad request (where a handler writes its own).
bool is_error_answer(const std::string& answer) {
    static const char* const kErrors[] = {
        "CGI ERROR", "{status:\"CGI ERROR\"}", "PARAM ERROR", "ERROR", "Error", "FAILED",
        "ERROT"};
    std::size_t body = answer.find("\r\n\r\n");
    std::string text = body == std::string::npos ? answer : answer.substr(body + 4);
    for (const char* error : kErrors) {
        if (text == error)
            return true;
    }
    return false;
}

json_object* object_of_base_values(std::span<const JsonField> members);

// A value every row's checks accept: 0 (or the bound nearest to it), "" ("a" where empty is
// refused), a custom field's rendering of a zeroed field.
json_object* base_value(const JsonField& row) {
    switch (row.type) {
        case JsonFieldType::Int: {
            int value = 0 < row.min ? row.min : (0 > row.max ? row.max : 0);
            return json_object_new_int(value);
        }
        case JsonFieldType::U64:
            return json_object_new_int(0);
        case JsonFieldType::Text:
            return json_object_new_string(row.non_empty ? "a" : "");
        case JsonFieldType::Custom: {
            if (!row.members.empty())
                return object_of_base_values(row.members);
            std::vector<unsigned char> zeroed(row.width, 0);
            return row.encode ? row.encode(zeroed.data()) : nullptr;
        }
    }
    return nullptr;
}

// An object row's base value: each of its members at its base value.
json_object* object_of_base_values(std::span<const JsonField> members) {
    json_object* object = json_object_new_object();
    for (const JsonField& member : members) {
        if (json_object_object_get(object, member.key) != nullptr)
            continue;
        if (json_object* value = base_value(member))
            json_object_object_add(object, member.key, value);
    }
    return object;
}

// The rows that describe the request: the first row of each key.
std::vector<const JsonField*> request_rows(std::span<const JsonField> fields) {
    std::vector<const JsonField*> rows;
    for (const JsonField& row : fields) {
        bool seen = false;
        for (const JsonField* kept : rows) seen = seen || std::string(kept->key) == row.key;
        if (!seen)
            rows.push_back(&row);
    }
    return rows;
}

// The base body with one member replaced (a null value: left out).
std::string body_with(const std::vector<const JsonField*>& rows, const char* key,
                      json_object* value) {
    JsonPtr body(json_object_new_object());
    for (const JsonField* row : rows) {
        json_object* member = std::string(row->key) == key ? value : base_value(*row);
        if (member)
            json_object_object_add(body.get(), row->key, member);
    }
    return json_object_to_json_string_ext(body.get(), JSON_C_TO_STRING_PLAIN);
}

// The most an integer row takes: its maximum, or less below a parameter (the fresh device root
// keeps the parameter's default).
int most(const JsonField& row) {
    return row.below_parameter ? std::min(row.max, row.parameter_default - 1) : row.max;
}

std::vector<BodyCase> body_cases(std::span<const JsonField> fields) {
    std::vector<const JsonField*> rows = request_rows(fields);
    std::vector<BodyCase> cases;
    auto add = [&](const JsonField& row, std::string what, json_object* value, bool refused) {
        cases.push_back(
            {std::string(row.key) + " " + what, body_with(rows, row.key, value), row.key, refused});
    };
    for (const JsonField* row : rows) {
        if (row->required)
            add(*row, "missing", nullptr, true);
        switch (row->type) {
            case JsonFieldType::Int:
                if (row->min != INT_MIN) {
                    add(*row, "at its least", json_object_new_int(row->min), false);
                    add(*row, "below its least", json_object_new_int64(int64_t{row->min} - 1),
                        true);
                }
                if (most(*row) != INT_MAX) {
                    add(*row, "at its most", json_object_new_int(most(*row)), false);
                    add(*row, "above its most", json_object_new_int64(int64_t{most(*row)} + 1),
                        true);
                }
                add(*row, "as a number text",
                    json_object_new_string(std::to_string(row->min > 0 ? row->min : 0).c_str()),
                    false);
                add(*row, "as a word", json_object_new_string("x"), true);
                add(*row, "as an object", json_object_new_object(), true);
                break;
            case JsonFieldType::U64:
                add(*row, "as a word", json_object_new_string("x"), true);
                add(*row, "as an object", json_object_new_object(), true);
                break;
            case JsonFieldType::Text:
                add(*row, "as an object", json_object_new_object(), true);
                add(*row, "as an array", json_object_new_array(), true);
                if (row->non_empty)
                    add(*row, "empty", json_object_new_string(""), true);
                break;
            case JsonFieldType::Custom:
                break;
        }
    }
    return cases;
}

std::vector<const RequestInfo*> ids_with_fields() {
    std::vector<const RequestInfo*> ids;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (!info.fields.empty() && info.method != RequestMethod::Upload)
                ids.push_back(&info);
        }
    }
    return ids;
}

class FieldAgreement : public nvr::test::CgiTest,
                       public ::testing::WithParamInterface<const RequestInfo*> {
  protected:
    // The body through the dispatcher, as the entry hands it over: its answer and reason.
    Outcome dispatch(const std::string& body) {
        setenv("NVR_ROOT", root().c_str(), 1);
        std::FILE* out = std::tmpfile();
        std::FILE* saved = cgiOut;
        cgiOut = out;
        cgi_reset_request_outcome();
        std::vector<char> text(body.begin(), body.end());
        text.resize(30720, '\0');
        DispatchWebReq(GetParam()->id, text.data());
        std::fflush(out);
        cgiOut = saved;
        Outcome outcome{"", cgi_refusal_reason()};
        std::rewind(out);
        char chunk[4096];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, out)) > 0)
            outcome.answer.append(chunk, got);
        std::fclose(out);
        return outcome;
    }
};

// Why the outcome disagrees with the case ("" when it agrees).
std::string disagreement(const BodyCase& c, const Outcome& outcome) {
    const std::string field_rule = std::string(c.key) + ":";
    if (c.refused) {
        if (!outcome.answer.empty() && !is_error_answer(outcome.answer))
            return "answered: " + outcome.answer;
        if (outcome.answer.empty() && outcome.reason.rfind(field_rule, 0) != 0)
            return "the 400 names another rule: " + outcome.reason;
        return "";
    }
    if (outcome.answer.empty() && outcome.reason.rfind(field_rule, 0) == 0)
        return "refused: " + outcome.reason;
    return "";
}

TEST_P(FieldAgreement, BoundsAcceptedAndEveryBreachRefused) {
    const RequestInfo& info = *GetParam();
    for (const BodyCase& c : body_cases(info.fields)) {
        std::string why = disagreement(c, dispatch(c.body));
        if (!why.empty())
            ADD_FAILURE() << info.id << ": " << c.what << ": " << c.body << ": " << why;
    }
}

std::string id_name(const ::testing::TestParamInfo<const RequestInfo*>& info) {
    std::string name;
    for (const char* c = info.param->id; *c; ++c) name += std::isalnum(*c) ? *c : '_';
    return "id" + name;
}

INSTANTIATE_TEST_SUITE_P(EveryTable, FieldAgreement, ::testing::ValuesIn(ids_with_fields()),
                         id_name);

}  // namespace
