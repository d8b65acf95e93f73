#pragma once
// What drives a car: a component on the car's root object that holds the pilot's display name and
// commands the car (SetSpeed, then SetSteer). Player drives from the virtual stick; the computer pilot
// drives the opponents.
#include <string>

#include "engine/scene/component.h"

class Car;

class Pilot : public engine::ComponentOf<Pilot> {
public:
    Pilot() = default;
    // A copy keeps the login; it finds its own car when created.
    Pilot(const Pilot& other) : ComponentOf(other), m_login(other.m_login) {}

    // The car's Alive (false without a car).
    bool Alive() const;
    const std::string& Login() const { return m_login; }
    void SetLogin(const std::string& login) { m_login = login; }
    Car* GetCar() const { return m_car; }

    // Called by the car when its match starts / ends. Nothing in the base.
    virtual void StartGame() {}
    virtual void StopGame() {}
    // Puts the car back in its authored pose (the car's Reset).
    virtual void Reset();

    // Finds the Car on the same object.
    void Awake() override;

protected:
    Car* m_car = nullptr;
    std::string m_login;
};
