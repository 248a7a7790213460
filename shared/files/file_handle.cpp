// The descriptor handle of safe_open.h, the same on every platform.
#include "shared/files/file_io.h"
#include "shared/files/safe_open.h"

namespace mojitan {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) closeDescriptor(descriptor_);
        descriptor_ = other.release();
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (descriptor_ >= 0) closeDescriptor(descriptor_);
}

int FileHandle::release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

} // namespace mojitan
