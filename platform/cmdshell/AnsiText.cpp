// CP932 to UTF-8 through the C library's iconv.
#include "AnsiText.h"

#include <iconv.h>

#include <memory>
#include <vector>

namespace AnsiText {

std::optional<std::string> ToUtf8(std::string_view ansi) {
    bool plain = true;
    for (char c : ansi) plain = plain && static_cast<unsigned char>(c) < 0x80;
    if (plain) return std::string(ansi);

    iconv_t raw = iconv_open("UTF-8", "CP932");
    if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> cd(raw, iconv_close);

    std::string input(ansi);
    std::vector<char> output(input.size() * 3 + 4);
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    if (iconv(raw, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return std::nullopt;
    if (iconv(raw, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) return std::nullopt;
    return std::string(output.data(), out);
}

}  // namespace AnsiText
