// Preferences on disk: typed round trip, the previous version, damaged and truncated files, I/O errors.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/log.h"
#include "engine/storage/prefs.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace {

using derby::test::ReadFileBytes;
using derby::test::TempDir;
using derby::test::WriteFileBytes;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

// Same type and, for floats, the same bits (so -0.0 and NaN count too).
bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
    // The types must match before std::get<float>(b) below, which would throw for another type.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        // NaN never equals itself, so it needs its own rule: any NaN matches any other, whatever
        // its bits.
        if (std::isnan(*fa)) return std::isnan(fb);
        // Compares bits because == treats 0.0 and -0.0 as equal.
        return std::memcmp(fa, &fb, sizeof(float)) == 0;
    }
    return a == b;
}

// Each test starts with an empty folder and its own log capture. The helpers build the
// neighbouring names through Prefs::Companion, so they follow the suffixes that Prefs itself uses.
class PrefsFileTest : public ::testing::Test {
protected:
    fs::path File() const { return m_dir / "prefs.json"; }
    fs::path Prev() const { return Prefs::Companion(File(), Prefs::c_previousSuffix); }
    fs::path Damaged() const { return Prefs::Companion(File(), Prefs::c_damagedSuffix); }

    // A valid file holding Level = level, written through Prefs itself.
    std::string ValidFileWithLevel(int level) {
        // A separate folder keeps this save from leaving a current or previous file in m_dir. The
        // bytes are read before the folder goes.
        TempDir scratch;
        Prefs p(scratch / "prefs.json");
        p.SetInt("Level", level);
        p.SetString("Name", "Ann");
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(p.Save());
        return ReadFileBytes(scratch / "prefs.json");
    }

    TempDir m_dir;
    LogCapture m_log;
};

TEST_F(PrefsFileTest, ValuesKeepTheirTypesAndBitsAcrossSaveAndLoad) {
    // The values sit at the edges of each type or look like another type: 2.0f must not return as
    // an int, nor "2" as a number. The string with a nul gives its length, since the plain
    // constructor would stop at "a". Keys must be unique for the count check below.
    const std::vector<std::pair<std::string, Prefs::Value>> cases = {
        {"int zero", 0},
        {"int negative", -17},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"float two", 2.0f},
        {"float zero", 0.0f},
        {"float negative zero", -0.0f},
        {"float tenth", 0.1f},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"float inf", std::numeric_limits<float>::infinity()},
        {"float -inf", -std::numeric_limits<float>::infinity()},
        {"string empty", std::string()},
        {"string digits", std::string("2")},
        {"string escapes", std::string("quote \" backslash \\ newline \n tab \t")},
        {"string utf8", std::string("Jürgen \xe2\x98\x85")},
        {"string invalid utf8", std::string("\xff\xfe\x80 raw")},
        {"string with nul", std::string("a\0b", 3)},
        {"key \"with\" quotes/and/slashes", 1},
    };
    {
        Prefs p(File());
        EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Empty);
        for (const auto& [key, value] : cases) {
            // Picks the setter by the stored type. With if constexpr the other setters are
            // discarded for that type, so SetInt is never compiled with a string. The key is
            // captured by name because C++17 lambdas cannot capture a structured binding directly.
            std::visit(
                [&, &key = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int>) p.SetInt(key, v);
                    if constexpr (std::is_same_v<T, float>) p.SetFloat(key, v);
                    if constexpr (std::is_same_v<T, std::string>) p.SetString(key, v);
                },
                value);
        }
        EXPECT_TRUE(p.IsDirty());
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(p.IsDirty());
    }
    Prefs loaded(File());
    EXPECT_EQ(loaded.LoadedFrom(), Prefs::Origin::File);
    // Equal counts rule out extra entries; the loop below then finds each expected one.
    EXPECT_EQ(loaded.Values().size(), cases.size());
    for (const auto& [key, value] : cases) {
        ASSERT_TRUE(loaded.HasKey(key)) << key;
        EXPECT_TRUE(SameValue(loaded.Values().at(key), value)) << key;
    }
    // A float never reads as an int and the other way round.
    EXPECT_EQ(loaded.GetInt("float two", -1), -1);
    // Reading with the wrong type gives the caller's default instead of a converted value.
    EXPECT_EQ(loaded.GetFloat("int max", -1.0f), -1.0f);
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);
}

TEST_F(PrefsFileTest, SaveKeepsThePreviousVersionAndDeletionsPersist) {
    Prefs p(File());
    p.SetInt("Coins", 10);
    p.SetInt("Gone", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(Prev()));  // nothing before the first save
    const std::string first = ReadFileBytes(File());

    p.SetInt("Coins", 20);
    p.DeleteKey("Gone");
    ASSERT_TRUE(p.Save());
    // The previous version is the earlier file byte for byte, not a fresh write of the old values.
    EXPECT_EQ(ReadFileBytes(Prev()), first);
    EXPECT_FALSE(fs::exists(Prefs::Companion(File(), Prefs::c_temporarySuffix)));

    Prefs again(File());
    EXPECT_EQ(again.GetInt("Coins"), 20);
    EXPECT_FALSE(again.HasKey("Gone"));

    // Emptying the store is a change like any other: the file becomes empty, and the previous
    // version now holds the 20 from the second save, no longer the 10 from the first.
    again.DeleteAll();
    ASSERT_TRUE(again.Save());
    EXPECT_TRUE(Prefs(File()).Values().empty());
    EXPECT_EQ(Prefs(Prev()).GetInt("Coins"), 20);
}

TEST_F(PrefsFileTest, DamagedFileIsReportedKeptAsideAndThePreviousVersionUsed) {
    // Level 7 appears in no damaged file below, so reading 7 proves that the previous version was
    // used.
    const std::string good = ValidFileWithLevel(7);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Runs from files that are not JSON, through a wrong envelope, to single bad values.
    // 4294967296 is 2^32, which would wrap to 0 if it were cut to 32 bits, so it has to be
    // refused. The garbage gives its length because it begins with a nul.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string("\x00\x01\xff garbage", 11)},
        {"not an object", "[1, 2, 3]"},
        {"other format", R"({"format": "other", "version": 1, "values": {}})"},
        {"future version", R"({"format": "derby-prefs", "version": 99, "values": {}})"},
        {"values not an object", R"({"format": "derby-prefs", "version": 1, "values": 3})"},
        {"untyped value", R"({"format": "derby-prefs", "version": 1, "values": {"Level": 3}})"},
        {"unknown type", R"({"format": "derby-prefs", "version": 1, "values": {"Level": {"bool": true}}})"},
        {"int out of range",
         R"({"format": "derby-prefs", "version": 1, "values": {"Level": {"int": 4294967296}}})"},
        {"int holding a float",
         R"({"format": "derby-prefs", "version": 1, "values": {"Level": {"int": 2.5}}})"},
        {"bad bytes", R"({"format": "derby-prefs", "version": 1, "values": {"Name": {"bytes": "zz"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder each time. A damaged copy left by the case before would push
        // the new one to a numbered name, and an old log entry would satisfy the error check.
        fs::remove_all(m_dir.Path());
        fs::create_directories(m_dir.Path());
        m_log.Clear();
        WriteFileBytes(File(), c.bytes);
        WriteFileBytes(Prev(), good);

        Prefs p(File());
        EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Previous);
        EXPECT_EQ(p.GetInt("Level"), 7);
        EXPECT_TRUE(m_log.Contains(LogLevel::Error, File().string()));
        EXPECT_EQ(ReadFileBytes(Damaged()), c.bytes);
        // The damaged file is moved, not copied, so its place stays empty until the next save.
        EXPECT_FALSE(fs::exists(File()));

        // The next save writes the recovered values and leaves the damaged copy alone.
        p.SetInt("Level", 8);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(Prefs(File()).GetInt("Level"), 8);
        EXPECT_EQ(ReadFileBytes(Damaged()), c.bytes);
        // There was no current file when this save began, so nothing replaced the good previous
        // version.
        EXPECT_EQ(ReadFileBytes(Prev()), good);
    }
}

TEST_F(PrefsFileTest, EveryTruncationLoadsEitherTheWholeFileOrThePreviousVersion) {
    const std::string previous = ValidFileWithLevel(1);
    const std::string current = ValidFileWithLevel(2);
    // Tries each length from zero to one byte short of the whole file. Level 2 marks the current
    // file and level 1 the previous one, so the number read tells which was loaded.
    for (size_t length = 0; length < current.size(); ++length) {
        SCOPED_TRACE(length);
        fs::remove_all(m_dir.Path());
        fs::create_directories(m_dir.Path());
        WriteFileBytes(File(), current.substr(0, length));
        WriteFileBytes(Prev(), previous);
        Prefs p(File());
        const int level = p.GetInt("Level");
        // Only the final newline may be cut without losing the file.
        if (length + 1 == current.size()) {
            EXPECT_EQ(level, 2);
            EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::File);
        } else {
            EXPECT_EQ(level, 1);
            EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Previous);
            EXPECT_TRUE(fs::exists(Damaged()));
        }
    }
}

TEST_F(PrefsFileTest, BothVersionsDamagedGiveAnEmptyStoreAndKeepBothAside) {
    // Cut off in the middle of the format name, as an interrupted write might leave it.
    WriteFileBytes(File(), "{\"format\": \"derby-pr");
    WriteFileBytes(Prev(), "not json");
    Prefs p(File());
    EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Empty);
    EXPECT_TRUE(p.Values().empty());
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, File().string()));
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, Prev().string()));
    EXPECT_EQ(ReadFileBytes(Damaged()), "{\"format\": \"derby-pr");
    // The previous version's damaged copy takes its name from the previous file's own path, so the
    // two copies cannot overwrite each other.
    EXPECT_EQ(ReadFileBytes(Prefs::Companion(Prev(), Prefs::c_damagedSuffix)), "not json");
}

TEST_F(PrefsFileTest, AnEarlierDamagedCopyIsNeverOverwritten) {
    WriteFileBytes(Damaged(), "first damage");
    WriteFileBytes(File(), "second damage");
    Prefs p(File());
    EXPECT_EQ(ReadFileBytes(Damaged()), "first damage");
    // With the plain name taken, the new copy gets a number at the end, and the evidence of the
    // first damage survives.
    EXPECT_EQ(ReadFileBytes(Prefs::Companion(File(), ".damaged.1")), "second damage");
}

TEST_F(PrefsFileTest, MissingFileWithAPreviousVersionRestoresIt) {
    WriteFileBytes(Prev(), ValidFileWithLevel(5));
    Prefs p(File());
    EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Previous);
    EXPECT_EQ(p.GetInt("Level"), 5);
    // The recovered values exist only under the previous name, so the store counts as changed and
    // the save below brings the main file back.
    EXPECT_TRUE(p.IsDirty());
    // A missing file is a warning, while a damaged one is an error.
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, File().string()));
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Prefs(File()).GetInt("Level"), 5);
}

TEST_F(PrefsFileTest, SaveFailureReturnsFalseLogsThePathAndKeepsTheValues) {
    // A regular file where the folder should be: no process, root included, can create files below it.
    WriteFileBytes(m_dir / "blocker", "x");
    const fs::path file = m_dir / "blocker" / "prefs.json";
    Prefs p(file);
    p.SetInt("Coins", 3);
    EXPECT_FALSE(p.Save());
    // The store stays dirty after a failed save, so a later save can still write the values.
    EXPECT_TRUE(p.IsDirty());
    EXPECT_EQ(p.GetInt("Coins"), 3);
    // The file's own path starts with this one, so a message naming either the folder or the file
    // passes.
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, (m_dir / "blocker").string()));
}

TEST_F(PrefsFileTest, InMemoryStoreSavesNothing) {
    Prefs p;
    p.SetInt("Coins", 3);
    EXPECT_EQ(p.LoadedFrom(), Prefs::Origin::Memory);
    // True although nothing is written: with no file to write there is nothing that can fail.
    EXPECT_TRUE(p.Save());
    EXPECT_TRUE(fs::is_empty(m_dir.Path()));
}

TEST_F(PrefsFileTest, UnsavedChangesAreSavedWhenTheStoreGoes) {
    {
        Prefs p(File());
        // No call to Save: the destructor writes the change at the end of this block.
        p.SetInt("Coins", 4);
    }
    EXPECT_EQ(Prefs(File()).GetInt("Coins"), 4);
    const std::string saved = ReadFileBytes(File());
    {
        Prefs p(File());  // loaded and untouched: nothing is rewritten
        EXPECT_FALSE(p.IsDirty());
    }
    // A second save would have kept the first file as the previous version, so its absence shows
    // that no save took place.
    EXPECT_FALSE(fs::exists(Prev()));
    EXPECT_EQ(ReadFileBytes(File()), saved);
}

TEST_F(PrefsFileTest, KeyThatIsNotTextIsReportedAndTheRestSaved) {
    Prefs p(File());
    p.SetInt("Coins", 7);
    // A JSON string must be valid UTF-8, and the byte 0xff never occurs in it.
    p.SetInt("bad \xff key", 1);
    // False does not mean that no file was written: it reports the lost key, while "Coins" is
    // saved and found again below.
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "not valid UTF-8"));
    Prefs loaded(File());
    EXPECT_EQ(loaded.GetInt("Coins"), 7);
    EXPECT_EQ(loaded.Values().size(), 1u);
}

class WorldPrefsTest : public derby::test::WorldTest {
protected:
    TempDir m_dir;
};

TEST_F(WorldPrefsTest, AWorldsFilePreferencesSurviveIntoTheNextWorld) {
    UsePrefsFile(m_dir / "prefs.json").SetFloat("Volume", 0.25f);
    m_world.reset();  // quitting: unsaved changes are written
    // The first world must be gone before this one opens the file, because its destruction is what
    // writes the volume.
    m_world = std::make_unique<engine::World>();
    EXPECT_EQ(UsePrefsFile(m_dir / "prefs.json").GetFloat("Volume"), 0.25f);
}

}  // namespace
