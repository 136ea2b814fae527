// The picture's files as the user makes them through the real dialogs:
// the print to a PDF file on a page turned to fit the picture and written
// whole or not at all, the name proposed for a save, the question before a
// file is replaced, and the error box for a long path.
#include "filewrite.h"
#include "fixture.h"
#include "formwindow.h"
#include "picture/picturefile.h"
#include "picture/pictureprint.h"
#include "picture/picturetools.h"
#include <rt/rt.h>
#include "scratchfs.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

using namespace rt;

namespace {

class Pictures : public Form {
public:
    Pictures() : Form(this, layout) {}
    PictureBox& wide = picture("wide");
    PictureBox& tall = picture("tall");
    void Nothing() {}

private:
    static const Layout<Pictures> layout;
};

const Layout<Pictures> Pictures::layout = {
    {"Pictures", kind::form, "Рисунки", 0, 0, 9000, 6000},
    {"wide", kind::pictureBox, "", 150, 150, 6000, 2000, {.backColor = White}},
    {"tall", kind::pictureBox, "", 6300, 150, 1500, 4500, {.backColor = White}},
    {"ok", kind::commandButton, "Ладно", 150, 4800, 1200, 400, {}, &Pictures::Nothing},
};

// Runs act on the next modal dialog of type D once it is up.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*d);
        }
    });
    timer->start();
}

// Runs act on the popup menu once it is up.
void whenOpenMenu(std::function<void(QMenu&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*m);
        }
    });
    timer->start();
}

void accept(QDialog& d) { QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection); }
void reject(QDialog& d) { QMetaObject::invokeMethod(&d, "reject", Qt::QueuedConnection); }

// A dialog nobody answers within a few seconds is a failure, and closed,
// rather than a test that never ends.
class Watchdog : public QObject {
public:
    Watchdog()
    {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != seen_) {
                seen_ = w;
                since_.restart();
            } else if (w && since_.elapsed() > 5000) {
                ADD_FAILURE() << "nobody answered «" << w->windowTitle().toStdString() << "» in 5 s";
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
            }
        });
        since_.start();
        timer_.start();
    }

private:
    QTimer timer_;
    QWidget* seen_ = nullptr;
    QElapsedTimer since_;
};

// Types a name into the file dialog's own field, as the user would.
void typeFileName(QFileDialog& d, const QString& name)
{
    if (auto* field = d.findChild<QLineEdit*>("fileNameEdit"))
        field->setText(name);
    else
        d.selectFile(name);
}

// The width and height of a PDF's first page, in points.
QSizeF pageOf(const QByteArray& pdf)
{
    const QRegularExpression box(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])");
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// HOME in a folder of the test's own, with its Pictures folder: what the
// dialogs propose lands there.
class PictureFilesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        home = qgetenv("HOME");
        qputenv("HOME", QByteArray::fromStdString(folder.path()));
        QDir(QString::fromStdString(folder.path())).mkpath("Pictures");
        showExposed(form<Pictures>());
    }
    void TearDown() override
    {
        qputenv("HOME", home);
        ProgramTest::TearDown();
    }
    Pictures& pictures() { return form<Pictures>(); }
    QString inPictures(const QString& name) const
    {
        return QString::fromStdString(picturesFolder()) + "/" + name;
    }
    QString proposed(const char* extension) const
    {
        return QString::fromStdString(defaultPictureName("tests", QDate::currentDate(), extension));
    }

    scratch::Folder folder;
    QByteArray home;
    Watchdog watchdog;
};

} // namespace

TEST_F(PictureFilesTest, PrintTurnsThePageToGiveTheLargerPicture)
{
    ASSERT_EQ(QString::fromStdString(picturesFolder()), QString::fromStdString(folder / "Pictures"));
    struct Case {
        PictureBox* box;
        bool landscape;
    };
    for (const Case& c : {Case{&pictures().wide, true}, Case{&pictures().tall, false}}) {
        whenShown<QPrintDialog>(accept);
        const QString pdf = inPictures(QString::fromStdString(freePictureName(folder / "Pictures", "tests", QDate::currentDate(), "pdf")));
        ASSERT_TRUE(askAndPrint(c.box->canvas(), &pictures().window()));
        const QSizeF page = pageOf(read(pdf));
        ASSERT_FALSE(page.isEmpty()) << pdf.toStdString();
        EXPECT_EQ(page.width() > page.height(), c.landscape) << page.width() << " x " << page.height();
    }
    EXPECT_EQ(QDir(inPictures("")).entryList(QDir::Files), (QStringList{proposed("pdf").replace(".pdf", "-2.pdf"), proposed("pdf")}))
        << "the first free name each time";
    EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Pictures"})
        << "nothing else written under the home folder";
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(PictureFilesTest, PrintToAFullFileSystemLeavesNoPartOfAPdfAndSaysSo)
{
    if (const std::string why = folder.mountTmpfs(16 * 1024); !why.empty())
        GTEST_SKIP() << why;
    QDir(QString::fromStdString(folder.path())).mkpath("Pictures");
    const QString old = inPictures(proposed("pdf")), pdf = old.chopped(4) + "-2.pdf"; // the name proposed
    scratch::put(old.toStdString(), "old");
    for (PictureBox* box : {&pictures().wide, &pictures().tall}) {
        box->Scale({0, 0}, {100, 100});
        for (int i = 0; i < 100; ++i) // enough lines that the page does not fit
            box->Line({float(i), 0}, {float((i * 37) % 100), 100}, Color(i * 0x010203));
    }
    whenShown<QPrintDialog>(accept);
    EXPECT_FALSE(askAndPrint(pictures().wide.canvas(), &pictures().window()));
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].code(), ErrorCode::DiskFull);
    EXPECT_EQ(desktop.errors[0].detail(), "рисунок не записан в «" + pdf.toStdString() + "»");
    EXPECT_EQ(read(old), "old");
    EXPECT_EQ(QDir(inPictures("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{proposed("pdf")})
        << "no part of a PDF";
}

TEST_F(PictureFilesTest, SaveProposesTheFirstFreeNameAndWritesNothingElse)
{
    std::vector<QString> shown;
    for (int i = 0; i < 3; ++i) {
        whenShown<QFileDialog>([&](QFileDialog& d) {
            shown.push_back(QFileInfo(d.selectedFiles().value(0)).fileName());
            accept(d);
        });
        ASSERT_TRUE(askAndSave(pictures().wide.canvas(), &pictures().window()));
    }
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(shown, (std::vector<QString>{"tests-" + day + ".png", "tests-" + day + "-2.png", "tests-" + day + "-3.png"}));
    EXPECT_EQ(QDir(QString::fromStdString(folder.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Pictures"})
        << "the dialog keeps what it remembers in memory, not under the home folder";
    EXPECT_EQ(QDir(inPictures("")).entryList(QDir::Files).size(), 3);
}

TEST_F(PictureFilesTest, TheQuestionBeforeReplacingNamesTheFileThatWillBeWritten)
{
    const std::string text = inPictures("notes.txt").toStdString(), png = inPictures("notes.txt.png").toStdString();
    scratch::put(text, "text");
    scratch::put(png, "old");
    for (const bool replace : {false, true}) {
        QString asked;
        whenShown<QFileDialog>([&](QFileDialog& d) {
            typeFileName(d, inPictures("notes.txt"));
            accept(d);
            whenShown<QMessageBox>([&, replace](QMessageBox& box) {
                asked = box.text();
                box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace) // back in the dialog, which the user then leaves
                    whenShown<QFileDialog>(reject);
            });
        });
        const std::optional<std::string> saved = askAndSave(pictures().wide.canvas(), &pictures().window());
        EXPECT_TRUE(asked.contains(QString::fromUtf8("«notes.txt.png»"))) << asked.toStdString();
        EXPECT_EQ(saved, replace ? std::optional(png) : std::nullopt);
        EXPECT_EQ(scratch::contents(text), "text");
        EXPECT_EQ(scratch::contents(png).substr(0, 4), replace ? "\x89PNG" : "old");
    }
    EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(PictureFilesTest, TheErrorBoxWrapsALongPathInsteadOfCuttingIt)
{
    setDesktop(nullptr); // the real error box
    const std::string path = folder / (std::string(40, 'd') + "/" + std::string(200, 'n') + ".png");
    int boxWidth = 0, shownWidth = 0, neededWidth = 0;
    QString shown;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        boxWidth = box.width();
        shownWidth = label->width();
        neededWidth = label->minimumSizeHint().width();
        shown = label->text();
        box.accept();
    });
    try {
        writeWholeFile(path, "x");
        ADD_FAILURE() << "written";
    } catch (const RuntimeError& e) {
        rt::desktop().reportError(e);
    }
    setDesktop(&desktop);
    EXPECT_LE(neededWidth, shownWidth) << "the label needs more than it has: cut";
    EXPECT_LT(boxWidth, 700);
    shown.remove(QChar(0x200B));
    EXPECT_TRUE(shown.contains(QString::fromStdString(path))) << "the whole path, in order";
}

TEST_F(PictureFilesTest, APictureTakenOfTheBareFormAroundPictureBoxesIsTheLargestBox)
{
    // Copy with the pointer over the form between its boxes, from the key
    // and from the menu opened there: the picture is the wide box's, never
    // the form's grey.
    QWidget& window = pictures().window();
    const QPoint bare = window.mapToGlobal(QPoint(20, 280)); // below the wide box, left of the button's row
    ASSERT_EQ(QApplication::widgetAt(bare), &pictures().canvas());
    const QSize wide = pictures().wide.canvas().constImage().size();
    QAction* copy = nullptr;
    for (QAction* a : window.actions())
        if (a->text() == QString::fromUtf8("Копировать рисунок"))
            copy = a;
    ASSERT_NE(copy, nullptr);
    QCursor::setPos(bare);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), wide) << "from the key";

    QGuiApplication::clipboard()->clear();
    whenOpenMenu([](QMenu& menu) {
        for (QAction* a : menu.actions())
            if (a->text() == QString::fromUtf8("Копировать рисунок"))
                a->trigger();
        menu.close();
    });
    QContextMenuEvent right(QContextMenuEvent::Mouse, pictures().canvas().mapFromGlobal(bare), bare);
    QApplication::sendEvent(&pictures().canvas(), &right);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), wide) << "from the menu";
}
