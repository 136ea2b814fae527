#pragma once
// The yardstick: the orrery's figures drawn by a minimal program straight on
// Xlib, on a window of its own, each figure flushed to the X server at once.
// Xlib stays out of this header: its macros clash with Qt's names.
struct _XDisplay;
struct _XGC;

class XlibOrbit {
public:
    // A window of the given size in pixels, at (x, y) on the default screen.
    XlibOrbit(int x, int y, int width, int height);
    ~XlibOrbit();
    XlibOrbit(const XlibOrbit&) = delete;
    XlibOrbit& operator=(const XlibOrbit&) = delete;

    bool ok() const { return window_ != 0; }
    // 36000 steps of orbit, Sun, Earth and eraser, as "Пуск" draws them
    // without a wait; returns when the server has done everything.
    void run();

private:
    // Filled with fill, outlined in outline; then flushed.
    void figure(double cx, double cy, double radius, unsigned long fill, unsigned long outline);

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    _XGC* gc_ = nullptr;
    int width_, height_;
    unsigned long orbitFill_; // black until the first step has drawn the orbit
};
