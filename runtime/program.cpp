#include "program.h"

#include "application.h"
#include "desktop.h"
#include "lifecycle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rt {

void prepareApplication(QApplication& app, const char* programName)
{
    app.setApplicationName(QString::fromUtf8(programName));
    app.setQuitOnLastWindowClosed(false); // the run time decides when the program ends
    // Every text the user sees is Russian, the dialogs' own buttons included.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

int detail::run(int argc, char** argv, const char* programName, const char* desktopId, Form& (*startup)())
{
    QApplication app(argc, argv);
    prepareApplication(app, programName);
    if (desktopId)
        QGuiApplication::setDesktopFileName(QString::fromUtf8(desktopId)); // the menu entry it belongs to
    dispatch([startup] { startup().Show(); });
    int rc = programEnded() ? 0 : app.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    detail::unloadAll(); // every window goes before the application does
    return rc;
}

} // namespace rt
