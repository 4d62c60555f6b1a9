// What the end-to-end tests of the entry look at in the device root's folders.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace entry_test {

// The names in a folder, sorted ("." and ".." left out); empty when it cannot be read.
inline std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace entry_test
