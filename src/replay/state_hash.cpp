#include "replay/state_hash.h"

#include <cstring>
#include <vector>

#include "bonuses/bonus.h"
#include "bonuses/bonus_manager.h"
#include "engine/base/float_bits.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_dents.h"

namespace derby::replay {

using engine::FloatBits;

namespace {

// FNV-1a, 64 bits: small, fast enough for once a second, and well mixed for this use (telling two
// states apart, not resisting an adversary).
class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_hash ^= p[i];
            m_hash *= 0x100000001b3ull;
        }
    }
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    // A whole 64-bit word per step (for long runs of values).
    void Word(uint64_t w) {
        m_hash ^= w;
        m_hash *= 0x100000001b3ull;
        m_hash ^= m_hash >> 29;
    }
    void F32(float v) { U32(FloatBits(v)); }
    void Vec(const engine::Vector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Quat(const engine::Quaternion& q) {
        F32(q.x);
        F32(q.y);
        F32(q.z);
        F32(q.w);
    }
    void Body(const engine::Rigidbody* body) {
        U32(body ? 1u : 0u);
        if (!body) return;
        Vec(body->GetPosition());
        Quat(body->GetRotation());
        Vec(body->GetVelocity());
        Vec(body->GetAngularVelocity());
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

}  // namespace

uint64_t HashState(engine::World& world, bool withDentOffsets) {
    Hasher h;
    for (uint32_t s : world.GetRandom().GetState())
        h.U32(s);
    if (CarsManager* cars = CarsManager::Instance()) {
        h.U32(static_cast<uint32_t>(cars->GetCars().size()));
        for (const Car* car : cars->GetCars()) {
            h.U32(car->Alive() ? 1u : 0u);
            h.Body(car->GetCarCollider());
            h.Body(car->GetRollingSphere());
            if (const CarDamages* damages = car->GetDamages()) {
                for (const CarDamagePoint* zone : damages->DamagePoints())
                    h.F32(zone ? zone->Condition() : -1.0f);
            }
            const CarDents* dents = car->GetDamages() ? car->GetDamages()->GetDents() : nullptr;
            if (dents && car->GetDamages()) {
                for (size_t zone = 0; zone < car->GetDamages()->DamagePoints().size(); ++zone)
                    h.F32(dents->ZoneDepth(static_cast<int>(zone)));
            }
            if (dents && withDentOffsets) {
                // Tens of thousands of offsets per car, nearly all zero: only the pushed ones are mixed
                // in, with their place, a word at a time.
                for (int mesh = 0; mesh < dents->DentedMeshCount(); ++mesh) {
                    const std::vector<engine::Vector3>& offsets = dents->ZoneOffsets(mesh);
                    h.U32(static_cast<uint32_t>(offsets.size()));
                    for (size_t i = 0; i < offsets.size(); ++i) {
                        const engine::Vector3& o = offsets[i];
                        const uint32_t x = FloatBits(o.x), y = FloatBits(o.y), z = FloatBits(o.z);
                        if ((x | y | z) == 0) continue;
                        h.Word((uint64_t{x} << 32) | y);
                        h.Word((uint64_t{z} << 32) | static_cast<uint32_t>(i));
                    }
                }
            }
        }
    }
    // Crates (placed under the bonus manager) come from a pool whose order depends on earlier rounds: they
    // are summed, in no order, each hashed on its own.
    uint64_t crates = 0;
    BonusManager* bonuses = BonusManager::Instance();
    for (const Bonus* crate : bonuses ? bonuses->GetComponentsInChildren<Bonus>() : std::vector<Bonus*>()) {
        Hasher one;
        one.U32(crate->IsTaken() ? 1u : 0u);
        one.Vec(crate->GetTransform()->GetPosition());
        crates += one.Value();
    }
    h.Bytes(&crates, sizeof crates);
    return h.Value();
}

}  // namespace derby::replay
