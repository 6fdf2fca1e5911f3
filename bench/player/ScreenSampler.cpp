// Samples an area of an X screen at a fixed rate, in a process of its own, so that looking at the screen
// never runs on a thread of the program being measured. Each sample is read from the X server through
// shared memory (MIT-SHM) and written to standard output as one binary frame:
//
//   int64  time of the grab, nanoseconds of CLOCK_MONOTONIC (the middle of the request)
//   uint32 ticks missed since the previous frame (the grab took longer than the interval)
//   uint16 columns, uint16 rows of the grid
//   columns x rows x 3 bytes: red, green, blue of every grid point, row by row
//
// The grid takes every `step`-th pixel of the area, from half a step inside its edges.
//
//   screen_sampler DISPLAY X Y WIDTH HEIGHT FPS STEP
//
// It runs until its standard output is closed or it gets SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

int64_t Now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool WriteAll(const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// The position of a colour channel in a 32-bit pixel, from its mask.
int Shift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s DISPLAY X Y WIDTH HEIGHT FPS STEP\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), width = std::atoi(argv[4]),
              height = std::atoi(argv[5]), fps = std::atoi(argv[6]), step = std::atoi(argv[7]);
    if (width <= 0 || height <= 0 || fps <= 0 || step <= 0) {
        std::fprintf(stderr, "screen_sampler: bad area, rate or step\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGPIPE, SIG_IGN);

    Display* display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "screen_sampler: cannot open display %s\n", argv[1]);
        return 1;
    }
    if (!XShmQueryExtension(display)) {
        std::fprintf(stderr, "screen_sampler: the X server has no MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    XShmSegmentInfo shm{};
    XImage* image =
        XShmCreateImage(display, visual, unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr, &shm, unsigned(width),
                        unsigned(height));
    if (!image || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "screen_sampler: only 32-bit pixels are read\n");
        return 1;
    }
    shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (shm.shmid < 0) {
        std::perror("screen_sampler: shmget");
        return 1;
    }
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(display, &shm);
    XSync(display, False);
    // Marked for removal now: the segment goes when both this process and the server let go of it.
    shmctl(shm.shmid, IPC_RMID, nullptr);

    const int rs = Shift(image->red_mask), gs = Shift(image->green_mask), bs = Shift(image->blue_mask);
    const int columns = (width - step / 2 + step - 1) / step, rows = (height - step / 2 + step - 1) / step;
    std::vector<uint8_t> frame(16 + size_t(columns) * size_t(rows) * 3);

    const int64_t interval_ns = 1000000000LL / fps;
    int64_t next = Now_ns();
    int64_t missed = 0;
    while (!g_stop) {
        const int64_t before = Now_ns();
        if (!XShmGetImage(display, DefaultRootWindow(display), image, x, y, AllPlanes))
            break;
        const int64_t at = before + (Now_ns() - before) / 2;
        uint8_t* out = frame.data();
        std::memcpy(out, &at, 8);
        const uint32_t m = uint32_t(missed);
        std::memcpy(out + 8, &m, 4);
        const uint16_t c = uint16_t(columns), r = uint16_t(rows);
        std::memcpy(out + 12, &c, 2);
        std::memcpy(out + 14, &r, 2);
        out += 16;
        for (int gy = 0; gy < rows; ++gy) {
            const auto* line = reinterpret_cast<const uint32_t*>(image->data + size_t(step / 2 + gy * step) *
                                                                                   size_t(image->bytes_per_line));
            for (int gx = 0; gx < columns; ++gx) {
                const uint32_t p = line[step / 2 + gx * step];
                *out++ = uint8_t(p >> rs);
                *out++ = uint8_t(p >> gs);
                *out++ = uint8_t(p >> bs);
            }
        }
        if (!WriteAll(frame.data(), frame.size()))
            break;
        // The next tick on the fixed grid of times; ticks that have passed already are counted and skipped.
        next += interval_ns;
        missed = 0;
        const int64_t now = Now_ns();
        while (next <= now) {
            next += interval_ns;
            ++missed;
        }
        const timespec wake{time_t(next / 1000000000), long(next % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR && !g_stop) {
        }
    }
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
    image->data = nullptr; // the segment is not the image's to free
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
