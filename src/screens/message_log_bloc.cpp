/*
 * Keeps the feed's lines in m_stack, oldest first, and slides them into a column. AddMessage
 * copies the template, fills the line, appends it, evicts while the stack is at its limit, then
 * restacks and schedules a timed removal. RemoveOldest serves both the eviction and the timer. The
 * stack holds weak references, so a line destroyed elsewhere reads as null and is skipped or
 * dropped.
 */
#include "screens/message_log_bloc.h"

#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "screens/message_log.h"

void MessageLogBloc::Awake() {
    m_rect = GetComponent<engine::RectTransform>();
}

void MessageLogBloc::Reset() {
    Vosk::Core::TransformUtils::Clear(GetTransform());
    m_stack.clear();
}

void MessageLogBloc::AddMessage(const std::string& playerName, const engine::Color& color,
                                const std::string& message) {
    engine::World* world = GetWorld();
    engine::GameObject* lineTemplate = world ? world->GetTemplate(m_lineTemplate) : nullptr;
    if (!lineTemplate) {
        engine::Log::Error("[MessageLogBloc] Line template not found : " + m_lineTemplate);
        return;
    }
    engine::GameObject* copy = world->Instantiate(*lineTemplate, GetTransform(), false);
    copy->SetActive(true);
    auto* line = copy->GetComponent<MessageLog>();
    if (!line) {
        engine::Log::Error("[MessageLogBloc] Line template has no MessageLog : " + m_lineTemplate);
        world->Destroy(copy);
        return;
    }
    line->Show(playerName, message, color);
    // Starts the line at the feed's bottom edge, from where Restack slides it to its slot: a feed
    // 200 high gives -200.
    line->ResetTransform(m_rect ? -m_rect->GetRect().Height : 0.0f);
    m_stack.emplace_back(line);
    while (static_cast<int>(m_stack.size()) >= m_stackMaxSize && !m_stack.empty())
        RemoveOldest();
    Restack();
    Invoke(c_removeInvoke, m_autoRemoveTime, [this] { RemoveOldest(); });
}

void MessageLogBloc::RemoveOldest() {
    CancelInvoke(c_removeInvoke);
    // Lines destroyed from outside (a reset) leave the stack here.
    while (!m_stack.empty() && !m_stack.front())
        m_stack.erase(m_stack.begin());
    if (m_stack.empty()) return;
    MessageLog* oldest = m_stack.front().Get();
    // Taken off the stack before Restack, so the others close the gap while this line still fades.
    m_stack.erase(m_stack.begin());
    oldest->Hide();
    Restack();
    if (!m_stack.empty()) Invoke(c_removeInvoke, m_autoRemoveTime, [this] { RemoveOldest(); });
}

void MessageLogBloc::Restack() {
    float offset = 0.0f;
    for (const auto& ref : m_stack) {
        MessageLog* line = ref.Get();
        if (!line) continue;
        // Offsets grow downwards: heights 30 and 40 with spacing 10 put three lines at 0, -40 and
        // -90.
        line->MoveTo(-offset);
        offset += line->GetHeight() + m_spacing;
    }
}

std::vector<MessageLog*> MessageLogBloc::GetLines() const {
    std::vector<MessageLog*> lines;
    for (const auto& ref : m_stack) {
        if (MessageLog* line = ref.Get()) lines.push_back(line);
    }
    return lines;
}
