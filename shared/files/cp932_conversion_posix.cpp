/*
 * Runs each conversion through an iconv handle that its thread keeps for later calls. A call
 * resets the handle, converts into a buffer that grows on demand, flushes, and trims the buffer to
 * what was written. The output is meaningful only when the answer is true.
 */
#include "shared/files/cp932_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace mojitan {

namespace {

// One converter per direction, opened on first use; the programs are single-threaded but
// tests may not be, hence thread_local.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        // iconv_open reports failure as -1, not null. After the throw the thread_local stays
        // unconstructed, so the next call tries again.
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; returns false at the first byte sequence that does not convert.
    bool convert(std::string_view input, std::string& output) {
        // Clears any state left by an earlier call that stopped partway.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // Only a first guess: nine half-width katakana are 9 bytes but need 27 in UTF-8, and this
        // gives 26.
        output.assign(input.size() * 2 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        while (inLeft > 0) {
            if (iconv(handle_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
            // Only a full buffer is worth another round; an invalid or cut-off sequence ends here.
            if (errno != E2BIG) return false;
            size_t used = output.size() - outLeft;
            output.resize(output.size() * 2);
            // Resizing may move the buffer, so the write position is rebuilt from the count of
            // bytes already written.
            out = output.data() + used;
            outLeft = output.size() - used;
        }
        if (iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return false;
        output.resize(output.size() - outLeft);
        return true;
    }

private:
    iconv_t handle_;
};

Converter& toCp932Converter() {
    thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& fromCp932Converter() {
    thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

} // namespace

bool convertUtf8ToCp932(std::string_view utf8, std::string& cp932) { return toCp932Converter().convert(utf8, cp932); }

bool convertCp932ToUtf8(std::string_view cp932, std::string& utf8) { return fromCp932Converter().convert(cp932, utf8); }

} // namespace mojitan
