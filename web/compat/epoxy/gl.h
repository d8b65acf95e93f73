// The GL backend includes libepoxy's header on the desktop. In the browser the context is WebGL2,
// which is OpenGL ES 3.0: its functions come straight from emscripten's GLES3 header, and the backend
// asks epoxy whether the context is desktop GL to pick the shaders' version line.
#pragma once
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() {
    return false;
}
