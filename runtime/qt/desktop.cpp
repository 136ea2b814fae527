#include "desktop.h"

#include "ending.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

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

// The dialogs open now, innermost last.
std::vector<QDialog*>& openDialogs()
{
    static auto* open = new std::vector<QDialog*>;
    return *open;
}

int execTimed(QDialog& dialog)
{
    struct Open {
        QDialog* d;
        explicit Open(QDialog* dialog) : d(dialog) { openDialogs().push_back(d); }
        ~Open() { openDialogs().erase(std::remove(openDialogs().begin(), openDialogs().end(), d), openDialogs().end()); }
    } open(&dialog);
    const auto start = std::chrono::steady_clock::now();
    const int result = dialog.exec();
    inDialogs += std::chrono::steady_clock::now() - start;
    return result;
}

// The form a dialog came from gets the keyboard back when it closes, also
// where no window manager hands it back; unless it went away meanwhile.
void giveFocusBack(const QPointer<QWidget>& form)
{
    if (form && form->isVisible())
        form->activateWindow();
}

// How wide a dialog must be for a window manager to show its whole caption
// in the title bar, beside its icon and buttons: the caption in a bold
// font (as title bars have it), and room for the rest.
int widthForCaption(const QWidget& dialog, const QString& caption)
{
    QFont bold = dialog.font();
    bold.setBold(true);
    const QFontMetrics m(bold);
    return m.horizontalAdvance(caption) + 10 * m.height();
}

// The real desktop: Qt's modal dialogs, in Russian.
class QtDesktop : public Desktop {
public:
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title) override
    {
        const QPointer<QWidget> parent = dialogParent();
        QInputDialog dialog(parent);
        dialog.setWindowTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
        dialog.setLabelText(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(QString());
        // The dialog's layout sets its size from the controls': the line
        // takes the width the caption needs.
        if (auto* line = dialog.findChild<QLineEdit*>()) {
            const QMargins m = dialog.layout() ? dialog.layout()->contentsMargins() : QMargins();
            line->setMinimumWidth(widthForCaption(dialog, dialog.windowTitle()) - m.left() - m.right());
        }
        const bool accepted = execTimed(dialog) == QDialog::Accepted;
        giveFocusBack(parent);
        if (!accepted)
            return std::nullopt;
        return dialog.textValue().toStdString();
    }

    void reportError(const RuntimeError& error) override
    {
        if (programEnded())
            return; // nobody is there to read it
        const QPointer<QWidget> parent = dialogParent();
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(errorReportTitle()),
                        QString::fromStdString(errorReportText(error)), QMessageBox::Ok, parent);
        execTimed(box);
        giveFocusBack(parent);
    }
};

Desktop* current = nullptr;

} // namespace

Desktop& desktop()
{
    static QtDesktop real;
    return current ? *current : real;
}

void setDesktop(Desktop* d) { current = d; }

std::string InputBox(std::string_view prompt, std::string_view title)
{
    std::string answer = desktop().inputBox(prompt, title).value_or(std::string());
    detail::checkpoint(); // the program may have ended while the box was open
    return answer;
}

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

std::chrono::steady_clock::duration timeInDialogs() { return inDialogs; }

void detail::cancelDialogs()
{
    const std::vector<QDialog*> open = openDialogs();
    for (QDialog* d : open)
        d->reject();
}

void detail::releaseDialogsOf(QWidget* window)
{
    for (QDialog* d : openDialogs())
        for (QObject* up = d->parent(); up; up = up->parent())
            if (up == window) {
                d->setParent(nullptr, d->windowFlags());
                d->reject();
                break;
            }
}

} // namespace rt
