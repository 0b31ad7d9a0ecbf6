// Starts a program on the X display in $DISPLAY and times it from outside, as the player
// sees it: X tells when its window maps, its pixels are read back until the ten card places
// show what they settle on, /proc tells its memory and CPU. Prints one JSON line.
//   bench_watch startup PROGRAM   map and drawn times; memory and mapped libraries 1 s later;
//                                 CPU over 3 s idle
//   bench_watch turn PROGRAM      three deals, each: stand, CPU from the click until the
//                                 outcome box shows: a window of its own maps, or it is
//                                 drawn inside the game's window
//   bench_watch close PROGRAM     once the card places have been drawn and stay so, asks the
//                                 window to close as a window manager's close box does, and
//                                 waits for the program to end (PROGRAM is valgrind here:
//                                 its count then stops where both programs stop alike)
#include "rss.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The game's client area and card places, in pixels, as both programs lay them out.
constexpr int ClientWidth = 604;
constexpr int ClientHeight = 419;
constexpr int PlacesLeft = 120, PlacesTop = 40, PlacesWidth = 4 * 96 + 73, PlacesHeight = 217;
// A box drawn inside the window stands centred across the band below the card rows: its top,
// frame and heading come between the rows' bottom and the score line, where the window
// otherwise shows its bare background, left of the button beside it.
constexpr int BoxBandLeft = 150, BoxBandTop = PlacesTop + PlacesHeight, BoxBandWidth = 300,
              BoxBandHeight = 328 - BoxBandTop;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Cpu {
    long ticks = 0;   // utime + stime of the whole process, in clock ticks
    long long ns = 0; // time on a CPU summed over its threads, in nanoseconds
};

Cpu cpuOf(pid_t pid)
{
    Cpu cpu;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream statFile(dir + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // Fields after the command name, which may hold spaces: state is field 3, utime 14.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            cpu.ticks += std::stol(field);
    if (DIR *tasks = opendir((dir + "/task").c_str())) {
        while (dirent *task = readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            std::ifstream schedstat(dir + "/task/" + task->d_name + "/schedstat");
            long long ns = 0;
            if (schedstat >> ns)
                cpu.ns += ns;
        }
        closedir(tasks);
    }
    return cpu;
}

pid_t spawn(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "bench_watch: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Window {
    xcb_window_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    Clock::time_point mapped;
};

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "bench_watch: cannot open the display\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Without a window manager, a top-level window's MapNotify comes to the root's
        // substructure listeners; the request is checked so that none is missed.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie =
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            std::exit(1);
        }
    }
    ~Display() { xcb_disconnect(m_connection); }

    // The next top-level, managed window other than `other` to map before the deadline.
    Window waitForMap(Clock::time_point deadline, xcb_window_t other = 0)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const auto now = Clock::now();
                Window window;
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                    if (!map->override_redirect && map->window != other)
                        window = geometry(map->window, now);
                }
                std::free(event);
                if (window.id)
                    return window;
            }
            const auto left = deadline - Clock::now();
            if (left <= 0ms)
                return {};
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, 1, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
    }

    // A hash of the card places' pixels as the screen holds them now; 0 if unreadable.
    std::uint64_t placesHash(const Window &window)
    {
        return pixelsHash(window, PlacesLeft, PlacesTop, PlacesWidth, PlacesHeight);
    }

    // The same of the band where a box drawn inside the window shows.
    std::uint64_t boxBandHash(const Window &window)
    {
        return pixelsHash(window, BoxBandLeft, BoxBandTop, BoxBandWidth, BoxBandHeight);
    }

    // A hash of a rectangle of the client area's pixels; 0 if unreadable.
    std::uint64_t pixelsHash(const Window &window, int x, int y, int width, int height)
    {
        const int menuHeight = window.height - ClientHeight;
        xcb_get_image_reply_t *image =
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id,
                                              std::int16_t(x), std::int16_t(menuHeight + y),
                                              std::uint16_t(width), std::uint16_t(height), ~0u),
                                nullptr);
        if (!image)
            return 0;
        const std::uint8_t *data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        std::uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < length; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
        std::free(image);
        return hash;
    }

    // A click of the first button at a point of the window's client area, sent as the
    // server's own input so the program cannot tell it from a person's.
    void click(const Window &window, int clientX, int clientY)
    {
        const int menuHeight = window.height - ClientHeight;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            std::int16_t(window.x + clientX),
                            std::int16_t(window.y + menuHeight + clientY), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

    // What a window manager's close box sends: WM_PROTOCOLS with WM_DELETE_WINDOW.
    void askToClose(const Window &window)
    {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.id;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, window.id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        sync();
    }

    void pressReturn()
    {
        const std::uint8_t keycode = keycodeOf(0xff0d);
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        sync();
    }

private:
    // A round trip: once it returns, the server has handled every request sent before.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, false, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    std::uint8_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        std::uint8_t keycode = 0;
        if (mapping) {
            const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
            const int perKeycode = mapping->keysyms_per_keycode;
            for (int i = 0; i < count * perKeycode && !keycode; ++i)
                if (keysyms[i] == keysym)
                    keycode = std::uint8_t(setup->min_keycode + i / perKeycode);
            std::free(mapping);
        }
        return keycode;
    }

    Window geometry(xcb_window_t id, Clock::time_point mapped)
    {
        Window window;
        xcb_get_geometry_reply_t *reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
        if (!reply)
            return window;
        window = {id, reply->x, reply->y, reply->width, reply->height, mapped};
        std::free(reply);
        return window;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// From the map on, reads the places back every millisecond for `polling`; they are drawn from
// the first reading after which they never change again up to the reading at `last`.
double drawnAfterMap(Display &display, const Window &window, Clock::duration polling,
                     Clock::time_point last)
{
    std::vector<std::pair<Clock::time_point, std::uint64_t>> readings;
    while (Clock::now() < window.mapped + polling) {
        const std::uint64_t hash = display.placesHash(window);
        readings.emplace_back(Clock::now(), hash);
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_until(last);
    const std::uint64_t settled = display.placesHash(window);
    if (readings.empty() || readings.back().second != settled || settled == 0)
        return -1;
    std::size_t first = readings.size() - 1;
    while (first > 0 && readings[first - 1].second == settled)
        --first;
    return msSince(window.mapped, readings[first].first);
}

// The shared objects the process has mapped, as a JSON list.
std::string librariesOf(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> paths;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            paths.insert(line.substr(slash));
    }
    std::string list = "[";
    for (const std::string &path : paths)
        list += (list.size() > 1 ? ", \"" : "\"") + path + "\"";
    return list + "]";
}

// The game's window once mapped; if none of its width maps in time, the program is stopped and
// the window returned is empty.
Window gameWindow(Display &display, pid_t pid, Clock::time_point deadline)
{
    const Window window = display.waitForMap(deadline);
    if (window.id && window.width == ClientWidth)
        return window;
    std::fprintf(stderr, "bench_watch: no window of the game's width mapped\n");
    stop(pid);
    return {};
}

int startup(const std::vector<std::string> &command)
{
    Display display;
    const auto start = Clock::now();
    const pid_t pid = spawn(command);
    const Window window = gameWindow(display, pid, start + 20s);
    if (!window.id)
        return 1;
    const double mapMs = msSince(start, window.mapped);
    const double drawnMs = drawnAfterMap(display, window, 500ms, window.mapped + 1s);
    const long rssKib = residentKib(std::to_string(pid));
    const std::string libraries = librariesOf(pid);
    const Cpu before = cpuOf(pid);
    std::this_thread::sleep_for(3s);
    const Cpu after = cpuOf(pid);
    stop(pid);
    std::printf("{\"map_ms\": %.3f, \"drawn_ms\": %.3f, \"rss_kib\": %ld, \"idle_ticks\": %ld, "
                "\"idle_cpu_ns\": %lld, \"libraries\": %s}\n",
                mapMs, drawnMs < 0 ? -1.0 : mapMs + drawnMs, rssKib, after.ticks - before.ticks,
                after.ns - before.ns, libraries.c_str());
    return drawnMs < 0 ? 1 : 0;
}

// The program runs slowly here (under valgrind), so the places count as drawn once they have
// held the same pixels for `settled`; idle costs no instructions, so waiting longer is free.
int closeWhenDrawn(const std::vector<std::string> &command)
{
    Display display;
    const pid_t pid = spawn(command);
    const Window window = gameWindow(display, pid, Clock::now() + 120s);
    if (!window.id)
        return 1;
    constexpr auto settled = 3s;
    std::uint64_t shown = display.placesHash(window);
    auto since = Clock::now();
    while (Clock::now() - since < settled || shown == 0) {
        if (Clock::now() - window.mapped > 120s) {
            std::fprintf(stderr, "bench_watch: the card places never settled\n");
            stop(pid);
            return 1;
        }
        std::this_thread::sleep_for(20ms);
        const std::uint64_t now = display.placesHash(window);
        if (now != shown) {
            shown = now;
            since = Clock::now();
        }
    }
    display.askToClose(window);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(10ms);
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_watch: the program did not end cleanly when closed\n");
        stop(pid);
        return 1;
    }
    std::printf("{\"closed\": true}\n");
    return 0;
}

// The outcome box once on the screen: a window of its own that maps (the reference's), or the
// box the game draws inside its window, seen as the band under the card rows no longer showing
// what it showed at the click. False if neither comes before the deadline.
bool waitForBox(Display &display, const Window &window, std::uint64_t bandAtClick,
                Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        if (display.waitForMap(std::min(deadline, Clock::now() + 1ms), window.id).id)
            return true;
        const std::uint64_t band = display.boxBandHash(window);
        if (band != 0 && band != bandAtClick)
            return true;
    }
    return false;
}

// Several deals in one process: the first turn pays for what Qt builds on first use (the
// box, its icon and fonts), the later ones show what every turn costs.
int turn(const std::vector<std::string> &command, int turns)
{
    Display display;
    const pid_t pid = spawn(command);
    const Window window = gameWindow(display, pid, Clock::now() + 20s);
    if (!window.id)
        return 1;
    std::this_thread::sleep_for(800ms);
    std::string results;
    for (int i = 0; i < turns; ++i) {
        display.click(window, 16 + 60, 360 + 20); // the deal button
        std::this_thread::sleep_for(500ms);
        const std::uint64_t band = display.boxBandHash(window);
        const Cpu before = cpuOf(pid);
        const auto start = Clock::now();
        display.click(window, 456 + 60, 368 + 20); // the stand button
        const bool box = waitForBox(display, window, band, start + 8s);
        const auto end = Clock::now();
        const Cpu after = cpuOf(pid);
        char result[160];
        // A computer's hand that ends on five cards under 17 settles without a box: no figure.
        if (box)
            std::snprintf(result, sizeof result,
                          "{\"turn_ms\": %.3f, \"turn_ticks\": %ld, \"turn_cpu_ns\": %lld}",
                          msSince(start, end), after.ticks - before.ticks, after.ns - before.ns);
        else
            std::snprintf(result, sizeof result, "null");
        results += (results.empty() ? "" : ", ") + std::string(result);
        std::this_thread::sleep_for(300ms);
        if (box)
            display.pressReturn();
        std::this_thread::sleep_for(300ms);
    }
    stop(pid);
    std::printf("{\"turns\": [%s]}\n", results.c_str());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_watch startup|turn|close PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::vector<std::string> command(argv + 2, argv + argc);
    if (mode == "startup")
        return startup(command);
    if (mode == "turn")
        return turn(command, 3);
    if (mode == "close")
        return closeWhenDrawn(command);
    std::fprintf(stderr, "bench_watch: unknown mode %s\n", mode.c_str());
    return 2;
}
