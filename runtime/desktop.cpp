#include "desktop.h"

#include "lifecycle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>
#include <chrono>
#include <new>

namespace rt {

namespace {

QWidget* dialogParent()
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isModal())
            return w;
    return nullptr;
}

// Time spent in modal dialogs: the user was answering, not held up.
std::chrono::steady_clock::duration inDialogs{};

int execTimed(QDialog& dialog)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = dialog.exec();
    inDialogs += std::chrono::steady_clock::now() - start;
    return result;
}

// The form a dialog came from gets the keyboard back when it closes, also
// where no window manager hands it back.
void giveFocusBack(QWidget* form)
{
    if (form && form->isVisible())
        form->activateWindow();
}

// The real desktop: Qt's modal dialogs, in Russian.
class QtDesktop : public Desktop {
public:
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) override
    {
        QWidget* parent = dialogParent();
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
        dialog.setLabelText(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(QString());
        const bool accepted = execTimed(dialog) == QDialog::Accepted;
        giveFocusBack(parent);
        if (!accepted)
            return std::nullopt;
        return dialog.textValue().toStdString();
    }

    void reportError(const RuntimeError& error) override
    {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(errorReportTitle()),
                        QString::fromStdString(errorReportText(error)), QMessageBox::Ok,
                        dialogParent());
        execTimed(box);
        giveFocusBack(box.parentWidget());
    }
};

Desktop* current = nullptr;

// Clicks and key presses that the user made while a long handler held the
// program are dropped once it returns, so that none of them starts the same
// work again. Window requests (closing included) still go through.
class InputDiscarder : public QObject {
public:
    bool active = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (active) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::ShortcutOverride:
                return true;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void dropInputMadeMeanwhile()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    static InputDiscarder* discarder = [] {
        auto* d = new InputDiscarder;
        d->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(d);
        return d;
    }();
    discarder->active = true;
    QGuiApplication::sync(); // takes in everything the window system holds for us
    discarder->active = false;
}

} // namespace

Desktop& desktop()
{
    static QtDesktop real;
    return current ? *current : real;
}

void setDesktop(Desktop* d) { current = d; }

std::string InputBox(std::string_view prompt, std::string_view title)
{
    return desktop().inputBox(prompt, title).value_or(std::string());
}

void End() { throw detail::EndRequest{}; }

std::string errorReportTitle()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationName().toStdString();
    return "Ошибка";
}

std::string errorReportText(const RuntimeError& error)
{
    std::string text = "Ошибка выполнения " + std::to_string(error.number()) + ":\n" + error.description();
    if (!error.detail().empty())
        text += "\n\n(" + error.detail() + ")";
    return text;
}

void dispatch(const std::function<void()>& handler)
{
    static int depth = 0;
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    };
    const auto start = std::chrono::steady_clock::now();
    const auto dialogsBefore = inDialogs;
    {
        Depth d;
        try {
            handler();
        } catch (const RuntimeError& e) {
            desktop().reportError(e); // the handler stops here; the program goes on
        } catch (const std::bad_alloc&) {
            desktop().reportError(RuntimeError(ErrorCode::OutOfMemory, ""));
        } catch (const detail::EndRequest&) {
            endProgram();
            return;
        }
    }
    // How long the handler held the program, its dialogs not counted.
    const auto held = std::chrono::steady_clock::now() - start - (inDialogs - dialogsBefore);
    if (depth == 0 && !programEnded() && held > std::chrono::milliseconds(150))
        dropInputMadeMeanwhile();
}

} // namespace rt
