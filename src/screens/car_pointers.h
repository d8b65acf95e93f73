#pragma once
// The container of the opponent pointers: emptied when the HUD opens, filled with one CarPointer per
// opponent (never the player's own car) when the match starts. After the pointers are placed each frame it
// keeps their login labels readable: a label that would overlap a nearer car's label, or slide under one
// of the HUD's panels, is hidden for that frame (the coloured marker stays).
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class CarPointer;

class CarPointers : public engine::ComponentOf<CarPointers> {
public:
    // Name of the registered template copied for each opponent (a CarPointer with "OffScreen/Inner",
    // "OnScreen/Inner" and "OnScreen/NickName").
    std::string m_pointerTemplate = "CarPointer";
    // Siblings of this container (HUD panels) that login labels must not slide under.
    std::vector<std::string> m_keepClearOf;

    // Destroys every child (at the end of the frame) and forgets the pointers.
    void Reset();
    // Reset, then one pointer per opponent of the cars manager, in its list order.
    void Init();

    // The pointers made by the last Init that still exist.
    std::vector<CarPointer*> GetPointers() const;

    void LateUpdate() override;
    // Shows the login of each on-screen pointer unless it would overlap the login of a nearer car or one
    // of the m_keepClearOf panels (the frame's pass over GetPointers()).
    void SpreadNameTags(const std::vector<CarPointer*>& pointers);

private:
    std::vector<engine::Ref<CarPointer>> m_pointers;
};
