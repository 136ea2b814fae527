#include "picture/surfaceaccess.h"

#include "lesson/listing.h"

#include "formwindow.h"
#include "picture/picturetools.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace rt {

namespace {

class SurfaceAccessible : public QAccessibleWidget {
public:
    // widget: what screen readers meet (the picture box's frame, or the
    // form's canvas); canvas: the surface its commands act on.
    SurfaceAccessible(QWidget* widget, Canvas* canvas, bool pictureBox)
        : QAccessibleWidget(widget, QAccessible::Canvas), canvas_(canvas), pictureBox_(pictureBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return pictureBox_ ? QString::fromUtf8("Рисунок") : widget()->window()->windowTitle();
        return QAccessibleWidget::text(t);
    }

    // A picture box's canvas is the picture box itself to a screen reader.
    int childCount() const override { return pictureBox_ ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return pictureBox_ ? nullptr : QAccessibleWidget::child(index);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        for (const PictureCommandInfo& c : pictureCommands())
            names << QString::fromUtf8(c.text);
        names << QString::fromUtf8(kListingText);
        return names;
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        for (const PictureCommandInfo& c : pictureCommands())
            if (name == QString::fromUtf8(c.text))
                return {QString::fromLatin1(c.shortcut)};
        if (name == QString::fromUtf8(kListingText))
            return {QString::fromLatin1(kListingShortcut)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    void doAction(const QString& name) override
    {
        for (const PictureCommandInfo& c : pictureCommands())
            if (name == QString::fromUtf8(c.text)) {
                // After the request is answered: a dialog waits for the user.
                QPointer<Canvas> canvas = canvas_;
                const PictureCommand command = c.command;
                QTimer::singleShot(0, canvas, [canvas, command] {
                    if (SurfaceTools* tools = canvas ? SurfaceTools::of(*canvas) : nullptr)
                        tools->run(command);
                });
                return;
            }
        if (name == QString::fromUtf8(kListingText)) {
            QPointer<Canvas> canvas = canvas_;
            QTimer::singleShot(0, canvas, [canvas] {
                if (canvas)
                    Listing::show(canvas->window());
            });
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QPointer<Canvas> canvas_;
    bool pictureBox_;
};

QAccessibleInterface* surfaceAccessible(const QString& key, QObject* object)
{
    if (key == QLatin1String("QFrame"))
        if (auto* frame = dynamic_cast<PictureFrame*>(object))
            return new SurfaceAccessible(frame, frame->canvas(), true);
    if (key == QLatin1String("QWidget"))
        if (auto* canvas = dynamic_cast<Canvas*>(object); canvas && dynamic_cast<FormWindow*>(canvas->parentWidget()))
            return new SurfaceAccessible(canvas, canvas, false);
    return nullptr;
}

} // namespace

void installSurfaceAccessibility()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(surfaceAccessible);
        installed = true;
    }
}

} // namespace rt
