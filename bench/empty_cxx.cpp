// Process start-up with the C++ run-time library loaded and initialised, doing nothing else.
#include <string>

int main(int argc, char** argv) {
    // One use of the library keeps libstdc++ among the needed libraries.
    std::string name(argv[0]);
    return name.empty() ? 1 : 0;
}
