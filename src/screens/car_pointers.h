#pragma once
// The container of the opponent pointers: emptied when the HUD opens, filled with one CarPointer per
// opponent (never the player's own car) when the match starts.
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

    // Destroys every child (at the end of the frame) and forgets the pointers.
    void Reset();
    // Reset, then one pointer per opponent of the cars manager, in its list order.
    void Init();

    // The pointers made by the last Init that still exist.
    std::vector<CarPointer*> GetPointers() const;

private:
    std::vector<engine::Ref<CarPointer>> m_pointers;
};
