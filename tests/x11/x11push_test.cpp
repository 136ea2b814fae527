// On a real X display (run under Xvfb by on_xvfb.py, at device pixel ratios
// 1 and 2, at depths 16, 24 and 30, and on Qt's connection alone): after every figure, before any event is taken, the window shows
// the picture exactly, although only the changed pixels are sent; also once
// Qt has painted the window meanwhile; and a part of the picture that
// another window covered while figures were drawn is repaired once it is
// uncovered, by the figures that follow, without Qt's repaint, with the
// coordinate grid over it while the grid is shown; a widget of the window
// over the picture keeps its pixels, and after it moves. Over TCP (on_xvfb.py
// --tcp), figures drawn while the server takes nothing return, merged, and
// the figures that follow bring the picture as it is.
#include "fixture.h"
#include "formwindow.h"
#include "picture/gridoverlay.h"
#include "picture/picturetools.h"
#include "sheet.h"
#include <rt/rt.h>

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xcb.h>

// Xlib's name of the display Qt opened; Xlib's header stays out, its
// macros clash with Qt's names.
extern "C" char* XDisplayString(struct _XDisplay*);

using namespace rt;

namespace {

// How many bits each of red, green and blue has in a window's pixels, and
// where they lie; what a colour of 8 bits a channel becomes there.
struct Visual {
    int bitsPerPixel = 32;
    uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};

    static int bits(uint32_t mask) { return __builtin_popcount(mask); }
    // A channel's value of the window's pixel p, brought to 8 bits by its
    // top bits.
    uint32_t channel(uint32_t p, int k) const
    {
        const uint32_t v = (p & masks[k]) >> __builtin_ctz(masks[k]);
        const int b = bits(masks[k]);
        return b <= 8 ? v << (8 - b) : v >> (b - 8);
    }
    // 0x00RRGGBB of the pixel, each channel so.
    uint32_t rgb(uint32_t p) const { return channel(p, 0) << 16 | channel(p, 1) << 8 | channel(p, 2); }
    // The 8-bit value v as the window can show it, so brought back.
    uint32_t shown(uint32_t v, int k) const
    {
        const int b = bits(masks[k]);
        return b < 8 ? v & (0xFFu << (8 - b)) & 0xFF : v;
    }
    // The smallest step of a channel, in 8-bit units.
    int step(int k) const { return bits(masks[k]) < 8 ? 1 << (8 - bits(masks[k])) : 1; }
};

// The window's pixels, read on a connection of the test's own to the
// display Qt opened.
class Screen {
public:
    Screen() : c_(xcb_connect(displayName(), nullptr)) {}
    ~Screen() { xcb_disconnect(c_); }
    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* connection() const { return c_; }

    // The window's visual, as the server describes it.
    Visual visualOf(xcb_window_t window) const
    {
        Visual v;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        const xcb_setup_t* setup = xcb_get_setup(c_);
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); g && f.rem; xcb_format_next(&f))
            if (f.data->depth == g->depth)
                v.bitsPerPixel = f.data->bits_per_pixel;
        for (auto s = xcb_setup_roots_iterator(setup); a && s.rem; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
                for (auto t = xcb_depth_visuals_iterator(d.data); t.rem; xcb_visualtype_next(&t))
                    if (t.data->visual_id == a->visual) {
                        v.masks[0] = t.data->red_mask;
                        v.masks[1] = t.data->green_mask;
                        v.masks[2] = t.data->blue_mask;
                    }
        std::free(a);
        std::free(g);
        return v;
    }

    // 0x00RRGGBB pixels of w × h at (x, y) in the window, row by row, each
    // channel brought to 8 bits by its top bits.
    std::vector<uint32_t> read(xcb_window_t window, int x, int y, int w, int h) const
    {
        const Visual v = visualOf(window);
        const int bytes = v.bitsPerPixel / 8;
        const int rowBytes = (w * bytes + 3) & ~3;
        std::vector<uint32_t> out;
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), uint16_t(w),
                              uint16_t(h), ~0u),
            nullptr);
        if (r && (bytes == 2 || bytes == 4) && xcb_get_image_data_length(r) == rowBytes * h) {
            const uint8_t* data = xcb_get_image_data(r);
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    uint32_t p = 0;
                    std::memcpy(&p, data + row * rowBytes + col * bytes, size_t(bytes));
                    out.push_back(v.rgb(p));
                }
        }
        std::free(r);
        return out;
    }

private:
    static const char* displayName()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 && x11->display() ? XDisplayString(x11->display()) : nullptr;
    }
    xcb_connection_t* c_;
};

// Figure n of a sequence that has every kind (below).
void drawFigure(PictureBox& p, int n);

class X11PushTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
        ASSERT_TRUE(screen.ok());
        Sheet& f = form<Sheet>();
        pic().setBackColor(Blue);
        pic().setFillStyle(FillStyle::Solid);
        f.Show();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(f.window().windowHandle() && f.window().windowHandle()->isExposed())
               && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pic().Scale({-10, 10}, {10, -10});
    }
    PictureBox& pic() { return form<Sheet>().pic; }
    Canvas& canvas() { return pic().canvas(); }
    xcb_window_t window() { return xcb_window_t(canvas().window()->winId()); }
    QPoint origin() { return canvas().mapTo(canvas().window(), QPoint(0, 0)) * int(canvas().ratio()); }

    // The pixels of the picture as the window shows them.
    std::vector<uint32_t> shown()
    {
        const QImage& img = rt::testing::picture(pic());
        return screen.read(window(), origin().x(), origin().y(), img.width(), img.height());
    }
    // The picture, and over it the grid while it is shown, as the window's
    // visual can show it. Qt's painter lays the grid over the picture, as
    // it does on the canvas: the run time's own composition is not asked.
    std::vector<uint32_t> expected()
    {
        const Visual v = screen.visualOf(window());
        auto shown = [&v](uint32_t rgb) {
            return v.shown(rgb >> 16 & 0xFF, 0) << 16 | v.shown(rgb >> 8 & 0xFF, 1) << 8 | v.shown(rgb & 0xFF, 2);
        };
        QImage composed = rt::testing::picture(pic()).copy();
        composed.setDevicePixelRatio(1);
        if (const QImage* over = grid().picture()) {
            QImage grid = over->copy();
            grid.setDevicePixelRatio(1);
            QPainter p(&composed);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.drawImage(QPoint(0, 0), grid);
        }
        std::vector<uint32_t> out;
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x)
                out.push_back(shown(widgetOver.rect.contains(x, y) ? widgetOver.rgb : composed.pixel(x, y) & 0xFFFFFF));
        return out;
    }
    // A widget of the window over part of the picture, in its device
    // pixels, and its colour: what the window shows there instead.
    struct {
        QRect rect;
        uint32_t rgb = 0;
    } widgetOver;
    // Whether the window shows the picture. Our requests and the test's
    // reading travel on two connections, which the server may take in
    // either order: a few reads are allowed for it to catch up, no more.
    // Over the grid's edges a channel may be one step off: Qt rounds its own
    // painting of them otherwise.
    ::testing::AssertionResult showsThePicture()
    {
        const std::vector<uint32_t> want = expected();
        const Visual v = screen.visualOf(window());
        const bool slack = grid().shown();
        auto near = [slack, &v](uint32_t a, uint32_t b) {
            for (int k = 0; k < 3; ++k) {
                const int shift = 16 - 8 * k;
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > (slack ? v.step(k) : 0))
                    return false;
            }
            return true;
        };
        size_t wrong = 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::vector<uint32_t> got = shown();
            wrong = got.size() == want.size() ? 0 : want.size();
            for (size_t i = 0; i < want.size() && i < got.size(); ++i)
                wrong += !near(got[i], want[i]);
            if (wrong == 0)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << wrong << " of " << want.size() << " pixels differ";
    }
    GridOverlay& grid() { return SurfaceTools::of(canvas())->grid(); }

    // Figures drawn, then more while a window of another client covers the
    // middle quarter of the picture, which the window cannot show then;
    // then the cover goes.
    void drawWhileCovered()
    {
        for (int n = 0; n < 9; ++n)
            drawFigure(pic(), n);
        ASSERT_TRUE(showsThePicture());
        xcb_connection_t* c = screen.connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window(), root, int16_t(origin().x()), int16_t(origin().y())), nullptr);
        ASSERT_TRUE(at);
        const QSize size = rt::testing::picture(pic()).size();
        const xcb_window_t cover = xcb_generate_id(c);
        const uint32_t values[] = {0x00FF00FF, 1}; // background, override redirect
        xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, root, int16_t(at->dst_x + size.width() / 4),
                          int16_t(at->dst_y + size.height() / 4), uint16_t(size.width() / 2),
                          uint16_t(size.height() / 2), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        std::free(at);
        xcb_map_window(c, cover);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        for (int n = 9; n < 60; ++n)
            drawFigure(pic(), n);
        xcb_destroy_window(c, cover);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // Whether the figures that follow, one point each far from the middle,
    // repair what was covered, without Qt's repaint, once the run time has
    // heard of it from the server: a few seconds at most.
    ::testing::AssertionResult repairedByTheFiguresThatFollow()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        ::testing::AssertionResult last = ::testing::AssertionFailure();
        int n = 0;
        do {
            pic().PSet({-9.5f, -9.5f}, n++ % 2 ? White : Red);
            last = showsThePicture();
        } while (!last && std::chrono::steady_clock::now() < deadline);
        if (!last)
            last << " after " << n << " figures that followed";
        return last;
    }

    Screen screen;
};

// Figures of every kind, many drawn again as before (what the run time
// skips), some erased in another colour, some half outside the picture.
void drawFigure(PictureBox& p, int n)
{
    const double a = n * 0.37;
    switch (n % 9) {
    case 0: p.Circle({0, 0}, 8, Yellow); break; // the same every time
    case 1:
        p.setFillColor(Yellow);
        p.Circle({0, 0}, 2, Yellow);
        break;
    case 2:
        p.setFillColor(Cyan);
        p.Circle({float(8 * std::sin(a)), float(8 * std::cos(a))}, 1, Cyan);
        break;
    case 3:
        p.setFillColor(Blue);
        p.Circle({float(8 * std::sin(a - 0.37)), float(8 * std::cos(a - 0.37))}, 1, Blue);
        break;
    case 4: p.Line({-11, float(n % 7 - 3)}, {11, float(3 - n % 5)}, Red); break;
    case 5: p.Line({-3, -3}, {float(n % 4), float(n % 3)}, Green, BoxFilled); break;
    case 6: p.Line({-9, 9}, {9, -9}, White, Box); break;
    case 7:
        p.setDrawWidth(1 + n % 3);
        p.PSet({float(n % 19 - 9), float(n % 13 - 6)}, Magenta);
        p.setDrawWidth(1);
        break;
    case 8: p.setFillColor(Blue); break; // draws nothing
    }
}

} // namespace

TEST_F(X11PushTest, AfterEveryFigureTheWindowShowsThePicture)
{
    for (int n = 0; n < 400; ++n) {
        drawFigure(pic(), n);
        ASSERT_TRUE(showsThePicture()) << "after figure " << n;
        if (n % 97 == 96) {
            // The event loop runs: Qt paints the window from the picture on
            // its own connection, and the figures after it must come after.
            QCoreApplication::processEvents();
            drawFigure(pic(), n);
            ASSERT_TRUE(showsThePicture()) << "after figure " << n << ", drawn again after Qt painted";
        }
    }
    // Text and an emptied picture go as the picture's pixels.
    pic().PSet({-5, 5});
    pic().Print(Variant(int16_t(12345)));
    EXPECT_TRUE(showsThePicture()) << "after Print";
    pic().Cls();
    EXPECT_TRUE(showsThePicture()) << "after Cls";
}

TEST_F(X11PushTest, WhatAnotherWindowCoveredIsRepairedOnceItIsUncovered)
{
    ASSERT_NO_FATAL_FAILURE(drawWhileCovered());
    EXPECT_TRUE(repairedByTheFiguresThatFollow());
}

TEST_F(X11PushTest, WhatWasCoveredIsRepairedWithTheGridOverIt)
{
    grid().show(Shown::On);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // Qt paints the grid
    ASSERT_NO_FATAL_FAILURE(drawWhileCovered());
    EXPECT_TRUE(repairedByTheFiguresThatFollow());
    grid().show(Shown::Off);
}

// A widget of the window stacked over part of the picture keeps its
// pixels while figures are drawn, where it is and after it moves.
TEST_F(X11PushTest, AWidgetOverThePictureKeepsItsPixels)
{
    QWidget& top = *canvas().window();
    QWidget cover(&top);
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
    cover.setPalette(palette);
    const QPoint at = canvas().mapTo(&top, QPoint(0, 0));
    const QSize size = canvas().size() / 3;
    const int k = int(canvas().ratio());
    for (const QPoint corner : {QPoint(size.width(), size.height()), QPoint(2 * size.width(), 10)}) {
        cover.setGeometry(QRect(at + corner, size));
        cover.show();
        cover.raise();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // Qt paints the widget
        widgetOver = {QRect(corner * k, size * k), 0xFF00FF};
        for (int n = 0; n < 40; ++n)
            drawFigure(pic(), n);
        EXPECT_TRUE(showsThePicture()) << "with the widget at " << corner.x() << ", " << corner.y();
    }
    widgetOver = {};
}

TEST_F(X11PushTest, OverANetworkFiguresDrawnWhileTheServerTakesNothingMergeAndArriveAsTheyAre)
{
    const char* display = std::getenv("DISPLAY");
    const char* server = std::getenv("XVFB_PID");
    if (!server || !display || std::string(display).rfind("127.0.0.1:", 0) != 0)
        GTEST_SKIP() << "needs the display over TCP (on_xvfb.py --tcp)";
    const pid_t xvfb = pid_t(std::atoi(server));
    drawFigure(pic(), 0);
    ASSERT_TRUE(showsThePicture());
    // The server stops taking anything: what is sent fills the link's
    // buffers, and then a push that waited would wait for ever. The watch
    // lets the server go on after a while, so that such a push ends.
    ASSERT_EQ(::kill(xvfb, SIGSTOP), 0);
    std::atomic<bool> drawn{false}, waited{false};
    std::thread watch([&] {
        for (int i = 0; i < 300 && !drawn; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!drawn) {
            waited = true;
            ::kill(xvfb, SIGCONT);
        }
    });
    // Far more than the buffers hold: the whole picture in turn in two
    // colours, with figures over it.
    for (int n = 0; n < 400; ++n) {
        pic().setBackColor(n % 2 ? Green : Red);
        pic().Cls();
        drawFigure(pic(), n);
    }
    drawn = true;
    ::kill(xvfb, SIGCONT);
    watch.join();
    EXPECT_FALSE(waited) << "a figure waited for the server that took nothing";
    // The figures that follow bring what merged, as the picture is now.
    bool shown = false;
    for (int n = 0; n < 200 && !shown; ++n) {
        pic().PSet({-9.5f, -9.5f}, n % 2 ? White : Yellow);
        shown = showsThePicture();
    }
    EXPECT_TRUE(shown);
}
