#pragma once
// The title screen (state "menu"): two buttons lead to the garage. Children: "SafeArea/LaunchButton"
// (plays "bang") and "SafeArea/GarageButton".
#include "ui/derby_view.h"

class MenuView : public engine::ComponentOf<MenuView, Vosk::UI::DerbyView> {
public:
    void Open(const Vosk::UI::ViewParameters& parameters) override;
    void OnLaunchGameButtonClicked();
    void OnOpenGarageButtonClicked();
    // For the screen's animations.
    void RezirIvuvo();

protected:
    void Initialize() override;
};
