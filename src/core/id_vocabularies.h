#pragma once
// The game's vocabularies of string ids. Each only adds its default contents (what a newly created list
// holds before it is edited); the lists the game really uses are loaded by name from content/resources/.
#include "core/id_list.h"

namespace Vosk::Core {

// Application states; loaded by the state manager as "StateIds".
struct StateIds : IdList {
    StateIds() : IdList({"menu", "game", "success", "failed"}) {}
};

// Screens; loaded by the view manager as "ViewIds".
struct ViewIds : IdList {
    ViewIds() : IdList({"menu", "game", "success", "failed", "message", "settings"}) {}
};

// Sounds; loaded by the sound manager as "SoundIds".
struct SoundIds : IdList {};

// Particle effects; loaded by the particle manager as "ParticleIds".
struct ParticleIds : IdList {};

// Pooled object kinds; loaded by the object pool as "PoolIds".
struct PoolIds : IdList {};

// Inventory vocabularies, used by authored content only.
struct ItemIds : IdList {};
struct ItemTypeIds : IdList {
    ItemTypeIds() : IdList({"skin", "decoration"}) {}
};
struct CurrencyIds : IdList {
    CurrencyIds() : IdList({"coin"}) {}
};
struct BuyMethodIds : IdList {
    BuyMethodIds() : IdList({"currency", "rewarded", "free"}) {}
};

}  // namespace Vosk::Core
