// Included ahead of every translation unit of the web build (-include). GNU libstdc++ gives some
// standard names through headers that emscripten's libc++ keeps apart; the game's sources rely on a few
// of them (std::min/max and std::sort through <vector> or <string>, std::function through <memory>).
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <functional>
#include <numeric>
#endif
