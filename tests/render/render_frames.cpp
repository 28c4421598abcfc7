// render-frames DATA_FOLDER OUTPUT_FOLDER FIRST_ANGLE STEP COUNT [SIZE]
// Draws COUNT frames of the viewer with the run-time files of DATA_FOLDER,
// from FIRST_ANGLE on in steps of STEP degrees, in a SIZE x SIZE window
// (400 x 400 unless given), and writes them as
// OUTPUT_FOLDER/frame-000.png, frame-001.png, ... Runs on the X display in
// DISPLAY (xvfb-run gives it a virtual one). Used to make the
// reference frame of the tests and the pictures in the README.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_renderer.h"
#include "viewer.h"

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER OUTPUT_FOLDER FIRST_ANGLE STEP COUNT [SIZE]\n", argv[0]);
        return 2;
    }
    const float first = std::strtof(argv[3], nullptr), step = std::strtof(argv[4], nullptr);
    const int count = std::atoi(argv[5]);
    const int size = argc == 7 ? std::atoi(argv[6]) : 400;
    if (size < 1) {
        std::fprintf(stderr, "SIZE must be a positive number of pixels\n");
        return 2;
    }
    startViewer(argv[1]);
    resizeWindow(size, size);
    reshape(size, size);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", i);
        const std::string path = argv[2] + std::string(name);
        if (!savePng(renderFrame(first + float(i) * step), path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
