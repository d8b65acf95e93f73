#pragma once
// The results screens' widget trees.
//
// Child paths below "SuccessView":
//   Cup                                                  first-place cup
//   ConfettiBlastRainbow, ConfettiShowerRainbow          confetti (with a child system each)
//   AllInfos/Rank/Label                                  "Round N"
//   AllInfos/Data/Position (+ /PositionFront, /Label)    position badge
//   AllInfos/Data/DestroyedVehicles/Label                kill count
//   AllInfos/Data/GaugeContainer/Gauge/ContentGauge      experience gauge (filled image)
//   AllInfos/Data/GaugeContainer/Gauge/IcoLeft/Label, .../IcoRight/Label
//   AllInfos/Data/NextArenaLabel/Label                   arena notice
//   NextButton/PlayButton (+ /Label)                     collect button and its coin count
//   NextButton/CoinsExplode                              coin burst
//   WatchAgainButton (+ /Label)                          plays the round again (shown when the window can)
// Below "FailedView": RetryButton (+ /Label).
namespace engine {
class GameObject;
}

// Fills `view` (a full-screen view object) with the results widgets.
void BuildSuccessWidgets(engine::GameObject* view);
void BuildFailedWidgets(engine::GameObject* view);
