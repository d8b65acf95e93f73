#pragma once
// A bonus crate (pooled under its bonus id): floats and spins over its glowing halo and bursts when a
// living car on the ground drives into its trigger, handing the car to the bonus manager. The crate's
// picture is chosen by a texture offset on its "Bonus..." materials.
#include <string>

#include "core/pool/poolable.h"
#include "engine/base/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Bonus : public engine::ComponentOf<Bonus, Vosk::Tools::Pool::Poolable> {
public:
    static constexpr const char* c_haloName = "Halo";
    static constexpr const char* c_crateName = "Content";
    // Materials whose name starts with this take the picture offset.
    static constexpr const char* c_materialPrefix = "Bonus";
    // Scale the crate pops up from when it is placed, and how long it takes to reach 1 (seconds).
    static constexpr float c_popScale = 0.2f;
    static constexpr float c_popDuration = 0.25f;

    Bonus() = default;
    Bonus(const Bonus& other);

    std::string m_takeParticle;            // particle id of the burst; none when empty
    engine::Vector2 m_offset{0.0f, 0.0f};  // texture offset of this kind's picture
    float m_turnSpeed = 80.0f;             // degrees per second about the crate's up axis
    float m_oscAmplitude = 0.8f;           // bobbing height, units
    float m_oscFreq = 2.0f;                // bobbing angular frequency, radians per second

    // Bursts the crate (particle, hidden) and returns it to the pool.
    virtual void Take();

    bool IsTaken() const { return m_taken; }
    engine::GameObject* GetHalo() const { return m_halo; }
    engine::GameObject* GetCrate() const { return m_crate; }
    const engine::Vector3& GetCrateStartPosition() const { return m_crateStartPosition; }

    void PoolInit() override;
    void PoolRelease() override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void ApplyPicture();

    engine::GameObject* m_halo = nullptr;  // own children, found in Awake
    engine::GameObject* m_crate = nullptr;
    engine::Vector3 m_crateStartPosition{0.0f};
    bool m_taken = false;
};
