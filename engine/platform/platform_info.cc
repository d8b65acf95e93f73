// Anchors the platform library so that it links even in a configuration with no platform sources.
namespace engine::platform {
const char* LibraryName() {
    return "derby_platform";
}
}  // namespace engine::platform
