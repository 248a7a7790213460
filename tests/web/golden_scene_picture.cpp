// The golden scenes (tests/screen_drawing/golden_scene.h) as the Linux build draws them,
// written as PNG files for the browser test that compares the web build's canvas with them:
// primitives.png (the golden scene) and operations.png.
//
//     golden_scene_picture OUTPUT_FOLDER

#include <cstdio>
#include <exception>
#include <filesystem>

#include "shared/screen/surface.h"
#include "tests/screen_drawing/golden_scene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: golden_scene_picture OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        static mojitan::Surface golden, operations;
        mojitan::testing::drawGoldenScene(golden);
        golden.writePng(folder / "primitives.png");
        mojitan::testing::drawOperationsScene(operations);
        operations.writePng(folder / "operations.png");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "golden_scene_picture: %s\n", error.what());
        return 1;
    }
    return 0;
}
