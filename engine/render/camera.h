#pragma once
// Perspective camera looking down its transform's forward (+Z), Y up, left-handed. Screen points are
// pixels with the origin at the bottom left; the aspect comes from the screen size.
#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"

namespace engine {

struct Ray {
    Vector3 Origin{0.0f};
    Vector3 Direction{0.0f, 0.0f, 1.0f};  // unit length
    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera : public ComponentOf<Camera> {
public:
    float FieldOfView = 60.0f;  // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    CameraClear ClearFlags = CameraClear::Sky;
    Color BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Among enabled cameras the highest depth is the main one (ties: the first enabled).
    float Depth = 0.0f;

    // The camera the render system draws with, or null.
    static Camera* Main();

    float Aspect() const;
    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;
    // x, y in pixels (origin bottom left); z = distance in front of the camera along its forward
    // (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // x, y in 0..1 over the screen; z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // Ray from the camera through a pixel (z ignored).
    Ray ScreenPointToRay(const Vector3& screen) const;
    // Point at depth screen.z in front of the camera under pixel (x, y).
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Vector2 ScreenSize() const;
    RegisteredFlag m_registered;
};

}  // namespace engine
