#pragma once
// The kill feed of the in-game HUD: a short stack of MessageLog lines, oldest at the top, newer ones
// below, moved with short tweens. A full stack drops its oldest line when a new one comes, and lines
// leave one by one on a game-time timer.
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RectTransform;
}
class MessageLog;

class MessageLogBloc : public engine::ComponentOf<MessageLogBloc> {
public:
    // Registered template copied for each line (a MessageLog with a Text among its children).
    std::string m_lineTemplate = "MessageLog";
    // Vertical gap between lines, canvas units.
    float m_spacing = 10.0f;
    // A new line that brings the count to this number removes the oldest first (so 4 stay with 5).
    int m_stackMaxSize = 5;
    // Game seconds before the oldest line is removed by the timer.
    float m_autoRemoveTime = 3.0f;

    void Awake() override;
    // Destroys every line (at the end of the frame) and starts an empty stack. A removal already
    // scheduled stays; when it fires on an empty stack it does nothing.
    void Reset();
    // Adds a line "<playerName in color> message" at the bottom of the stack.
    void AddMessage(const std::string& playerName, const engine::Color& color, const std::string& message);

    // Live lines, oldest first.
    std::vector<MessageLog*> GetLines() const;

    static constexpr const char* c_removeInvoke = "RemoveOldest";

private:
    void RemoveOldest();
    void Restack();

    engine::RectTransform* m_rect = nullptr;
    std::vector<engine::Ref<MessageLog>> m_stack;
};
