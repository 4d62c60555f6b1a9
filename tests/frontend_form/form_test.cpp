// Form access over a parsed body: texts, numbers, choices and uploaded files.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

using form_test::field;
using form_test::multipart_body;
using form_test::upload;

// Each test starts from this one multipart body; "many" and "multi" repeat, and "plain" is an
// upload part with an empty file name.
class FormAccessTest : public form_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ASSERT_EQ(parse(multipart_body({
                      field("text", "one\r\n\r\ntwo"),
                      field("feeds", "a\n\nb"),
                      field("mixed", "a\r\r\nb\n\r\n\rc"),
                      field("long", "abcdef"),
                      field("broken", "ab\r\ncd"),
                      field("empty", ""),
                      field("breaks", "\r\n"),
                      field("nul", std::string("a\0b", 3)),
                      field("int", "42"),
                      field("spaced", " \r\n\t-7"),
                      field("trailing", "+3x"),
                      field("word", "abc"),
                      field("point", ".5"),
                      field("exp", "1e3"),
                      field("big", "500"),
                      field("small", "-5"),
                      field("half", "2.5"),
                      field("color", "green"),
                      field("shade", "Green"),
                      field("many", "a"),
                      field("many", "x"),
                      field("many", "c"),
                      field("many", "a"),
                      field("multi", "x\r\ny"),
                      field("multi", "z"),
                      upload("file", "pic.jpg", "JPEGDATA", "image/jpeg"),
                      upload("plain", "", "not a file"),
                  })),
                  cgiParseSuccess);
    }
};

TEST_F(FormAccessTest, StringsWithLineBreaksNormalised) {
    struct Case {
        const char* name;
        int size;
        bool keep_breaks;
        std::string expected;
        int code;
    };
    // Every form of line break reads as a newline, or is removed by the no-newlines call. size
    // counts the terminator: "long" with 4 gives "abc", with 1 only the terminator. "broken" shows
    // a break counted as one character before truncation, giving "ab" and a newline, or "abc".
    // Text made only of breaks reads as empty, and the NUL in "nul" ends the value at "a".
    const Case cases[] = {
        {"text", 64, true, "one\n\ntwo", cgiFormSuccess},
        {"text", 64, false, "onetwo", cgiFormSuccess},
        {"feeds", 64, true, "a\n\nb", cgiFormSuccess},
        {"mixed", 64, true, "a\n\nb\n\nc", cgiFormSuccess},
        {"mixed", 64, false, "abc", cgiFormSuccess},
        {"long", 4, true, "abc", cgiFormTruncated},
        {"long", 7, true, "abcdef", cgiFormSuccess},
        {"long", 1, true, "", cgiFormTruncated},
        {"broken", 4, true, "ab\n", cgiFormTruncated},
        {"broken", 4, false, "abc", cgiFormTruncated},
        {"empty", 64, true, "", cgiFormEmpty},
        {"breaks", 64, false, "", cgiFormEmpty},
        {"nul", 64, true, "a", cgiFormSuccess},
        {"missing", 64, true, "", cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.size) +
                     (c.keep_breaks ? "" : " no newlines"));
        // The '#' filling shows the terminator is written even when the value is truncated.
        std::vector<char> out(static_cast<size_t>(c.size), '#');
        int code = c.keep_breaks ? cgiFormString(c.name, out.data(), c.size)
                                 : cgiFormStringNoNewlines(c.name, out.data(), c.size);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(std::string(out.data()), c.expected);
    }
}

TEST_F(FormAccessTest, SpaceNeededAndMultipleValues) {
    int length = 0;
    // "abcdef" needs 7 bytes with the terminator; a missing field reports 1, room for the
    // terminator alone.
    EXPECT_EQ(cgiFormStringSpaceNeeded("long", &length), cgiFormSuccess);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(cgiFormStringSpaceNeeded("missing", &length), cgiFormNotFound);
    EXPECT_EQ(length, 1);

    char** values = nullptr;
    // Values come in body order with breaks normalised and a null pointer after the last.
    ASSERT_EQ(cgiFormStringMultiple("multi", &values), cgiFormSuccess);
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values[0], "x\ny");
    EXPECT_STREQ(values[1], "z");
    EXPECT_EQ(values[2], nullptr);
    cgiStringArrayFree(values);

    // A missing field still gets an allocated, empty array to free, and freeing null is accepted.
    ASSERT_EQ(cgiFormStringMultiple("missing", &values), cgiFormNotFound);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], nullptr);
    cgiStringArrayFree(values);
    cgiStringArrayFree(nullptr);
}

TEST_F(FormAccessTest, Numbers) {
    struct Case {
        const char* name;
        int integer;
        int integer_code;
        double real;
        int real_code;
    };
    // Leading whitespace, line breaks included, is skipped and parsing stops at the first unusable
    // character: "+3x" gives 3, "1e3" gives 1 as an integer but 1000 as a double, and ".5" fails
    // as an integer but reads 0.5 as a double. A bad, empty or missing value leaves the default 99
    // or 9.5.
    const Case cases[] = {
        {"int", 42, cgiFormSuccess, 42.0, cgiFormSuccess},
        {"spaced", -7, cgiFormSuccess, -7.0, cgiFormSuccess},
        {"trailing", 3, cgiFormSuccess, 3.0, cgiFormSuccess},
        {"word", 99, cgiFormBadType, 9.5, cgiFormBadType},
        {"point", 99, cgiFormBadType, 0.5, cgiFormSuccess},
        {"exp", 1, cgiFormSuccess, 1000.0, cgiFormSuccess},
        {"empty", 99, cgiFormEmpty, 9.5, cgiFormEmpty},
        {"missing", 99, cgiFormNotFound, 9.5, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int integer = 0;
        EXPECT_EQ(cgiFormInteger(c.name, &integer, 99), c.integer_code);
        EXPECT_EQ(integer, c.integer);
        double real = 0;
        EXPECT_EQ(cgiFormDouble(c.name, &real, 9.5), c.real_code);
        EXPECT_DOUBLE_EQ(real, c.real);
    }
}

TEST_F(FormAccessTest, BoundedNumbersAreClamped) {
    struct Case {
        const char* name;
        int integer;
        int integer_code;
        double real;
        int real_code;
    };
    // Out-of-range values are clamped to the nearer bound with cgiFormConstrained: 500 to 100, -5
    // to 0, and a real above 1 to 1.0. "half" reads 2 as an integer, inside 0..100, so only its
    // double is clamped; a value that fails to parse leaves the default 5 or 0.25 instead.
    const Case cases[] = {
        {"big", 100, cgiFormConstrained, 1.0, cgiFormConstrained},
        {"small", 0, cgiFormConstrained, 0.0, cgiFormConstrained},
        {"int", 42, cgiFormSuccess, 1.0, cgiFormConstrained},
        {"half", 2, cgiFormSuccess, 1.0, cgiFormConstrained},
        {"point", 5, cgiFormBadType, 0.5, cgiFormSuccess},
        {"missing", 5, cgiFormNotFound, 0.25, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int integer = 0;
        EXPECT_EQ(cgiFormIntegerBounded(c.name, &integer, 0, 100, 5), c.integer_code);
        EXPECT_EQ(integer, c.integer);
        double real = 0;
        EXPECT_EQ(cgiFormDoubleBounded(c.name, &real, 0.0, 1.0, 0.25), c.real_code);
        EXPECT_DOUBLE_EQ(real, c.real);
    }
}

TEST_F(FormAccessTest, SingleChoices) {
    const char* colors[] = {"red", "green", "blue"};
    char** choices = const_cast<char**>(colors);
    struct Case {
        const char* name;
        int index;
        int code;
    };
    // Matching is exact and case-sensitive, so "Green" is no choice; a mismatch and a missing
    // field both leave the default index 2, and select and radio agree.
    const Case cases[] = {
        {"color", 1, cgiFormSuccess},
        {"shade", 2, cgiFormNoSuchChoice},
        {"missing", 2, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = -1;
        EXPECT_EQ(cgiFormSelectSingle(c.name, choices, 3, &index, 2), c.code);
        EXPECT_EQ(index, c.index);
        index = -1;
        EXPECT_EQ(cgiFormRadio(c.name, choices, 3, &index, 2), c.code);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(FormAccessTest, MultipleChoices) {
    const char* letters[] = {"a", "b", "c"};
    char** choices = const_cast<char**>(letters);
    struct Case {
        const char* name;
        std::vector<int> flags;
        int invalid;
        int code;
    };
    // Every flag starts at 7, so each case shows the call writes all three. "many" holds a, x, c,
    // a: a and c are set and x is one invalid value, the repeated a adding none. "shade" matches
    // nothing and reports cgiFormNotFound with one invalid; a missing field clears the flags with
    // none.
    const Case cases[] = {
        {"many", {1, 0, 1}, 1, cgiFormSuccess},
        {"shade", {0, 0, 0}, 1, cgiFormNotFound},
        {"missing", {0, 0, 0}, 0, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> flags(3, 7);
        int invalid = -1;
        EXPECT_EQ(cgiFormSelectMultiple(c.name, choices, 3, flags.data(), &invalid), c.code);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(invalid, c.invalid);
        flags.assign(3, 7);
        EXPECT_EQ(cgiFormCheckboxMultiple(c.name, choices, 3, flags.data(), &invalid), c.code);
        EXPECT_EQ(flags, c.flags);
    }
    // A field that is present gives success whatever its value.
    EXPECT_EQ(cgiFormCheckboxSingle("many"), cgiFormSuccess);
    EXPECT_EQ(cgiFormCheckboxSingle("missing"), cgiFormNotFound);
}

TEST_F(FormAccessTest, FileNamesAndContentTypes) {
    struct Case {
        const char* name;
        int size;
        std::string file_name;
        int file_name_code;
        std::string content_type;
        int content_type_code;
    };
    // A size of 8 holds "pic.jpg" but cuts "image/jpeg" to "image/j"; at 7 both are truncated. An
    // upload part with an empty file name reports cgiFormNoFileName yet has a content type, while
    // a plain field has neither.
    const Case cases[] = {
        {"file", 64, "pic.jpg", cgiFormSuccess, "image/jpeg", cgiFormSuccess},
        {"file", 8, "pic.jpg", cgiFormSuccess, "image/j", cgiFormTruncated},
        {"file", 7, "pic.jp", cgiFormTruncated, "image/", cgiFormTruncated},
        {"plain", 64, "", cgiFormNoFileName, "application/octet-stream", cgiFormSuccess},
        {"text", 64, "", cgiFormNoFileName, "", cgiFormNoContentType},
        {"missing", 64, "", cgiFormNotFound, "", cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(c.size));
        std::vector<char> out(static_cast<size_t>(c.size), '#');
        EXPECT_EQ(cgiFormFileName(c.name, out.data(), c.size), c.file_name_code);
        EXPECT_EQ(std::string(out.data()), c.file_name);
        out.assign(static_cast<size_t>(c.size), '#');
        EXPECT_EQ(cgiFormFileContentType(c.name, out.data(), c.size), c.content_type_code);
        EXPECT_EQ(std::string(out.data()), c.content_type);
    }
}

TEST_F(FormAccessTest, UploadSizeAndContent) {
    struct Case {
        const char* name;
        int size;
        int code;
    };
    // The size of "file" is the 8 bytes of "JPEGDATA"; "plain" is no file and reports 0.
    const Case cases[] = {
        {"file", 8, cgiFormSuccess},
        {"plain", 0, cgiFormNotAFile},
        {"missing", 0, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int size = -1;
        EXPECT_EQ(cgiFormFileSize(c.name, &size), c.code);
        EXPECT_EQ(size, c.size);
        // Starting from a non-null dummy pointer shows that a failed open writes null into the
        // handle.
        cgiFile* handle = reinterpret_cast<cgiFile*>(&size);
        EXPECT_EQ(cgiFormFileOpen(c.name, &handle), c.code);
        EXPECT_EQ(handle == nullptr, c.code != cgiFormSuccess);
        if (handle) {
            EXPECT_EQ(cgiFormFileClose(handle), cgiFormSuccess);
        }
    }

    cgiFile* handle = nullptr;
    ASSERT_EQ(cgiFormFileOpen("file", &handle), cgiFormSuccess);
    std::string content;
    char piece[3];
    int got = 0;
    // Reading three bytes at a time takes 3, 3 and 2; the loop ends at the first code other than
    // success.
    while (cgiFormFileRead(handle, piece, sizeof piece, &got) == cgiFormSuccess)
        content.append(piece, static_cast<size_t>(got));
    EXPECT_EQ(content, "JPEGDATA");
    // Reading again after the end gives cgiFormEOF with a count of 0.
    EXPECT_EQ(cgiFormFileRead(handle, piece, sizeof piece, &got), cgiFormEOF);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(cgiFormFileClose(handle), cgiFormSuccess);
    EXPECT_EQ(cgiFormFileRead(nullptr, piece, sizeof piece, &got), cgiFormBadHandle);
    EXPECT_EQ(cgiFormFileClose(nullptr), cgiFormBadHandle);

    // Removing the temporary file behind the upload entry makes the next open fail with cgiFormIO.
    unlink(cgiFormEntryFindFirst("file")->tfileName);
    EXPECT_EQ(cgiFormFileOpen("file", &handle), cgiFormIO);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(FormAccessTest, DistinctFieldNamesInOrder) {
    char** names = nullptr;
    // Each name appears once, in order of first appearance, so the four "many" fields give one
    // entry.
    ASSERT_EQ(cgiFormEntries(&names), cgiFormSuccess);
    std::vector<std::string> listed;
    for (char** p = names; *p; ++p) listed.push_back(*p);
    cgiStringArrayFree(names);
    const std::vector<std::string> expected = {
        "text", "feeds",  "mixed",    "long", "broken", "empty", "breaks", "nul",
        "int",  "spaced", "trailing", "word", "point",  "exp",   "big",    "small",
        "half", "color",  "shade",    "many", "multi",  "file",  "plain"};
    EXPECT_EQ(listed, expected);
}

}  // namespace
