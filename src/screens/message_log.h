#pragma once
// One line of the kill feed: the pilot's login in the car's colour, then a phrase. The feed
// (MessageLogBloc) places, moves and removes it with short tweens.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/component.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

class MessageLog : public engine::ComponentOf<MessageLog> {
public:
    // Seconds of every move and fade of a line.
    static constexpr float c_tweenTime = 0.15f;

    // Opaque line reading "<color=#RRGGBB>playerName</color> message".
    void Show(const std::string& playerName, const std::string& message, const engine::Color& color);
    // Local placement reset, stretched to the feed's width, anchored at `startY`, fading in.
    void ResetTransform(float startY);
    // Slides the anchored vertical position to `destY`, replacing a slide under way.
    void MoveTo(float destY);
    // Slides up by its own height and fades out, then destroys itself.
    void Hide();
    // Height the line takes in the stack (canvas units): its rectangle, or its text when taller.
    float GetHeight() const;

    // "<color=#RRGGBB>" with each channel clamped to 0..1 and rounded to 0..255.
    static std::string ColorTag(const engine::Color& color);
    // The line's rich text for a name, a colour and a phrase.
    static std::string Format(const std::string& playerName, const std::string& message,
                              const engine::Color& color);

private:
    void Link();

    engine::Text* m_label = nullptr;
    engine::CanvasGroup* m_group = nullptr;
    engine::RectTransform* m_rect = nullptr;
};
