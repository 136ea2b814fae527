#pragma once
// The program's listing beside its picture: its own source files, one tab
// a file, read-only, with line numbers; the line that drew the latest
// figure marked and kept in view, and while a handler is held the line
// about to draw; a tool bar for pause, step and speed. A click on a line
// makes the pixels that line drew last flash for a second. One listing a
// program, opened with F4 or from a surface's menu. Internal to the run time.
#include "rt/callsites.h"
#include "stepping.h"
#include "toolinput.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QTabWidget;

namespace rt {

inline constexpr const char* kListingText = "Текст программы";

class SourceView;

class Listing : public QWidget, public detail::SteppingWatcher {
public:
    // Opens the program's listing beside this window, or brings it up.
    static Listing& show(QWidget* beside);
    // The one open now, if any.
    static Listing* open();
    // The program ends: the listing goes with its forms.
    static void closeForEnd();
    ~Listing() override;

    // Read by tests: the tab shown, and the lines marked in it (0: none).
    QString shownFile() const;
    int drawingLine() const { return strongLine_; }
    int drawnLine() const { return faintLine_; }
    QTabWidget& tabs() const { return *tabs_; }
    // The pixels the line drew last flash on every picture.
    void flash(const QString& file, int line);

    void figureDrawn() override;
    void steppingChanged() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit Listing(QWidget* beside);
    void placeBeside(QWidget* beside);
    void refresh();
    void showSite(SiteIndex site, SiteIndex faint);

    QTabWidget* tabs_;
    std::vector<SourceView*> views_;
    QAction* pause_;
    QAction* step_;
    std::vector<QAction*> speeds_;
    QLabel* status_;
    QTimer later_;        // the latest figure, shown when a frame has passed
    QElapsedTimer shown_; // since the marks were last set
    int strongLine_ = 0, faintLine_ = 0;
};

} // namespace rt
