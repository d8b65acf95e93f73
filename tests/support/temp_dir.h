/*
 * Gives a test its own scratch directory, plus helpers that write and read whole files byte for
 * byte.
 */
#pragma once
// A fresh, empty directory for one test, removed with everything in it when the helper goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace derby::test {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing X's in place, so the pattern must be a writable string; on
        // failure it returns null and m_path stays empty.
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "derby-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
        EXPECT_FALSE(m_path.empty()) << "cannot create a temporary directory from " << pattern;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would delete the same directory a second time, or too early.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace derby::test
