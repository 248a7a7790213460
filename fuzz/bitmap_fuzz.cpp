// Fuzz target: the bitmap loader. Any bytes as "pa1.bmp": a picture within the loader's bound,
// or failure 27, never a crash, an allocation the header alone asked for, or a hang.

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_workspace.h"
#include "shared/files/failure.h"
#include "shared/screen/image.h"

using namespace mojitan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::writeInput("pa1.bmp", fuzzing::asText(data, size));
    try {
        Image image = loadImage("pa1.bmp");
        if (image.width() <= 0 || image.height() <= 0 ||
            static_cast<long long>(image.width()) * image.height() > LARGEST_IMAGE_PIXELS)
            std::abort();
    } catch (const Failure& failure) {
        if (failure.code() != FailureCode::FILE_SYSTEM_ERROR) std::abort();
    }
    return 0;
}
