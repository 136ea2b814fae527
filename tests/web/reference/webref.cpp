// A program's own main, run in process on Qt's offscreen platform and
// driven along a path of clicks and answers given on the command line;
// at the end every surface of every visible form is written out: its
// picture (a PPM), where each Print wrote, and the error boxes' texts.
// What the browser tests compare the web build's pictures with, made anew
// in every run.
//   webref_<target> OUT-DIR STEP...
//   STEP: click:<form caption>:<button name>  a button clicked
//         answer:<text>                       an input box's answer to the click before
//         cancel                              an input box cancelled
//         slide:<form caption>:<slider>:<n>   the slider moved n steps up
//         snap                                every visible form's pictures written out
//                                             here too, as snap<k>.json, k from 0
#include "canvas.h"
#include "formwindow.h"
#include "surfaceobserver.h"

#include <rt/desktop.h>
#include <rt/surface.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

int program_main(int argc, char** argv);

namespace {

struct Answers : rt::Desktop {
    std::deque<std::optional<std::string>> queued;
    std::vector<std::string> errors;
    std::optional<std::string> inputBox(std::string_view, std::string_view) override
    {
        if (queued.empty())
            return std::nullopt;
        auto a = queued.front();
        queued.pop_front();
        return a;
    }
    void reportError(const rt::RuntimeError& e) override { errors.push_back(rt::errorReportText(e)); }
};

// Where each Print wrote: the pixels it changed, per picture.
struct PrintWatch : rt::SurfaceObserver {
    std::map<const rt::Canvas*, std::vector<rt::PixelRect>> printed;
    const rt::Surface* printing = nullptr;
    void called(const rt::Surface& s, const rt::GraphicsCall& c) override
    {
        printing = c.kind == rt::GraphicsCall::Kind::Print ? &s : nullptr;
    }
    void changed(const rt::Surface& s, const rt::PixelRect& r) override
    {
        if (printing == &s && !r.empty())
            printed[&s.canvas()].push_back(r);
        printing = nullptr;
    }
    void gone(const rt::Surface&) override {}
};

Answers answers;
PrintWatch watch;
std::string outDir;
std::vector<std::string> steps;

std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

void writePicture(rt::Canvas& canvas, const std::string& name, const std::string& prefix, std::string& json)
{
    const QImage image = canvas.constImage().convertToFormat(QImage::Format_RGB888);
    const std::string file = prefix + name + ".ppm";
    std::ofstream out(outDir + "/" + file, std::ios::binary);
    out << "P6\n" << image.width() << " " << image.height() << "\n255\n";
    for (int y = 0; y < image.height(); ++y)
        out.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 3);
    json += "\"" + escaped(name) + "\": {\"file\": \"" + file + "\", \"printed\": [";
    bool first = true;
    for (const rt::PixelRect& r : watch.printed[&canvas]) {
        json += (first ? "" : ", ") + std::string("[") + std::to_string(r.left) + ", " + std::to_string(r.top) +
                ", " + std::to_string(r.right) + ", " + std::to_string(r.bottom) + "]";
        first = false;
    }
    json += "]}, ";
}

void dump(const std::string& jsonFile = "reference.json", const std::string& prefix = "")
{
    std::string json = "{\"surfaces\": {";
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<rt::FormWindow*>(w);
        if (!form || !form->isVisible())
            continue;
        const std::string caption = form->windowTitle().toStdString();
        writePicture(*form->canvas(), caption, prefix, json);
        // Not findChildren<PictureFrame*>: without a meta-object of its own
        // a picture frame is any frame to qobject_cast.
        for (QWidget* child : form->findChildren<QWidget*>())
            if (auto* frame = dynamic_cast<rt::PictureFrame*>(child))
                writePicture(*frame->canvas(), caption + "." + frame->objectName().toStdString(), prefix, json);
    }
    if (json.size() > 2 && json.substr(json.size() - 2) == ", ")
        json.resize(json.size() - 2);
    // Where Tab takes the keyboard on each form, from its first control.
    json += "}, \"tabs\": {";
    bool firstForm = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<rt::FormWindow*>(w);
        if (!form || !form->isVisible())
            continue;
        json += (firstForm ? "\"" : ", \"") + escaped(form->windowTitle().toStdString()) + "\": [";
        firstForm = false;
        bool firstControl = true;
        for (QWidget* c = form->nextInFocusChain(); c && c != form; c = c->nextInFocusChain())
            if ((c->focusPolicy() & Qt::TabFocus) && c->isVisible() && !c->objectName().isEmpty()) {
                json += (firstControl ? "\"" : ", \"") + escaped(c->objectName().toStdString()) + "\"";
                firstControl = false;
            }
        json += "]";
    }
    json += "}, \"errors\": [";
    for (size_t i = 0; i < answers.errors.size(); ++i)
        json += (i ? ", \"" : "\"") + escaped(answers.errors[i]) + "\"";
    json += "]}\n";
    std::ofstream(outDir + "/" + jsonFile) << json;
}

rt::FormWindow* form(const std::string& caption)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<rt::FormWindow*>(w); f && f->isVisible() && f->windowTitle().toStdString() == caption)
            return f;
    std::fprintf(stderr, "webref: no visible form «%s»\n", caption.c_str());
    std::exit(3);
}

QPushButton* button(const std::string& caption, const std::string& name)
{
    return form(caption)->findChild<QPushButton*>(QString::fromStdString(name));
}

void walk()
{
    int snaps = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& s = steps[i];
        if (s == "snap") {
            const std::string k = std::to_string(snaps++);
            dump("snap" + k + ".json", "snap" + k + "-");
            continue;
        }
        if (s.rfind("slide:", 0) == 0) {
            const size_t a = s.find(':', 6), b = s.find(':', a + 1);
            QSlider* slider = form(s.substr(6, a - 6))->findChild<QSlider*>(QString::fromStdString(s.substr(a + 1, b - a - 1)));
            slider->setValue(slider->value() + std::stoi(s.substr(b + 1)) * slider->singleStep());
            continue;
        }
        if (s.rfind("click:", 0) != 0)
            continue;
        for (size_t j = i + 1; j < steps.size() && steps[j].rfind("click:", 0) != 0; ++j) {
            if (steps[j].rfind("answer:", 0) == 0)
                answers.queued.push_back(steps[j].substr(7));
            else if (steps[j] == "cancel")
                answers.queued.push_back(std::nullopt);
        }
        const size_t colon = s.find(':', 6);
        QPushButton* b = button(s.substr(6, colon - 6), s.substr(colon + 1));
        if (!b) {
            std::fprintf(stderr, "webref: no button for %s\n", s.c_str());
            std::exit(3);
        }
        b->click();
        QCoreApplication::processEvents();
    }
    dump();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: webref OUT-DIR STEP...\n", stderr);
        return 2;
    }
    outDir = argv[1];
    steps.assign(argv + 2, argv + argc);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::setDesktop(&answers);
    rt::observeSurfaces(&watch);
    QTimer::singleShot(0, [] { walk(); });
    char* programArgv[] = {argv[0], nullptr};
    return program_main(1, programArgv);
}
