// What every page of the player's web engine is given: no gamepads (a display has nobody at it), so the
// engine never polls for them; and the switches the player starts the engine with.
#include "RuntimeWarmUp.h"
#include "ZoneTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

using namespace zonetest;

namespace {

// A thread of this process (the engine's browser side) polls gamepads.
bool PollsGamepads()
{
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Gamepad polling")
            return true;
    }
    return false;
}

// A page that asks for gamepads at every frame, as the Flash runtime does, and listens for them.
const char* const kAsking = "<html><body><script>window.asked=0;window.found=-1;"
                            "window.addEventListener('gamepadconnected',function(){});"
                            "window.ongamepaddisconnected=function(){};"
                            "function ask(){window.found=navigator.getGamepads().length;++window.asked;"
                            "requestAnimationFrame(ask);}ask();</script></body></html>";

struct AskingView {
    explicit AskingView(QWebEngineProfile* profile)
    {
        view.setPage(new QWebEnginePage(profile, &view));
        view.resize(120, 90);
        view.show();
        view.setHtml(QString::fromLatin1(kAsking));
    }
    int Read(const char* name)
    {
        auto value = std::make_shared<int>(-2);
        view.page()->runJavaScript(QString::fromLatin1(name),
                                   [value](const QVariant& v) { *value = v.isValid() ? v.toInt() : -1; });
        waitUntil([&] { return *value != -2; }, 5000);
        return *value;
    }
    QWebEngineView view;
};

} // namespace

TEST(PlayerPages, PagesSeeNoGamepadsAndTheEngineNeverPollsThem)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ASSERT_FALSE(PollsGamepads()) << "polling before any page asked";
    QWebEngineProfile player;
    warmup::LeaveOutGamepads(&player);
    {
        AskingView page(&player);
        ASSERT_TRUE(waitUntil([&] { return page.Read("window.asked") >= 30; }, 30000)) << "the page never asked";
        EXPECT_EQ(page.Read("window.found"), 0);
        EXPECT_FALSE(PollsGamepads());
    }
    // The same page in a profile without it: the engine starts polling, as the check above would have seen.
    QWebEngineProfile plain;
    AskingView page(&plain);
    EXPECT_TRUE(waitUntil(PollsGamepads, 30000)) << "the engine never polled: the check above shows nothing";
}

TEST(PlayerPages, FeaturesAreSwitchedOffBesideTheOnesAskedForAlready)
{
    struct Case {
        const char* flags;
        const char* expected;
    };
    for (const Case& c :
         {Case{"", "--disable-features=A,B"}, Case{"--disable-gpu", "--disable-gpu --disable-features=A,B"},
          Case{"--disable-features=X --no-sandbox", "--disable-features=X,A,B --no-sandbox"},
          Case{"--disable-features=", "--disable-features=A,B"}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(warmup::WithFeaturesOff(c.flags, "A,B"), QByteArray(c.expected));
    }
}

TEST(PlayerPages, ScriptFlagsAreAddedBesideTheOnesGivenAlready)
{
    struct Case {
        const char* flags;
        const char* expected;
    };
    for (const Case& c :
         {Case{"", "--js-flags=--max-old-space-size=256"},
          Case{"--disable-gpu", "--disable-gpu --js-flags=--max-old-space-size=256"},
          Case{"--js-flags=--expose-gc --no-sandbox", "--js-flags=--expose-gc,--max-old-space-size=256 --no-sandbox"},
          Case{"--js-flags=--max-old-space-size=100", "--js-flags=--max-old-space-size=100"}}) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(warmup::WithScriptFlag(c.flags, "--max-old-space-size=256"), QByteArray(c.expected));
    }
}

TEST(PlayerPages, SoftwareOpenGlIsToldFromAGraphicsDriver)
{
    for (const auto& [renderer, software] :
         {std::pair("llvmpipe (LLVM 15.0.6, 256 bits)", true), std::pair("softpipe", true),
          std::pair("SwiftShader Device (Subzero) (0x0000C0DE)", true), std::pair("Software Rasterizer", true),
          std::pair("Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false),
          std::pair("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false),
          std::pair("", false)}) {
        SCOPED_TRACE(renderer);
        EXPECT_EQ(warmup::IsSoftwareRenderer(renderer), software);
    }
}
