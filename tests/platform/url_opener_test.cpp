// The URL opener starts a real process: a stand-in `xdg-open` on PATH records its arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/log.h"
#include "engine/platform/url_opener.h"

namespace {
namespace fs = std::filesystem;

// Puts a private directory with the recording script at the front of PATH for each test, then
// restores PATH and deletes the directory. The process id in its name keeps parallel test
// processes apart.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("derby_url_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        m_record = m_dir / "args";
        // Writes each argument on its own line; a shell would have run the $(...) part instead.
        std::ofstream script(m_dir / "xdg-open");
        // The script writes to a .tmp file and renames it, so once m_record exists its contents
        // are complete and WaitForRecord cannot read half a line.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << m_record.string()
               << ".tmp\"\nmv \"" << m_record.string() << ".tmp\" \"" << m_record.string() << "\"\n";
        // Closing flushes the script and releases the write handle before it is made executable
        // and run.
        script.close();
        fs::permissions(m_dir / "xdg-open", fs::perms::owner_all);
        const char* path = getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", m_oldPath.c_str(), 1);
        fs::remove_all(m_dir);
    }
    std::string WaitForRecord() {
        // Polls because the opener runs as a separate process: 200 tries of 10 ms, about 2 seconds
        // at most. On a timeout the file can't be read and the result is an empty string.
        for (int i = 0; i < 200 && !fs::exists(m_record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(m_record);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    engine::LogCapture m_log;
    fs::path m_dir, m_record;
    std::string m_oldPath;
};

TEST_F(UrlOpenerTest, WebAddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    // The characters ; & $( ) and | would each be special to a shell, so an unchanged single line
    // shows that none interpreted them.
    const std::string url = "https://example.com/support?q=a;b&c=$(touch_pwned)|x";
    ASSERT_TRUE(engine::platform::OpenUrl(url));
    EXPECT_EQ(WaitForRecord(), url + "\n");
}

TEST_F(UrlOpenerTest, AnythingButAPlainWebAddressIsRefused) {
    const char* refused[] = {
        "file:///etc/passwd",   "javascript:alert(1)",       "ftp://example.com", "-help", "https://",
        "https://exa mple.com", "https://example.com/\n--x", "HTTP:/x",           ""};
    for (const char* url : refused) {
        EXPECT_FALSE(engine::platform::OpenUrl(url)) << url;
    }
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "Refused"));
    // Leaves time for a started script to write its record, so that the absence of the file means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(m_record)) << "no process was started";
    EXPECT_TRUE(engine::platform::IsOpenableUrl("http://example.com"));
}

TEST_F(UrlOpenerTest, MissingOpenerIsReportedNotThrown) {
    EXPECT_FALSE(engine::platform::OpenUrl("https://example.com", "derby-no-such-opener"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "derby-no-such-opener"));
}

}  // namespace
