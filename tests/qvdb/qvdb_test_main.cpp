// The device root is read once per process, so the whole program gets one temporary root and
// each test clears it (see FreshDevice).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/qvdb/qvdb_test_support.h"

int main(int argc, char** argv) {
    char folder[] = "/tmp/qvdb_tests_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("NVR_ROOT", folder, 1);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    qvdb_close_all();
    qvdb_test::remove_tree(folder);
    return result;
}
