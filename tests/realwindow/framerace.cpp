// Preloaded into the game by the sway test, this widens a race of Qt's Wayland client up to
// 6.4: a window's frame callback destroyed on the main thread as the window's surface goes,
// while the compositor's done for that frame is handled, and the callback destroyed, on Qt's
// frame thread. The main thread pauses before it destroys a frame callback, its surface's end
// not yet sent, so that the compositor still draws the surface and sends the done; the frame
// thread pauses in the done's handler before it destroys the callback. A window that goes
// with a frame pending then meets its done every time, where a player meets it once in tens
// of quits.

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

struct wl_proxy;

namespace
{

// The main thread's pause outlasts a frame of the compositor (60 a second); the frame thread's
// is shorter, so that the two destroy the callback in turn.
constexpr auto mainThreadPause = std::chrono::milliseconds(50);
constexpr auto frameThreadPause = std::chrono::milliseconds(20);

void *wayland(const char *name)
{
    // Loaded by Qt's Wayland plugin before any proxy exists, in the plugin's own scope.
    static void *const library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    return dlsym(library, name);
}

} // namespace

extern "C" void wl_proxy_destroy(wl_proxy *proxy)
{
    static const auto destroy = reinterpret_cast<void (*)(wl_proxy *)>(wayland("wl_proxy_destroy"));
    static const auto className =
        reinterpret_cast<const char *(*)(wl_proxy *)>(wayland("wl_proxy_get_class"));
    if (std::strcmp(className(proxy), "wl_callback") == 0)
        std::this_thread::sleep_for(gettid() == getpid() ? mainThreadPause : frameThreadPause);
    destroy(proxy);
}
