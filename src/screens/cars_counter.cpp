#include "screens/cars_counter.h"

#include "engine/ui/text.h"
#include "game/cars_manager.h"
#include "vehicles/car.h"

void CarsCounter::Awake() {
    m_label = GetComponent<engine::Text>();
    m_manager.Reset(CarsManager::Instance());
}

std::string CarsCounter::Format(int alive, int total) {
    return std::to_string(alive) + "/" + std::to_string(total);
}

void CarsCounter::Update() {
    // The counter may be built before the cars manager; it is found on first use then.
    if (!m_manager) m_manager.Reset(CarsManager::Instance());
    CarsManager* manager = m_manager.Get();
    if (!m_label || !manager) return;
    // Once the player's car is wrecked "1/8" would read as being the last one standing.
    Car* player = manager->GetPlayerCar();
    if (player && !player->Alive()) {
        m_label->SetText(c_outText);
        return;
    }
    m_label->SetText(Format(manager->CarsAlive(), manager->CarsTotal()));
}
