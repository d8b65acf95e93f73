#pragma once
// Whether a component is in the render system's lists. A copy (a template clone) starts unregistered.
namespace engine {

struct RegisteredFlag {
    bool Value = false;
    RegisteredFlag() = default;
    RegisteredFlag(const RegisteredFlag&) {}
    RegisteredFlag& operator=(const RegisteredFlag&) { return *this; }
};

}  // namespace engine
