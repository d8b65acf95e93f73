// Fuzzes the replay file reader. Input: one byte choosing the form, then bytes: 0, the bytes are a
// whole file; otherwise they are a payload that the fuzzer wraps in a correct header and checksum, so
// that the payload parser (not only the checksum test) meets every kind of damage. Properties: no crash,
// hang or sanitizer report; whatever is accepted encodes again into a file that reads back to the same
// encoding (nothing accepted is half-read).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/replay.h"

namespace {

uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

void Append(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

std::string Wrap(const std::string& payload) {
    std::string file = "DERBYRPL";
    Append(file, derby::replay::Replay::c_formatVersion, 2);
    Append(file, payload.size(), 4);
    file += payload;
    Append(file, Crc32(file), 4);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string file = data[0] == 0 ? bytes : Wrap(bytes);
    std::string why;
    const auto replay = derby::replay::Decode(file, why);
    if (!replay) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    const std::string again = derby::replay::Encode(*replay);
    const auto back = derby::replay::Decode(again, why);
    if (!back || derby::replay::Encode(*back) != again) std::abort();
    return 0;
}
