// The OpenAL backend opens an offline loopback device (ALC_SOFT_loopback) when no real device opens.
// Emscripten's OpenAL on Web Audio has no <AL/alext.h> and no loopback; the browser always has a real
// device. These are the extension's published names and values, so the backend compiles unchanged, and
// alcGetProcAddress answers null for the functions, which the backend already treats as "no loopback".
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_MONO_SOFT 0x1500
#define ALC_STEREO_SOFT 0x1501

// AL_EXT_float32, which emscripten's OpenAL implements (Web Audio buffers are 32-bit float).
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011

typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef ALCboolean (*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
