// Fuzzes the save loader with arbitrary bytes as the save file and as its previous version.
// Input: <main bytes> [ "\n--prev--\n" <previous bytes> ]. Properties checked on every input:
//  - loading never crashes, hangs or reports a sanitizer error;
//  - a main file that is not loaded is kept aside byte for byte as <file>.damaged (never lost);
//  - whatever was loaded saves and reloads to exactly the same values (types and float bits).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/storage/prefs.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

constexpr std::string_view c_separator = "\n--prev--\n";

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "derby-fuzz-prefs-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        const float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof(float)) == 0 || (*fa != *fa && fb != fb);
    }
    return a == b;
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::LogCapture quiet;  // no echo: the loader's reports would flood the run
    quiet.Clear();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find(c_separator);
    const std::string_view mainBytes = input.substr(0, cut);
    const std::string_view previousBytes =
        cut == std::string_view::npos ? std::string_view() : input.substr(cut + c_separator.size());

    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
        fs::remove_all(entry.path(), ec);
    const fs::path file = Folder() / "prefs.json";
    const fs::path damaged = Prefs::Companion(file, Prefs::c_damagedSuffix);
    Write(file, mainBytes);
    if (cut != std::string_view::npos) Write(Prefs::Companion(file, Prefs::c_previousSuffix), previousBytes);

    Prefs loaded(file);
    if (loaded.LoadedFrom() != Prefs::Origin::File) {
        Check(!fs::exists(file), "a damaged main file stays in place");
        Check(fs::exists(damaged) && Read(damaged) == mainBytes,
              "a damaged main file is not kept byte for byte");
    }

    Check(loaded.Save(), "saving the loaded values fails");
    const Prefs again(file);
    Check(again.LoadedFrom() == Prefs::Origin::File, "a saved file does not load as itself");
    Check(again.Values().size() == loaded.Values().size(), "the reloaded store has another number of keys");
    for (const auto& [key, value] : loaded.Values()) {
        auto it = again.Values().find(key);
        Check(it != again.Values().end() && SameValue(it->second, value),
              "a value changes across save and reload");
    }
    return 0;
}
