#include "formwindow.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

namespace rt {

namespace {

int lastNumber = 0;
std::vector<FormWindow*> windows;

} // namespace

FormWindow::FormWindow() : number_(++lastNumber) { windows.push_back(this); }

FormWindow::~FormWindow()
{
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    MAIN_THREAD_EM_ASM({ DrawingPage.removeForm($0); }, number_);
}

FormWindow* formWindow(int number)
{
    for (FormWindow* w : windows)
        if (w->number() == number)
            return w;
    return nullptr;
}

void FormWindow::create(int left, int top, int width, int height)
{
    MAIN_THREAD_EM_ASM({ DrawingPage.createForm($0, UTF8ToString($1), $2, $3, $4, $5); }, number_, caption.c_str(),
                       left, top, width, height);
    picture_.resize(width, height);
    MAIN_THREAD_EM_ASM({ DrawingPage.formPicture($0, $1); }, number_, picture_.number());
}

void FormWindow::show()
{
    visible = true;
    MAIN_THREAD_EM_ASM({ DrawingPage.showForm($0); }, number_);
}

void FormWindow::hide()
{
    visible = false;
    MAIN_THREAD_EM_ASM({ DrawingPage.hideForm($0); }, number_);
}

} // namespace rt
