/*
 * Builds the opponents' pointers and decides each frame which login labels may show. Init empties
 * the container, then copies the template for each car that is not the player's and keeps a
 * reference to each copy. LateUpdate hands the surviving pointers to SpreadNameTags, which
 * measures their labels and gives out screen space greedily: panels first, then labels from the
 * nearest car outward.
 */
#include "screens/car_pointers.h"

#include <algorithm>

#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/cars_manager.h"
#include "screens/car_pointer.h"
#include "vehicles/car.h"

void CarPointers::Reset() {
    Vosk::Core::TransformUtils::Clear(GetTransform());
    // The old children live until the end of the frame; dropping the references now keeps
    // GetPointers from returning them meanwhile.
    m_pointers.clear();
}

void CarPointers::Init() {
    Reset();
    CarsManager* cars = CarsManager::Instance();
    engine::World* world = GetWorld();
    // Leaving after Reset means an empty container, not the previous match's pointers.
    if (!cars || !world) return;
    engine::GameObject* pointerTemplate = world->GetTemplate(m_pointerTemplate);
    if (!pointerTemplate) {
        engine::Log::Error("[CarPointers] Pointer template not found : " + m_pointerTemplate);
        return;
    }
    for (Car* car : cars->GetCars()) {
        if (!car || car->IsPlayer()) continue;
        engine::GameObject* copy = world->Instantiate(*pointerTemplate, GetTransform(), false);
        if (!copy) continue;
        copy->SetActive(true);
        Vosk::Core::TransformUtils::Reset(copy->GetTransform());
        auto* pointer = copy->GetComponent<CarPointer>();
        if (!pointer) {
            engine::Log::Error("[CarPointers] Pointer template has no CarPointer : " + m_pointerTemplate);
            world->Destroy(copy);
            // Each further copy would lack the component too, so the loop ends here instead of
            // logging the same error per car.
            return;
        }
        pointer->Init(car);
        m_pointers.emplace_back(pointer);
    }
}

std::vector<CarPointer*> CarPointers::GetPointers() const {
    std::vector<CarPointer*> live;
    for (const auto& pointer : m_pointers) {
        if (CarPointer* p = pointer.Get()) live.push_back(p);
    }
    return live;
}

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    // Strict comparisons let rectangles touch: one from 0 to 10 and one starting at 10 do not
    // overlap.
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// The screen rectangle the login's glyphs cover: the label's rectangle narrowed to the text's width.
engine::Rect TagRect(engine::GameObject* nick) {
    auto* rect = nick->GetComponent<engine::RectTransform>();
    if (!rect) return {};
    engine::Rect r = rect->GetWorldRect();
    auto* text = nick->GetComponent<engine::Text>();
    const float localWidth = rect->GetSize().x;
    if (text && localWidth > 0.0f) {
        // The preferred width is scaled from local units to the screen: a label 200 units wide
        // drawn 100 wide turns a text of 80 into 40. The minimum keeps a long text within the
        // label.
        const float width = std::min(r.Width, text->GetPreferredWidth() * r.Width / localWidth);
        // Half the spare width goes to each side, which assumes centred text: narrowing 100 to 40
        // moves X by 30.
        r.X += (r.Width - width) * 0.5f;
        r.Width = width;
    }
    return r;
}

// The screen area a HUD panel covers: its own rectangle when it draws, else those of its shown children
// (the kill feed is an empty frame around its lines; only the lines cover anything).
void AddDrawnArea(engine::Transform* panel, std::vector<engine::Rect>& areas) {
    engine::GameObject* go = panel->GetGameObject();
    if (go->GetComponent<engine::Graphic>()) {
        if (auto* rect = go->GetComponent<engine::RectTransform>()) areas.push_back(rect->GetWorldRect());
        return;
    }
    for (int i = 0; i < panel->ChildCount(); ++i) {
        engine::GameObject* child = panel->GetChild(i)->GetGameObject();
        if (!child->ActiveSelf()) continue;
        if (auto* rect = child->GetComponent<engine::RectTransform>()) areas.push_back(rect->GetWorldRect());
    }
}

}  // namespace

void CarPointers::LateUpdate() {
    SpreadNameTags(GetPointers());
}

void CarPointers::SpreadNameTags(const std::vector<CarPointer*>& pointers) {
    struct Tag {
        engine::GameObject* Nick;
        engine::Rect Area;
        float Depth;
    };
    std::vector<Tag> tags;
    for (CarPointer* pointer : pointers) {
        engine::GameObject* on = pointer->GetOnScreen();
        engine::GameObject* nick = pointer->GetNickName();
        // The test is on the marker, not on the label: a label hidden by an earlier pass must be
        // measured again to be able to come back.
        if (!on || !nick || !on->ActiveSelf()) continue;
        tags.push_back({nick, TagRect(nick), pointer->Depth()});
    }
    std::vector<engine::Rect> taken;
    if (engine::Transform* parent = GetTransform()->GetParent()) {
        for (const std::string& name : m_keepClearOf) {
            engine::Transform* panel = parent->Find(name);
            if (panel && panel->GetGameObject()->ActiveInHierarchy()) AddDrawnArea(panel, taken);
        }
    }
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // Nearest first: the car closest to the player keeps its name.
    std::stable_sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.Depth < b.Depth; });
    for (const Tag& tag : tags) {
        // A label cut by the window's edge (a car near the top of a landscape view) is not shown either.
        const engine::Rect& a = tag.Area;
        const bool inside = a.X >= 0.0f && a.Y >= 0.0f && a.X + a.Width <= width && a.Y + a.Height <= height;
        const bool clear = inside && std::none_of(taken.begin(), taken.end(), [&](const engine::Rect& r) {
                               return Overlap(r, tag.Area);
                           });
        if (tag.Nick->ActiveSelf() != clear) tag.Nick->SetActive(clear);
        // Only a shown label takes up space: when nearer A hides B, a farther C that overlaps just
        // B still shows.
        if (clear) taken.push_back(tag.Area);
    }
}
