#include "rt/desktop.h"
#include "desktopchoice.h"

#include "identity.h"
#include "rt/ending.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <optional>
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

// The dialogs and menus open now, innermost last.
std::vector<QWidget*>& openModals()
{
    static auto* open = new std::vector<QWidget*>;
    return *open;
}

// Known while open, and the time counted as the user's.
template <class Exec>
auto whileOpen(QWidget& modal, Exec exec)
{
    struct Open {
        QWidget* w;
        explicit Open(QWidget* modal) : w(modal) { openModals().push_back(w); }
        ~Open() { openModals().erase(std::remove(openModals().begin(), openModals().end(), w), openModals().end()); }
    } open(&modal);
    // Over a dialog the pointer is the usual one, also in a run that
    // showed it busy.
    struct UsualPointer {
        std::optional<QCursor> busy;
        UsualPointer()
        {
            if (const QCursor* c = QGuiApplication::overrideCursor()) {
                busy = *c;
                QGuiApplication::restoreOverrideCursor();
            }
        }
        ~UsualPointer()
        {
            if (busy)
                QGuiApplication::setOverrideCursor(*busy);
        }
    } pointer;
    const auto start = std::chrono::steady_clock::now();
    auto result = exec();
    inDialogs += std::chrono::steady_clock::now() - start;
    return result;
}

// Cancels one: a dialog is rejected, a menu closed; either way its exec()
// returns as if the user had cancelled.
void cancel(QWidget* modal)
{
    if (auto* d = qobject_cast<QDialog*>(modal))
        d->reject();
    else
        modal->close();
}

// The form a dialog came from gets the keyboard back when it closes, also
// where no window manager hands it back; unless it went away meanwhile.
void giveFocusBack(const QPointer<QWidget>& form)
{
    if (form && form->isVisible())
        form->activateWindow();
}

// The text as the error box shows it: long paths and names break across
// lines (after a slash, else every few dozen characters) instead of
// widening the box until they are cut.
QString wrappable(const std::string& text)
{
    const QString plain = QString::fromStdString(text);
    const QChar mayBreak(0x200B); // zero-width space
    QString out;
    int run = 0;
    for (const QChar c : plain) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (c == QLatin1Char('/') || run >= 30) {
            out += mayBreak;
            run = 0;
        }
    }
    return out;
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
        const bool accepted = detail::execModal(dialog) == QDialog::Accepted;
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
                        wrappable(errorReportText(error)), QMessageBox::Ok, parent);
        detail::execModal(box);
        giveFocusBack(parent);
    }
};


} // namespace

Desktop& detail::realDesktop()
{
    static QtDesktop real;
    return real;
}

std::string errorReportTitle()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationName().toStdString();
    return "Ошибка";
}

std::chrono::steady_clock::duration timeInDialogs() { return inDialogs; }

int detail::execModal(QDialog& dialog)
{
    giveApplicationProgramIcon();
    return whileOpen(dialog, [&dialog] { return dialog.exec(); });
}

QAction* detail::execMenu(QMenu& menu, const QPoint& globalPos)
{
    giveApplicationProgramIcon();
    return whileOpen(menu, [&menu, &globalPos] { return menu.exec(globalPos); });
}

void detail::cancelDialogs()
{
    const std::vector<QWidget*> open = openModals();
    for (QWidget* m : open)
        cancel(m);
}

void detail::releaseDialogsOf(QWidget* window)
{
    const std::vector<QWidget*> open = openModals();
    for (QWidget* m : open)
        for (QObject* up = m->parent(); up; up = up->parent())
            if (up == window) {
                m->setParent(nullptr, m->windowFlags());
                cancel(m);
                break;
            }
}

} // namespace rt
