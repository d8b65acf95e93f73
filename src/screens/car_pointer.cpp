#include "screens/car_pointer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "vehicles/car.h"
#include "vehicles/pilot.h"

using engine::Vector2;
using engine::Vector3;

namespace {

engine::GameObject* Child(engine::Transform* parent, const char* path) {
    engine::Transform* found = parent ? parent->Find(path) : nullptr;
    return found ? found->GetGameObject() : nullptr;
}

void Paint(engine::GameObject* part, const engine::Color& color) {
    engine::GameObject* inner = part ? Child(part->GetTransform(), "Inner") : nullptr;
    if (auto* image = inner ? inner->GetComponent<engine::Image>() : nullptr) image->SetColor(color);
}

}  // namespace

void CarPointer::Init(Car* target) {
    m_camera.Reset(engine::Camera::Main());
    m_offScreen = Child(GetTransform(), "OffScreen");
    m_onScreen = Child(GetTransform(), "OnScreen");
    if (!m_offScreen || !m_onScreen) engine::Log::Warning("[CarPointer] OffScreen or OnScreen child missing");
    m_car.Reset(target);

    const engine::Color color = target ? target->Color() : engine::Color::White();
    Paint(m_offScreen, color);
    Paint(m_onScreen, color);
    engine::GameObject* nick = m_onScreen ? Child(m_onScreen->GetTransform(), "NickName") : nullptr;
    m_nickName = nick;
    if (auto* label = nick ? nick->GetComponent<engine::Text>() : nullptr) {
        Pilot* pilot = target ? target->GetPilot() : nullptr;
        label->SetText(pilot ? pilot->Login() : std::string());
        label->SetColor(color);
    }

    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    m_center = Vector2(width * 0.5f, height * 0.5f);
    m_right = Vector2(width, height * 0.5f);
    // Lay the rectangle out once now: a rectangle never laid out would drop the first placement that
    // Update writes through the Transform.
    if (auto* rect = GetGameObject()->GetComponent<engine::RectTransform>()) rect->ApplyLayout();
    Hide();
}

void CarPointer::Hide() {
    if (m_offScreen) m_offScreen->SetActive(false);
    if (m_onScreen) m_onScreen->SetActive(false);
}

float CarPointer::EdgeAngle(const Vector2& center, const Vector2& right, const Vector2& position) {
    auto squared = [](const Vector2& a, const Vector2& b) {
        const Vector2 d = a - b;
        return d.x * d.x + d.y * d.y;
    };
    const float a = squared(center, position);
    const float b = squared(center, right);
    const float c = squared(right, position);
    const float denominator = std::sqrt(4.0f * a * b);
    // A pointer exactly at the centre (or a screen without width) has no direction: keep it unturned
    // rather than turning by a NaN angle.
    if (!(denominator > 0.0f)) return 0.0f;
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, (a + b - c) / denominator));
    const float angle = std::acos(cosine) * engine::Math::Rad2Deg;
    return position.y > center.y ? angle : -angle;
}

Vector2 CarPointer::PinAlong(const Vector2& center, const Vector2& direction, float width, float height) {
    Vector2 d = direction;
    if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) d = Vector2(0.0f, -1.0f);
    // The smaller of the two scales reaches an edge first.
    const float sx = std::abs(d.x) > 1e-6f ? (width * 0.5f) / std::abs(d.x) : 1e30f;
    const float sy = std::abs(d.y) > 1e-6f ? (height * 0.5f) / std::abs(d.y) : 1e30f;
    const float scale = std::min(sx, sy);
    return Vector2(engine::Math::Clamp(center.x + d.x * scale, 0.0f, width),
                   engine::Math::Clamp(center.y + d.y * scale, 0.0f, height));
}

void CarPointer::Update() {
    // Only the drawn screen shows where a pointer sits and no game state reads it: with nothing drawn
    // (headless), the screen maths is skipped and the match plays the same.
    engine::World* world = GetWorld();
    if (world && !world->GetSystem<engine::RenderSystem>().Drawing()) return;
    Car* car = m_car.Get();
    if (!car || !car->Alive()) {
        Hide();
        return;
    }
    engine::Camera* camera = m_camera.Get();
    if (!camera) {
        m_camera.Reset(engine::Camera::Main());
        camera = m_camera.Get();
        if (!camera) return;
    }
    const Vector3 screen = camera->WorldToScreenPoint(car->GetPosition());
    m_depth = screen.z;
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    engine::Transform* trsf = GetTransform();
    const bool onScreen =
        screen.x >= 0.0f && screen.x <= width && screen.y >= 0.0f && screen.y <= height && screen.z >= 0.0f;
    if (onScreen) {
        if (m_onScreen) m_onScreen->SetActive(true);
        if (m_offScreen) m_offScreen->SetActive(false);
        trsf->SetPosition(Vector3(screen.x, screen.y, 0.0f));
        trsf->SetRotation(engine::Math::Identity);
        return;
    }
    if (m_onScreen) m_onScreen->SetActive(false);
    if (m_offScreen) m_offScreen->SetActive(true);
    Vector2 pinned(engine::Math::Clamp(screen.x, 0.0f, width), engine::Math::Clamp(screen.y, 0.0f, height));
    if (screen.z < 0.0f) {
        // Behind the camera the projection mirrors through the centre and jumps across the screen as the
        // car turns; the car's offset across the view (its right and up in the camera's frame) does not.
        const engine::Transform* view = camera->GetTransform();
        const Vector3 offset = car->GetPosition() - view->GetPosition();
        pinned =
            PinAlong(Vector2(width * 0.5f, height * 0.5f),
                     Vector2(engine::Math::Dot(offset, view->Right()), engine::Math::Dot(offset, view->Up())),
                     width, height);
    }
    trsf->SetPosition(Vector3(pinned, 0.0f));
    trsf->SetRotation(engine::Math::Euler(Vector3(0.0f, 0.0f, EdgeAngle(m_center, m_right, pinned))));
}
