// Gamepad mappings loaded from files into SDL's own table (a real SDL game-controller subsystem).
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/platform/gamepad_mappings.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* c_guid = "030000000d0e0000fe0f000000010000";

std::string Line(const char* name) {
    return std::string(c_guid) + "," + name + ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
}

std::string MappingName() {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(c_guid));
    std::string text = mapping ? mapping : "";
    SDL_free(mapping);
    return text.substr(text.find(',') + 1, text.find(',', text.find(',') + 1) - text.find(',') - 1);
}

TEST(GamepadMappings, FilesAreLoadedInOrderAndMissingOnesSkipped) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    derby::test::TempDir dir;
    derby::test::WriteFileBytes(dir / "shipped.txt", "# a comment line\n" + Line("Derby Test Pad"));
    derby::test::WriteFileBytes(dir / "player.txt", Line("Derby Test Pad Remapped"));
    engine::LogCapture log;

    EXPECT_EQ(engine::platform::LoadGamepadMappings({dir / "shipped.txt", dir / "absent.txt"}), 1);
    EXPECT_EQ(MappingName(), "Derby Test Pad");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "shipped.txt"));
    EXPECT_FALSE(log.Contains("absent.txt")) << "a missing file is not worth a message";

    // The later file's line for the same pad replaces the earlier one (and adds no new pad).
    EXPECT_EQ(engine::platform::LoadGamepadMappings({dir / "shipped.txt", dir / "player.txt"}), 0);
    EXPECT_EQ(MappingName(), "Derby Test Pad Remapped");
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
