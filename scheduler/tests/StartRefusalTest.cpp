// A scheduler that cannot open its window says why: another scheduler of the folder only when one holds the
// window, and a path too long as just that, with what mends it.
#include "StartRefusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case gives a problem and the error text it came with, the phrases the notice must hold and
// those it must not. Only Taken may say that another scheduler runs.
TEST(StartRefusal, TheNoticeNamesTheCauseItHas)
{
    const std::string folder = "/srv/unit-1";
    const std::string tooLong = "endpoint path too long: /run/very/deep/TomlireClass@0123456789abcdef has 130 "
                                "characters, and a socket's path at most 107; set SUITE_IPC_DIR to a shorter folder";
    struct Case {
        const char* what;
        ipc::EndpointProblem problem;
        std::string error;
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    };
    // Every notice opens with the folder. The error follows in parentheses for Taken and Other,
    // but after a colon for a long path, and then a full stop.
    const Case cases[] = {
        {"taken by another scheduler",
         ipc::EndpointProblem::Taken,
         "a window of class TomlireClass already exists",
         {"This scheduler does not start: its window for the folder /srv/unit-1 cannot be opened (a window of class "
          "TomlireClass already exists). Another scheduler of this folder runs already; each display unit needs a "
          "scheduler folder of its own."},
         {}},
        {"a path too long",
         ipc::EndpointProblem::PathTooLong,
         tooLong,
         {"This scheduler does not start: its window for the folder /srv/unit-1 cannot be opened: " + tooLong + "."},
         {"Another scheduler", "runs already"}},
        {"a folder open to others",
         ipc::EndpointProblem::Other,
         "/run/user/1000 is open to other users",
         {"This scheduler does not start: its window for the folder /srv/unit-1 cannot be opened (/run/user/1000 is "
          "open to other users)."},
         {"Another scheduler", "runs already"}},
    };
    for (const Case& c : cases) {
        // The checks use find, so the notice may say more than the listed phrases.
        const std::string text = StartRefusalText(folder, c.problem, c.error);
        for (const std::string& s : c.said)
            EXPECT_NE(text.find(s), std::string::npos) << c.what << ": \"" << s << "\" is not in: " << text;
        // These phrases catch a notice that blames another scheduler when that is not the cause.
        for (const std::string& s : c.unsaid)
            EXPECT_EQ(text.find(s), std::string::npos) << c.what << ": \"" << s << "\" is in: " << text;
    }
}

} // namespace
