// The screen benchmark's outside reference for time: a trivial Qt program that, for each line read from
// its standard input, shows a plain window of one colour at a rectangle, or takes it away again. The
// time from writing "show" until the screen shows the colour is what the X server and the toolkit need
// to put a new window of a zone's size on the screen; the player's times are compared with it.
//
//   screen_reference X Y WIDTH HEIGHT      then lines "show R G B", "hide", "quit"
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Its one window comes and goes; the program ends on "quit" or the end of its input.
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const QRect area(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    std::unique_ptr<QWidget> window;
    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QApplication::quit();
            return;
        }
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            int r = 0, g = 0, b = 0;
            if (std::sscanf(line.c_str(), "show %d %d %d", &r, &g, &b) == 3) {
                window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
                QPalette palette = window->palette();
                palette.setColor(QPalette::Window, QColor(r, g, b));
                window->setPalette(palette);
                window->setAutoFillBackground(true);
                window->setGeometry(area);
                window->show();
            } else if (line == "hide") {
                window.reset();
            } else if (line == "quit") {
                QApplication::quit();
            }
        }
    });
    return app.exec();
}
