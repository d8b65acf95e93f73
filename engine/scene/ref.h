#pragma once
// Object identity and weak references. Every GameObject and Component is an Object; a Ref<T> to one
// reads as null once the target is destroyed, so it can safely outlive it.
#include <memory>

namespace engine {

struct LifeToken {
    bool Alive = true;
};

class Object {
public:
    Object() = default;
    Object(const Object&) : Object() {}  // a copy is a new object with its own life
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { m_life->Alive = false; }

    // False once destroyed (for Destroy: at the end of the frame in which it was asked).
    bool IsAlive() const { return m_life->Alive; }
    const std::shared_ptr<LifeToken>& Life() const { return m_life; }

protected:
    void MarkDead() { m_life->Alive = false; }

private:
    std::shared_ptr<LifeToken> m_life = std::make_shared<LifeToken>();
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <typename U>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        m_ptr = target;
        m_life = target ? static_cast<const Object*>(target)->Life() : nullptr;
    }
    T* Get() const { return m_life && m_life->Alive ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<LifeToken> m_life;
};

}  // namespace engine
