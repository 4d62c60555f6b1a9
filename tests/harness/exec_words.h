// Words as exec wants them (a command line, an environment block): the pointers point into the
// words, so the object must outlive the exec call.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nvr::test {

struct ExecWords {
    std::vector<std::string> words;
    std::vector<char*> pointers;
    explicit ExecWords(std::vector<std::string> list) : words(std::move(list)) {
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    ExecWords(const ExecWords&) = delete;
    ExecWords& operator=(const ExecWords&) = delete;
    const char* program() const { return words.front().c_str(); }
    char** array() { return pointers.data(); }
};

}  // namespace nvr::test
