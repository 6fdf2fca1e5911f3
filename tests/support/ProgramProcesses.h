#pragma once
// What an end-to-end test does around whole programs on a virtual screen: find the process that runs a
// program file, wait for a child to end, and act as the person at the screen (find a window, see which
// one has the keyboard, press a key). Link `suite_virtual_screen` (xcb).
#include "ProcessTable.h"
#include "ScreenChecks.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <xcb/xcb.h>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace screentest {

// The environment of a program under test on the virtual screen `display`: this process's, with the
// programs' meeting place (`ipcFolder`), temporary folder, home and XDG folders in the private folders
// below `privateRoot` ("tmp", "home", "config", "data", "cache", "runtime", made by the caller), and
// without any of the test harness's own settings: no web-engine switch (a program that needs one sets
// it itself), no registry or build folders (a program finds its plug-ins from where it is installed).
// The web engine is only told that there is no graphics processor; the programs' debug lines are on.
inline QProcessEnvironment ProgramEnvironment(const QString& display, const QString& ipcFolder,
                                              const QString& privateRoot)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir root(privateRoot);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("SUITE_IPC_DIR", ipcFolder);
    env.insert("TMPDIR", root.filePath("tmp"));
    env.insert("HOME", root.filePath("home"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CACHE_HOME", root.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    // A display computer's bare X session: no message bus of a desktop session either.
    for (const char* harness :
         {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "SUITE_COMPONENT_REGISTRY", "SUITE_BIN_DIR",
          "SUITE_SOURCE_DIR", "SUITE_DATABASE_DIR", "DBUS_SESSION_BUS_ADDRESS", "SUITE_OWN_SESSION_BUS"})
        env.remove(harness);
    // The virtual screen has no graphics processor: the web engine draws in software from the start
    // instead of trying one first. (Nothing about its sandbox: that is the programs' own business.)
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // The programs' debug lines, stamped with the time of day, come with a failed test's output (the stop
    // records of idle rounds left out): what the scheduler sent when, what the player made of it.
    if (!env.contains("QT_LOGGING_RULES")) {
        env.insert("QT_LOGGING_RULES",
                   "sorvik.*.debug=true;quillot.debug=true;quillot.*.debug=true;render.flash.debug=true;"
                   "sorvik.player.stops.debug=false;"
                   "quillot.player.stops.debug=false");
        env.insert("QT_MESSAGE_PATTERN", "%{time hh:mm:ss.zzz} %{pid} %{category}: %{message}");
    }
    return env;
}

// The variables of a running process (from /proc), as NAME=value lines.
inline std::vector<std::string> ProcessEnvironment(pid_t pid)
{
    std::vector<std::string> vars;
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/environ").c_str(), "rb");
    if (!f)
        return vars;
    std::string current;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == 0) {
            vars.push_back(current);
            current.clear();
        } else {
            current += char(c);
        }
    }
    std::fclose(f);
    return vars;
}

// The process running the program file `program` (none: 0); with `environmentEntry` ("NAME=value"), only
// one whose environment holds it, so tests that run the same programs side by side each find their own.
inline pid_t FindProcess(const std::filesystem::path& program, const std::string& environmentEntry = {})
{
    std::error_code ec;
    const std::filesystem::path wanted = std::filesystem::canonical(program, ec);
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code linkError;
        if (std::filesystem::read_symlink(e.path() / "exe", linkError) != wanted || linkError)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (environmentEntry.empty())
            return pid;
        const std::vector<std::string> environment = ProcessEnvironment(pid);
        if (std::find(environment.begin(), environment.end(), environmentEntry) != environment.end())
            return pid;
    }
    return 0;
}

// The running processes of the command `name` whose parent is this process: what programs under test
// started and left behind comes to this process as the subreaper of its descendants. Ended ones that
// wait to be reaped do not count.
inline std::vector<pid_t> AdoptedProcesses(const std::string& name)
{
    std::vector<pid_t> found;
    for (const proctable::Process& p : proctable::Adopted())
        if (p.command == name)
            found.push_back(p.pid);
    return found;
}

// Waits for a child process to end; its wait status, or nothing when it still runs after the bound of a
// wait for what ends within `timeoutMs` on a quiet machine (suitetest::WaitBound_ms).
inline std::optional<int> WaitForChild(pid_t pid, int timeoutMs,
                                       const std::source_location& where = std::source_location::current())
{
    std::optional<int> status;
    const suitetest::WaitNote note(where, suitetest::WaitBound_ms(timeoutMs));
    waitUntil(
        [&] {
            int s = 0;
            if (::waitpid(pid, &s, WNOHANG) == pid)
                status = s;
            return status.has_value();
        },
        timeoutMs);
    return status;
}

// A client of the X server for what a test does as the person at the screen: find a program's window,
// see which window has the keyboard, and press a key in a window.
class XClient {
public:
    explicit XClient(const QString& display)
    {
        m_c = xcb_connect(display.toUtf8().constData(), nullptr);
        if (!xcb_connection_has_error(m_c)) {
            m_setup = xcb_get_setup(m_c);
            m_root = xcb_setup_roots_iterator(m_setup).data->root;
        }
    }
    ~XClient() { xcb_disconnect(m_c); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Ok() const { return m_setup != nullptr; }

    // The mapped top-level window titled `title` (in its frame, under a window manager); XCB_NONE when
    // there is none.
    xcb_window_t TopLevel(const std::string& title) const { return Titled(m_root, title, 3); }

    // Whether a window manager manages the screen (it names its check window on the root window).
    bool HasWindowManager() const
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_c, 0, 24, "_NET_SUPPORTING_WM_CHECK");
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_c, cookie, nullptr);
        if (!atom)
            return false;
        xcb_get_property_reply_t* value =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, m_root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool managed = value && xcb_get_property_value_length(value) == 4;
        free(value);
        free(atom);
        return managed;
    }

private:
    // The first viewable window titled `title` among the children of `parent`, then among their
    // children down to `depth` levels.
    xcb_window_t Titled(xcb_window_t parent, const std::string& title, int depth) const
    {
        xcb_window_t found = XCB_NONE;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, parent), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        std::vector<xcb_window_t> viewableChildren;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable)
                continue;
            viewableChildren.push_back(children[i]);
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            if (name && std::string(static_cast<const char*>(xcb_get_property_value(name)),
                                    size_t(xcb_get_property_value_length(name))) == title)
                found = children[i];
            free(name);
        }
        free(tree);
        for (size_t i = 0; i < viewableChildren.size() && found == XCB_NONE && depth > 1; ++i)
            found = Titled(viewableChildren[i], title, depth - 1);
        return found;
    }

public:
    // The window that has the keyboard.
    xcb_window_t Focus() const
    {
        xcb_window_t focus = XCB_NONE;
        if (xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)) {
            focus = reply->focus;
            free(reply);
        }
        return focus;
    }

    // A press and release of the key with that key symbol, delivered to the window as the keyboard would
    // deliver them (the server has them when this returns); false when the keyboard has no such key.
    bool PressKey(xcb_window_t window, xcb_keysym_t symbol) const
    {
        xcb_keycode_t code = 0;
        int level = 0;
        if (!KeyOf(symbol, code, level))
            return false;
        SendKey(window, code, true, 0);
        SendKey(window, code, false, 0);
        RoundTrip();
        return true;
    }

    // Types the text into the window as a keyboard of the server's layout sends it: a character on a key's
    // shifted level comes with Shift's own press before and its release after (":" on a US keyboard),
    // every key event carrying the modifiers held then and `state` (XCB_MOD_MASK_*: Num Lock's for
    // the key pad). False when the keyboard has no key for a character.
    bool TypeKeys(xcb_window_t window, const std::vector<xcb_keysym_t>& symbols, uint16_t state = 0) const
    {
        constexpr xcb_keysym_t kShiftL = 0xffe1;
        xcb_keycode_t shift = 0;
        int shiftLevel = 0;
        if (!KeyOf(kShiftL, shift, shiftLevel))
            return false;
        for (const xcb_keysym_t symbol : symbols) {
            xcb_keycode_t code = 0;
            int level = 0;
            if (!KeyOf(symbol, code, level, state))
                return false;
            // The key pad's second level is Num Lock's: Shift would undo it.
            const bool shifted = level == 1 && !(KeyPadSymbol(symbol) && (state & XCB_MOD_MASK_2));
            if (shifted)
                SendKey(window, shift, true, state);
            const uint16_t held = state | (shifted ? XCB_MOD_MASK_SHIFT : 0);
            SendKey(window, code, true, held);
            SendKey(window, code, false, held);
            if (shifted)
                SendKey(window, shift, false, held);
        }
        RoundTrip();
        return true;
    }

    // The key code that gives the key symbol and its level (0 plain, 1 shifted); with Num Lock in
    // `state`, key pad symbols are looked for first on the level Num Lock gives. False when no key does.
    bool KeyOf(xcb_keysym_t symbol, xcb_keycode_t& code, int& level, uint16_t state = 0) const
    {
        code = 0;
        const int count = m_setup->max_keycode - m_setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, m_setup->min_keycode, uint8_t(count)), nullptr);
        if (!map)
            return false;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
        const int perKey = map->keysyms_per_keycode;
        const int firstLevel = KeyPadSymbol(symbol) && (state & XCB_MOD_MASK_2) ? 1 : 0;
        for (int pass = 0; pass < 2 && !code; ++pass)
            for (int k = 0; k < count && !code; ++k)
                for (int j = 0; j < std::min(perKey, 2) && !code; ++j)
                    if ((pass == 0) == (j == firstLevel) && symbols[k * perKey + j] == symbol) {
                        code = xcb_keycode_t(m_setup->min_keycode + k);
                        level = j;
                    }
        // Symbols past the first two levels (a group of its own) are still pressed plainly.
        for (int k = 0; k < count && !code; ++k)
            for (int j = 2; j < perKey && !code; ++j)
                if (symbols[k * perKey + j] == symbol) {
                    code = xcb_keycode_t(m_setup->min_keycode + k);
                    level = 0;
                }
        free(map);
        return code != 0;
    }

    static bool KeyPadSymbol(xcb_keysym_t symbol) { return symbol >= 0xff80 && symbol <= 0xffbd; }

    // One key event as the keyboard delivers it to the window, with the modifiers held (XCB_MOD_MASK_*).
    void SendKey(xcb_window_t window, xcb_keycode_t code, bool press, uint16_t state) const
    {
        xcb_key_press_event_t event{};
        event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = code;
        event.time = XCB_CURRENT_TIME;
        event.root = m_root;
        event.event = window;
        event.child = XCB_NONE;
        event.event_x = event.root_x = 10;
        event.event_y = event.root_y = 10;
        event.state = state;
        event.same_screen = 1;
        xcb_send_event(m_c, 0, window, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&event));
    }

    // A round trip: the server has taken the key events in before this returns (a client that
    // disconnects right after sending them may otherwise lose them).
    void RoundTrip() const { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_connection_t* m_c = nullptr;
    const xcb_setup_t* m_setup = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

inline constexpr xcb_keysym_t kEscapeKey = 0xff1b;
inline constexpr xcb_keysym_t kReturnKey = 0xff0d;

// A window manager on a virtual screen (openbox, as a Debian desktop has one), for what a person sees
// under one; it ends with this object.
class WindowManager {
public:
    ~WindowManager()
    {
        if (m_wm.state() == QProcess::NotRunning)
            return;
        m_wm.terminate();
        if (!m_wm.waitForFinished(5000)) {
            m_wm.kill();
            m_wm.waitForFinished(2000);
        }
    }

    // Starts it on `display` and waits until it manages the screen; false with the reason when it did
    // not while the test may wait.
    bool Start(const QString& display, std::string* error)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        m_wm.setProcessEnvironment(env);
        m_wm.setProcessChannelMode(QProcess::ForwardedChannels);
        // It ends with the test, also a killed one.
        m_wm.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_wm.start("openbox", {"--sm-disable"});
        if (!m_wm.waitForStarted(suitetest::Patience_ms())) {
            *error = "openbox could not be started (scripts/install-deps installs it)";
            return false;
        }
        XClient x(display);
        if (!x.Ok() ||
            !waitUntil([&] { return x.HasWindowManager() || m_wm.state() == QProcess::NotRunning; },
                       suitetest::Patience_ms()) ||
            m_wm.state() == QProcess::NotRunning) {
            *error = "openbox did not take the screen";
            return false;
        }
        return true;
    }

private:
    QProcess m_wm;
};

} // namespace screentest
