// What the end-to-end tests of the entry look at in the device root's folders.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace entry_test {

// The names in a folder, sorted ("." and ".." left out); empty when it cannot be opened. A
// folder that cannot be read to its end is a failure, not an empty folder.
inline std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        for (errno = 0; dirent* entry = readdir(dir); errno = 0) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (errno != 0)
            ADD_FAILURE() << "cannot read " << folder << ": " << std::strerror(errno);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace entry_test
