// Crate pictures drawn through the real GL backend: each kind shows its own cell of the shared atlas.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "bonuses/bonus.h"
#include "prefabs/bonuses/bonus_templates.h"
#include "support/gl_render_fixture.h"

namespace derby::test {
namespace {

class CrateRenderTest : public GlRenderTest {
protected:
    // The 7 x 7 grid of pixels (every 4 pixels) around the screen centre, where the crate's front shows.
    std::vector<std::array<int, 4>> FrontPixels() {
        std::vector<std::array<int, 4>> out;
        for (int dy = -12; dy <= 12; dy += 4) {
            for (int dx = -12; dx <= 12; dx += 4)
                out.push_back(Pixel(c_width / 2 + dx, c_height / 2 + dy));
        }
        return out;
    }
};

TEST_F(CrateRenderTest, EveryCrateKindShowsItsOwnPicture) {
    m_world->MakeCurrent();
    BuildBonusPoolItems(*m_world);
    AddCamera({0.0f, 0.7f, -3.0f}, {0.0f, 0.7f, 0.0f});
    AddLight({0.0f, 0.0f, 1.0f}, false);

    std::map<std::string, std::vector<std::array<int, 4>>> pictures;
    for (const std::string& id : CrateBonusIds()) {
        SCOPED_TRACE(id);
        engine::GameObject* crate = m_world->Instantiate(*m_world->GetTemplate("pool_" + id));
        // Held still: no spin or bobbing between frames.
        crate->GetComponent<Bonus>()->SetEnabled(false);
        crate->GetTransform()->Find(Bonus::c_haloName)->GetGameObject()->SetActive(false);
        RenderFrame();
        pictures[id] = FrontPixels();
        // The face is drawn (not the black background) at the centre.
        const std::array<int, 4> centre = Pixel(c_width / 2, c_height / 2);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 60);
        engine::DestroyImmediate(crate);
    }
    // The repair cross is green in the middle of its face.
    const auto& healGrid = pictures["bonus_heal"];
    const std::array<int, 4>& healCentre = healGrid[healGrid.size() / 2];
    EXPECT_GT(healCentre[1], healCentre[0] + 40);
    EXPECT_GT(healCentre[1], healCentre[2] + 40);
    // No two kinds look alike.
    for (auto a = pictures.begin(); a != pictures.end(); ++a) {
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
    }
}

}  // namespace
}  // namespace derby::test
