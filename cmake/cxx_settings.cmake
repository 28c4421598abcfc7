# The language and warnings of every build of these sources: the viewer, and
# the fuzzers (fuzz/) and the web page (web/), which are CMake projects of
# their own. WARNING_FLAGS is for GCC and Clang (Emscripten's included); the
# viewer also hands it to the portability checks.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
