// The UI font comes from fontconfig, and only the face that was asked for is accepted.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/font_file.h"

namespace {

TEST(FontFile, FindsTheUiFaceAndRefusesSubstitutes) {
    const std::optional<std::filesystem::path> bold = engine::FindFontFile({"DejaVu Sans", "Bold"});
    ASSERT_TRUE(bold) << "fonts-dejavu-core is installed by scripts/install-deps.sh";
    EXPECT_TRUE(std::filesystem::is_regular_file(*bold));
    EXPECT_EQ(bold->filename(), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(engine::UiFontFile(), bold);
    // fontconfig always offers its nearest match; a face other than the one asked for is no answer.
    EXPECT_FALSE(engine::FindFontFile({"No Such Family Derby", "Bold"}));
    EXPECT_FALSE(engine::FindFontFile({"DejaVu Sans", "No Such Style"}));
}

}  // namespace
