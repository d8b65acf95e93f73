#include "screens/car_pointers.h"

#include "core/utils/transform_utils.h"
#include "engine/scene/game_object.h"
#include "engine/scene/log.h"
#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "screens/car_pointer.h"
#include "vehicles/car.h"

void CarPointers::Reset() {
    Vosk::Core::TransformUtils::Clear(GetTransform());
    m_pointers.clear();
}

void CarPointers::Init() {
    Reset();
    CarsManager* cars = CarsManager::Instance();
    engine::World* world = GetWorld();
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
