// shader-log VERTEX_FILE FRAGMENT_FILE: builds the pair on $DISPLAY's driver
// and writes the driver's compile and link results to standard output in the
// form that parse() in shader_logs.h reads. Status 2 when a file cannot be
// read.
#include <cstdio>
#include <exception>
#include <string>

#include "fixtures.h"
#include "gl_context.h"
#include "shader_logs.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s VERTEX_FILE FRAGMENT_FILE\n", argv[0]);
        return 2;
    }
    std::string vertex, fragment;
    try {
        vertex = readFile(argv[1]);
        fragment = readFile(argv[2]);
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    createGlContext("shader-log");
    const std::string text = serialize(buildShaderPair(vertex, fragment));
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
