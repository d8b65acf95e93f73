/*
 * Shows one log line, a coloured name followed by a message, and animates it. ResetTransform
 * places the line and fades it in, MoveTo slides it, and Hide fades it out and then destroys its
 * game object. Each of them, like Show, first calls Link to find the components.
 */
#include "screens/message_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/utils/transform_utils.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// Clamping keeps each channel within two hex digits: 0.5 becomes 127.5, rounds to 128 and prints
// as 80.
int Channel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::string MessageLog::ColorTag(const engine::Color& color) {
    // The tag has 8 + 6 + 1 = 15 characters, which with the terminator fills the buffer exactly.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "<color=#%02X%02X%02X>", Channel(color.r), Channel(color.g),
                  Channel(color.b));
    return buffer;
}

std::string MessageLog::Format(const std::string& playerName, const std::string& message,
                               const engine::Color& color) {
    return ColorTag(color) + playerName + "</color> " + message;
}

void MessageLog::Link() {
    if (!m_label) m_label = GetComponentInChildren<engine::Text>(true);
    if (!m_group) m_group = GetComponent<engine::CanvasGroup>();
    // A missing group is added, which is why the other methods use m_group without a test.
    if (!m_group) m_group = GetGameObject()->AddComponent<engine::CanvasGroup>();
    if (!m_rect) m_rect = GetComponent<engine::RectTransform>();
}

void MessageLog::Show(const std::string& playerName, const std::string& message, const engine::Color& color) {
    Link();
    m_group->Alpha = 1.0f;
    if (m_label) m_label->SetText(Format(playerName, message, color));
}

void MessageLog::ResetTransform(float startY) {
    Link();
    Vosk::Core::TransformUtils::Reset(GetTransform());
    if (m_rect) {
        // The offsets are read before the anchors move, then only their vertical parts are put
        // back; zero horizontal offsets stretch the line across its parent.
        const engine::Vector2 offsetMin = m_rect->GetOffsetMin();
        const engine::Vector2 offsetMax = m_rect->GetOffsetMax();
        m_rect->SetAnchorMin({0.0f, m_rect->GetAnchorMin().y});
        m_rect->SetAnchorMax({1.0f, m_rect->GetAnchorMax().y});
        m_rect->SetOffsetMin({0.0f, offsetMin.y});
        m_rect->SetOffsetMax({0.0f, offsetMax.y});
        m_rect->SetAnchoredPosition({0.0f, startY});
    }
    m_group->Alpha = 0.0f;
    engine::Tween::Fade(m_group, 1.0f, c_tweenTime).SetEase(engine::Ease::OutQuad);
}

void MessageLog::MoveTo(float destY) {
    Link();
    if (!m_rect) return;
    // Ends a slide still under way, so two tweens do not pull at the same position.
    engine::Tween::Kill(m_rect);
    engine::Tween::AnchorPosY(m_rect, destY, c_tweenTime).SetEase(engine::Ease::OutQuad);
}

void MessageLog::Hide() {
    Link();
    // A fade-in still running would work against the fade-out.
    engine::Tween::Kill(m_group);
    if (m_rect) MoveTo(m_rect->GetAnchoredPosition().y + GetHeight());
    engine::GameObject* line = GetGameObject();
    engine::Tween::Fade(m_group, 0.0f, c_tweenTime).SetEase(engine::Ease::InQuad).OnComplete([line] {
        if (engine::World* world = line->GetWorld()) world->Destroy(line);
    });
}

float MessageLog::GetHeight() const {
    const float rectHeight = m_rect ? m_rect->GetRect().Height : 0.0f;
    const float textHeight = m_label ? m_label->GetPreferredHeight() : 0.0f;
    // Text taller than its box counts in full: a box of 30 with text of 48 gives 48.
    return std::max(rectHeight, textHeight);
}
