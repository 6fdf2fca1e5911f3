// A program that takes a window endpoint when told, for the tests of programs starting at one moment.
// It writes "ready", waits for one byte on its standard input, opens the endpoint of the class named by
// its argument, writes "opened" or "refused <reason>" as a line, then serves the endpoint until the pipe
// at descriptor 3 ends (standard input is shared with the takers released with it, so it reads no more
// there).
#include "WindowEndpoint.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CLASS\n", argv[0]);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1)
        return 3;
    ipc::WindowEndpoint endpoint(argv[1]);
    std::string error;
    if (endpoint.Open(&error))
        std::printf("opened\n");
    else
        std::printf("refused %s\n", error.c_str());
    std::fflush(stdout);
    constexpr int kEnd = 3;
    QSocketNotifier end(kEnd, QSocketNotifier::Read);
    QObject::connect(&end, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(kEnd, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
