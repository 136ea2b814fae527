#include "desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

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

} // namespace rt
