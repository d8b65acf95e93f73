#pragma once
// A component that writes "<name>.<Hook>" into a shared journal for every engine hook it receives, so
// tests can compare the exact order of hooks across objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace derby::test {

using Journal = std::vector<std::string>;

class HookRecorder : public engine::ComponentOf<HookRecorder> {
public:
    HookRecorder() = default;
    HookRecorder(std::shared_ptr<Journal> journal, std::string name)
        : Out(std::move(journal)), Name(std::move(name)) {}

    std::shared_ptr<Journal> Out;
    std::string Name;
    int FixedUpdates = 0;
    int Updates = 0;
    bool JournalFixedUpdates = false;  // off by default: their count per frame varies

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override {
        ++FixedUpdates;
        if (JournalFixedUpdates) Write("FixedUpdate");
    }
    void Update() override {
        ++Updates;
        Write("Update");
    }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* hook) {
        if (Out) Out->push_back(Name + "." + hook);
    }
};

}  // namespace derby::test
