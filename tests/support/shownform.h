#pragma once
// What a program's form shows once it is on the screen, one row a form:
// where the form is and how large, where its picture boxes are, and what
// Tab stops at, by the text it shows, in the order Tab moves the focus.
// Every control is visible, inside the form (but those the row says reach
// past its edge) and clear of the others. Geometry is in device-independent
// pixels, relative to the form's inside. Each program's test instantiates
// ShownForms with the rows of its forms.
#include "fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ShownForm {
    const char* name;                                    // the row's, as the test names it
    std::function<rt::Form&()> form;                     // the form, loaded
    std::string title;                                   // on its title bar
    QSize size;                                          // its inside
    std::optional<QPoint> at;                            // where it opens, unless the desktop centres it
    std::vector<std::pair<const char*, QRect>> pictures; // picture boxes by name
    std::vector<std::string> tabStops;                   // from where the focus starts, as Tab moves it
    std::vector<std::string> pastTheEdge = {};           // controls the form cuts off, shown in part
};

// Form F's default instance, for a row's `form`.
template <class F>
rt::Form& defaultForm() { return rt::form<F>(); }

inline void PrintTo(const ShownForm& row, std::ostream* os) { *os << row.name; }
inline std::string rowName(const ::testing::TestParamInfo<ShownForm>& info) { return info.param.name; }

// A tab stop as the user knows it: a button by its text, anything else by
// its control's name.
inline std::string shownAs(const QWidget* w)
{
    if (!w)
        return "(no focus)";
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString();
    return w->objectName().toStdString();
}

class ShownForms : public ProgramTest, public ::testing::WithParamInterface<ShownForm> {};

TEST_P(ShownForms, WhereEachControlIsAndWhereTabTakesTheFocus)
{
    const ShownForm& row = GetParam();
    rt::Form& f = row.form();
    showExposed(f);
    QWidget& window = f.window();
    EXPECT_EQ(window.windowTitle().toStdString(), row.title);
    EXPECT_EQ(window.size(), row.size);
    if (row.at)
        EXPECT_EQ(window.pos(), *row.at);

    // Each control where the form shows it: inside the form, and apart.
    std::vector<std::pair<std::string, QRect>> placed;
    for (const auto& control : f.controls()) {
        QWidget* w = control->widget();
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->isVisible()) << control->name();
        EXPECT_FALSE(r.isEmpty()) << control->name();
        const bool cutOff = std::find(row.pastTheEdge.begin(), row.pastTheEdge.end(), control->name())
                            != row.pastTheEdge.end();
        EXPECT_EQ(window.rect().contains(r), !cutOff)
            << control->name() << " at " << r.x() << "," << r.y() << " " << r.width() << "×" << r.height()
            << (cutOff ? " lies inside the form" : " reaches past the form's edge");
        EXPECT_TRUE(window.rect().intersects(r)) << control->name() << " lies outside the form";
        for (const auto& [other, o] : placed)
            EXPECT_FALSE(r.intersects(o)) << control->name() << " overlaps " << other;
        placed.emplace_back(control->name(), r);
    }
    for (const auto& [name, rect] : row.pictures) {
        QWidget* w = f.picture(name).widget();
        EXPECT_EQ(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()), rect) << name;
    }

    // The focus starts at the first stop; each Tab moves it on, the last
    // back to the first.
    std::vector<std::string> stops = {shownAs(QApplication::focusWidget())};
    for (size_t i = 0; i < row.tabStops.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
        stops.push_back(shownAs(QApplication::focusWidget()));
    }
    std::vector<std::string> want = row.tabStops;
    if (!want.empty())
        want.push_back(want.front());
    EXPECT_EQ(stops, want);
}
