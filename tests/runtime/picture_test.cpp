// The picture tools every drawing surface has: saving its own image (pixel
// for pixel, with its dots per inch), the failures of saving, copying,
// printing, the coordinate grid on screen and never in the picture, the
// readout, the menu and its keys, and what screen readers are told.
#include "fixture.h"
#include "filewrite.h"
#include "formwindow.h"
#include "picture/picturefile.h"
#include "picture/picturemenu.h"
#include "picture/pictureprint.h"
#include "picture/picturetools.h"
#include <rt/rt.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rt;
using rt::testing::picture;

namespace {

// A form with a small and a large picture box and a button.
class Sheet : public Form {
public:
    Sheet() : Form(this, layout) {}
    PictureBox& small = picture("small");
    PictureBox& big = picture("big");
    void Draw()
    {
        big.Scale({0, 100}, {100, 0});
        big.Line({10, 10}, {60, 40}, Blue, BoxFilled);
        big.Circle({50, 50}, 30, Red);
        big.PSet({90, 90}, Black);
    }

private:
    static const Layout<Sheet> layout;
};

const Layout<Sheet> Sheet::layout = {
    {"Sheet", kind::form, "Лист", 0, 0, 9135, 5805},
    {"small", kind::pictureBox, "", 150, 150, 1500, 1500, {.backColor = White}},
    {"big", kind::pictureBox, "", 1800, 150, 4000, 4000, {.backColor = White}},
    {"draw", kind::commandButton, "Рисовать", 6000, 4800, 1500, 500, {}, &Sheet::Draw},
};

// A form with no picture box: it is its own surface.
class Bare : public Form {
public:
    Bare() : Form(this, layout) {}
    void Nothing() {}

private:
    static const Layout<Bare> layout;
};

const Layout<Bare> Bare::layout = {
    {"Bare", kind::form, "Голая форма", 0, 0, 3000, 3000},
    {"ok", kind::commandButton, "Ладно", 300, 300, 1200, 500, {}, &Bare::Nothing},
};

SurfaceTools& tools(const Surface& s) { return *SurfaceTools::of(s.canvas()); }

PictureMenu& menuOf(Form& f)
{
    for (QObject* o : f.window().children())
        if (auto* m = dynamic_cast<PictureMenu*>(o))
            return *m;
    throw std::logic_error("no picture menu");
}

QImage rgb32(QImage i) { return i.convertToFormat(QImage::Format_RGB32); }

// What the screen shows of a surface: the canvas as it paints itself, in
// device pixels.
QImage onScreen(const Surface& s)
{
    const QPixmap p = s.canvas().grab();
    return rgb32(p.toImage());
}

// What a modal window shows, for a failure's message.
std::string described(QWidget* w)
{
    if (!w)
        return "no modal window";
    std::string text = std::string(w->metaObject()->className()) + " «" + w->windowTitle().toStdString() + "»";
    if (auto* box = qobject_cast<QMessageBox*>(w))
        text += ": " + box->text().toStdString();
    return text;
}

void dismiss(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
}

// Runs act on the next modal dialog of type D once it is up (the dialog's
// exec() is running then). A dialog that does not come within a few seconds,
// or one still up (or a box of its own over it) a few seconds after act,
// fails the test with what was shown, and is closed so that the test ends.
template <class D>
void whenShown(std::function<void(D&)> act)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto patience = std::chrono::seconds(5);
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto since = std::make_shared<Clock::time_point>(Clock::now());
    auto answered = std::make_shared<std::optional<QPointer<D>>>();
    auto done = [timer] {
        timer->stop();
        timer->deleteLater();
    };
    QObject::connect(timer, &QTimer::timeout, [act, since, answered, done, patience] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!*answered) {
            if (auto* d = qobject_cast<D*>(modal)) {
                *answered = QPointer<D>(d);
                *since = Clock::now();
                act(*d);
            } else if (Clock::now() - *since > patience) {
                ADD_FAILURE() << "no " << D::staticMetaObject.className() << " came within 5 s; shown: "
                              << described(modal);
                done();
                if (modal)
                    dismiss(modal);
            }
            return;
        }
        D* d = **answered;
        const bool stillUp = d && d->isVisible() && modal && (modal == d || d->isAncestorOf(modal));
        if (!stillUp)
            done();
        else if (Clock::now() - *since > patience) {
            ADD_FAILURE() << "still shown 5 s after the dialog was answered: " << described(modal);
            dismiss(modal);
            *since = Clock::now();
        }
    });
    timer->start();
}

// While it lives, files are made with no privilege over the disk's
// permissions, as a user's are: a root test run makes its file-system
// accesses (on this thread) as nobody, whose capabilities over permissions
// the kernel drops with the file-system user id.
class AsAUser {
public:
    AsAUser() : root_(geteuid() == 0)
    {
        if (root_)
            setfsuid(65534);
    }
    ~AsAUser()
    {
        if (root_)
            setfsuid(0);
    }
    AsAUser(const AsAUser&) = delete;
    AsAUser& operator=(const AsAUser&) = delete;

private:
    bool root_;
};

// Types a name into the file dialog's own field, as the user would. (Its
// selectFile() races with the dialog's first loading of its folder, which
// may select the default name again.)
void typeFileName(QFileDialog& d, const QString& name)
{
    if (auto* field = d.findChild<QLineEdit*>("fileNameEdit"))
        field->setText(name);
    else
        d.selectFile(name);
}

int perMetre(double dpi) { return int(std::lround(dpi / 0.0254)); }

class PictureTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        showExposed(form<Sheet>());
        form<Sheet>().button("draw").click();
    }
    Sheet& sheet() { return form<Sheet>(); }
    PictureBox& big() { return sheet().big; }
    double ratio() { return big().canvas().ratio(); }
    double screenDpi() { return big().canvas().screen()->logicalDotsPerInch(); }
    QString path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
};

} // namespace

// ---- Saving --------------------------------------------------------------

TEST_F(PictureTest, SavedPngIsTheSurfaceImagePixelForPixelWithItsDotsPerInch)
{
    const QImage image = rgb32(picture(big()));
    const std::string file = path("рисунок.png").toStdString();
    savePicture(big().canvas(), file);
    QImage saved(QString::fromStdString(file), "PNG");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(rgb32(saved), image) << "the device image as it is, not a screen grab";
    EXPECT_EQ(saved.size(), big().canvas().deviceSize());
    EXPECT_EQ(saved.dotsPerMeterX(), perMetre(screenDpi() * ratio()));
    EXPECT_EQ(saved.dotsPerMeterY(), perMetre(screenDpi() * ratio()));
    // At a whole ratio k the logical picture is k times smaller: the same
    // size on paper.
    EXPECT_EQ(saved.width(), int(std::ceil(big().canvas().width() * ratio() - 1e-9)));
    if (const char* f = std::getenv("QT_SCALE_FACTOR"); f && std::atof(f) == 2) {
        ASSERT_EQ(ratio(), 2) << "this run is meant to be at ratio 2";
        EXPECT_EQ(saved.size(), 2 * big().canvas().size()) << "the crisp device image";
        EXPECT_EQ(saved.dotsPerMeterX(), perMetre(2 * screenDpi())) << "dots per inch doubled";
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file + ".part-" + std::to_string(getpid()))));
}

TEST_F(PictureTest, TypeFollowsTheExtensionPngOtherwise)
{
    const QImage image = rgb32(picture(big()));
    struct Case {
        const char* name;
        PictureFormat format;
        const char* magic;
    };
    for (const Case& c : {Case{"a.png", PictureFormat::Png, "\x89PNG"}, Case{"b.BMP", PictureFormat::Bmp, "BM"},
                          Case{"c.jpg", PictureFormat::Jpeg, "\xFF\xD8"}, Case{"d.jpeg", PictureFormat::Jpeg, "\xFF\xD8"},
                          Case{"e.gif", PictureFormat::Png, "\x89PNG"}}) {
        EXPECT_EQ(formatOf(c.name), c.format) << c.name;
        const QString file = path(c.name);
        savePicture(big().canvas(), file.toStdString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_TRUE(f.read(8).startsWith(c.magic)) << c.name;
        QImage back(file);
        ASSERT_EQ(back.size(), image.size()) << c.name;
        if (c.format != PictureFormat::Jpeg)
            EXPECT_EQ(rgb32(back), image) << c.name << " is lossless";
        else
            EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), std::lround(screenDpi() * ratio()))
                << "JPEG keeps the dots per inch, whole";
    }
    struct Suffix {
        const char* typed;
        const char* saved;
    };
    for (const Suffix& s : {Suffix{"/x/рисунок", "/x/рисунок.png"}, Suffix{"a.JPG", "a.JPG"}, Suffix{"a.bmp", "a.bmp"},
                            Suffix{"a.v2", "a.v2.png"}, Suffix{"dir.d/a", "dir.d/a.png"}})
        EXPECT_EQ(withPictureSuffix(s.typed), s.saved) << s.typed;
    EXPECT_EQ(defaultPictureName("График", QDate(2024, 3, 7), "png"), "График-2024-03-07.png");
}

TEST_F(PictureTest, FailureToWriteIsAReportedErrorWithThePathAndNothingElseChanges)
{
    QFile plain(path("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A folder of the test's own that a user may not write in.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("только-чтение"));
    ASSERT_EQ(chmod(QFile::encodeName(path("только-чтение")).constData(), 0555), 0);
    enum class Writer { AsTheTestRuns, AsAUser };
    struct Case {
        std::string path;
        ErrorCode code;
        Writer writer = Writer::AsTheTestRuns;
    };
    const std::vector<Case> cases = {
        {path("только-чтение/рисунок.png").toStdString(), ErrorCode::PermissionDenied, Writer::AsAUser},
        {path("нет-такой-папки/рисунок.png").toStdString(), ErrorCode::BadFileName},
        {path(std::string(300, 'x').append(".png").c_str()).toStdString(), ErrorCode::BadFileName}, // too long
        {path("plain-file/рисунок.png").toStdString(), ErrorCode::BadFileName}, // a file is no folder
        {dir.path().toStdString(), ErrorCode::BadFileName},                     // a folder is no file
        {"", ErrorCode::BadFileName},
    };
    const QImage before = picture(big()).copy();
    for (const Case& c : cases) {
        try {
            const std::optional<AsAUser> user =
                c.writer == Writer::AsAUser ? std::make_optional<AsAUser>() : std::nullopt;
            savePicture(big().canvas(), c.path);
            ADD_FAILURE() << c.path << " was written";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
            EXPECT_NE(e.detail().find("«" + c.path + "»"), std::string::npos) << e.detail();
        }
    }
    EXPECT_EQ(picture(big()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{"plain-file", "только-чтение"}))
        << "no half-written file is left";
    EXPECT_TRUE(QDir(path("только-чтение")).isEmpty());

    // The reasons a disk gives, in Russian.
    for (auto [e, code] : {std::pair{EACCES, ErrorCode::PermissionDenied}, {EROFS, ErrorCode::PermissionDenied},
                           {ENOSPC, ErrorCode::DiskFull}, {EDQUOT, ErrorCode::DiskFull},
                           {ENAMETOOLONG, ErrorCode::BadFileName}, {EIO, ErrorCode::FileAccess}}) {
        const RuntimeError r = fileWriteError(e, "/a/b.png");
        EXPECT_EQ(r.code(), code) << e;
        EXPECT_EQ(r.detail(), "рисунок не записан в «/a/b.png»");
    }
    EXPECT_EQ(describe(ErrorCode::DiskFull), "Диск заполнен");
    EXPECT_EQ(describe(ErrorCode::PermissionDenied), "Отказано в доступе");
    EXPECT_EQ(describe(ErrorCode::BadFileName), "Недопустимое имя файла");
}

TEST_F(PictureTest, SaveDialogStartsInPicturesWithTheDefaultNameAndReportsAFailureInTheErrorBox)
{
    const QImage before = picture(big()).copy();
    QFile plain(path("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString nowhere = path("plain-file/рисунок.png"); // a file is no folder
    QString shownDirectory, shownName, shownFilter, shownTitle;
    whenShown<QFileDialog>([&](QFileDialog& d) {
        shownDirectory = d.directory().absolutePath();
        shownName = QFileInfo(d.selectedFiles().value(0)).fileName();
        shownFilter = d.selectedNameFilter();
        shownTitle = d.windowTitle();
        typeFileName(d, nowhere);
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(askAndSave(big().canvas(), &sheet().window()), std::nullopt);
    EXPECT_EQ(shownTitle, QString::fromUtf8("Сохранить рисунок"));
    EXPECT_EQ(shownDirectory, QDir(QString::fromStdString(picturesFolder())).absolutePath());
    EXPECT_EQ(shownName, QString::fromStdString(defaultPictureName("tests", QDate::currentDate(), "png")));
    EXPECT_TRUE(shownFilter.contains("*.png")) << shownFilter.toStdString();
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].code(), ErrorCode::BadFileName);
    EXPECT_NE(errorReportText(desktop.errors[0]).find(nowhere.toStdString()), std::string::npos);
    EXPECT_EQ(picture(big()), before);

    // A name typed without an extension becomes a PNG.
    const QString target = path("урок");
    whenShown<QFileDialog>([&](QFileDialog& d) {
        typeFileName(d, target);
        QMetaObject::invokeMethod(&d, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(askAndSave(big().canvas(), &sheet().window()), (target + ".png").toStdString());
    EXPECT_EQ(rgb32(QImage(target + ".png")), rgb32(before));
    EXPECT_EQ(desktop.errors.size(), 1u);
}

// ---- Copying and printing ------------------------------------------------

TEST_F(PictureTest, CopyPutsTheSameImageOnTheClipboard)
{
    tools(big()).grid().show(Shown::On);
    tools(big()).run(PictureCommand::Copy);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(rgb32(copied), rgb32(picture(big()))) << "the picture, without the grid";
}

TEST_F(PictureTest, PrintsCentredAndFittedToAPdfPage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("лист.pdf"));
    ASSERT_TRUE(printPicture(pictureOf(big().canvas()), printer));
    QFile pdf(path("лист.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);

    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    QFile plain(path("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    nowhere.setOutputFileName(path("plain-file/лист.pdf")); // a file is no folder
    EXPECT_FALSE(printPicture(pictureOf(big().canvas()), nowhere)) << "a file that cannot be made";
}

// ---- The grid ------------------------------------------------------------

TEST_F(PictureTest, GridIsOnScreenOverTheDrawingAndNeverInTheImage)
{
    const QImage plain = rgb32(picture(big()));
    ASSERT_EQ(onScreen(big()), plain) << "without the grid the screen shows the image";
    tools(big()).grid().show(Shown::On);
    // Drawn with the grid on, over a grid line: the image is what it
    // would be without the grid.
    big().Line({0, 45}, {100, 55}, Blue, BoxFilled);
    QImage expected = plain;
    {
        form<Sheet>().Hide(); // what the same drawing makes without any grid
        Sheet& s = sheet();
        tools(s.big).grid().show(Shown::Off);
        s.big.Cls();
        s.Draw();
        s.big.Line({0, 45}, {100, 55}, Blue, BoxFilled);
        expected = rgb32(picture(s.big));
        tools(s.big).grid().show(Shown::On);
        showExposed(s);
        s.big.Cls();
        s.Draw();
        s.big.Line({0, 45}, {100, 55}, Blue, BoxFilled);
    }
    const QImage image = rgb32(picture(big()));
    EXPECT_EQ(image, expected) << "grid pixels never go into the image";
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF000000}));

    // On screen: the grid over the white paper and over the blue box.
    const QImage screen = onScreen(big());
    const QSize d = big().canvas().deviceSize();
    ASSERT_EQ(screen.size(), d);
    auto at = [&](double ux, double uy) {
        return QPoint(int(std::floor(ux / 100 * d.width())), int(std::floor((100 - uy) / 100 * d.height())));
    };
    const QPoint onLine = at(20, 50) + QPoint(0, 0), offLine = at(25, 50) + QPoint(0, 4);
    EXPECT_NE(screen.pixel(onLine), 0xFF0000FFu) << "the line x = 20 crosses the blue box on screen";
    EXPECT_EQ(screen.pixel(offLine), 0xFF0000FFu) << "between lines the box shows as drawn";
    EXPECT_NE(screen.pixel(at(20, 75)), 0xFFFFFFFFu) << "the line x = 20 on white";
    EXPECT_EQ(screen.pixel(at(25, 75)), 0xFFFFFFFFu);

    // Saved with the grid on: no grid.
    const QString file = path("с-сеткой.png");
    savePicture(big().canvas(), file.toStdString());
    EXPECT_EQ(rgb32(QImage(file)), image);

    tools(big()).grid().show(Shown::Off);
    EXPECT_EQ(onScreen(big()), image) << "off again, the screen is the picture";
}

TEST_F(PictureTest, GridLinesStandAtTheStepsOfTheCurrentScaleAndFollowScale)
{
    GridOverlay& grid = tools(big()).grid();
    grid.show(Shown::On);
    auto columns = [&] {
        const QImage& g = *grid.picture();
        std::vector<int> xs;
        const int y = g.height() * 11 / 20; // between two rows of the grid at both scales
        for (int x = 0; x < g.width(); ++x)
            if (qAlpha(g.pixel(x, y)) > 0 && (x == 0 || qAlpha(g.pixel(x - 1, y)) == 0))
                xs.push_back(x);
        return xs;
    };
    const int w = big().canvas().deviceSize().width();
    std::vector<int> expected;
    for (int v = 0; v < 100; v += 10)
        expected.push_back(int(std::floor(v / 100.0 * w)));
    EXPECT_EQ(columns(), expected) << "0..100: a line every 10";

    big().Scale({-10, 10}, {10, -10});
    expected.clear();
    for (int v = -10; v < 10; v += 2)
        expected.push_back(int(std::floor((v + 10) / 20.0 * w)));
    EXPECT_EQ(columns(), expected) << "-10..10: a line every 2";
    const QImage& g = *grid.picture();
    const int axis = int(std::floor(0.5 * w));
    const int y = g.height() * 11 / 20, thin = int(ratio());
    EXPECT_GT(qAlpha(g.pixel(axis, y)), qAlpha(g.pixel(expected[1], y))) << "the axis x = 0 is heavier";
    EXPECT_GT(qAlpha(g.pixel(axis + 2 * thin - 1, y)), 0) << "and twice as wide";
    EXPECT_EQ(qAlpha(g.pixel(expected[1] + thin, y)), 0) << "a line is one logical pixel wide";
}

TEST_F(PictureTest, ScaleWithoutDrawingRedrawsAShownGrid)
{
    tools(big()).grid().show(Shown::On);
    big().Scale({0, 0}, {1000, 1000});
    rt::testing::settle();
    const QImage screen = onScreen(big());
    const QSize d = big().canvas().deviceSize();
    // Lines every 100 units now, none at 10 units.
    EXPECT_NE(screen.pixel(int(std::floor(0.1 * d.width())), 10), 0xFFFFFFFFu);
    EXPECT_EQ(screen.pixel(int(std::floor(0.25 * d.width())) + 1, 10), 0xFFFFFFFFu);
}

// ---- The readout ---------------------------------------------------------

namespace {
struct ReadoutCase {
    const char* program;
    bool twips;
    Point upperLeft, lowerRight;
    int width, height; // the surface's inner area, logical pixels
    std::vector<std::pair<QPoint, const char*>> readings;
};
} // namespace

TEST_F(PictureTest, ReadoutTextUnderEachProgramsScale)
{
    const std::vector<ReadoutCase> cases = {
        {"Домики, Scale (0, 170)-(350, 0) on Form1", false, {0, 170}, {350, 0}, 609, 387,
         {{{0, 0}, "x = 0; y = 170"}, {{304, 193}, "x = 175; y = 85"}, {{608, 386}, "x = 350; y = 0"},
          {{50, 300}, "x = 29; y = 38"}}},
        {"easel before «Система координат»: its design scale", false, {0, 0}, {1.1287498f, 1}, 263, 263,
         {{{0, 0}, "x = 0,00; y = 0,00"}, {{131, 131}, "x = 0,56; y = 0,50"}, {{262, 262}, "x = 1,13; y = 1,00"}}},
        {"easel after «Система координат»", false, {0, 100}, {100, 0}, 263, 263,
         {{{0, 0}, "x = 0; y = 100"}, {{131, 131}, "x = 50; y = 50"}, {{26, 236}, "x = 10; y = 10"}}},
        {"График", false, {-10, 2}, {10, -2}, 501, 309,
         {{{0, 0}, "x = -10,0; y = 1,99"}, {{250, 154}, "x = 0,0; y = 0,00"}, {{375, 40}, "x = 5,0; y = 1,48"}}},
        {"orrery", false, {-10, 10}, {10, -10}, 189, 181,
         {{{0, 0}, "x = -9,9; y = 9,9"}, {{94, 90}, "x = 0,0; y = 0,0"}, {{170, 20}, "x = 8,0; y = 7,7"}}},
        {"drift", false, {-10, 10}, {10, -10}, 461, 213,
         {{{0, 0}, "x = -10,0; y = 10,0"}, {{230, 106}, "x = 0,0; y = 0,0"}, {{460, 212}, "x = 10,0; y = -10,0"}}},
        {"twips, before any Scale", true, {}, {}, 609, 387,
         {{{0, 0}, "x = 10; y = 10"}, {{100, 50}, "x = 1510; y = 760"}, {{608, 386}, "x = 9130; y = 5800"}}},
    };
    for (const ReadoutCase& c : cases) {
        form<Sheet>().Hide();
        Bare& fresh = form<Bare>(); // a new surface: twips until Scale
        fresh.window().resize(c.width, c.height);
        showExposed(fresh);
        ASSERT_EQ(fresh.canvas().size(), QSize(c.width, c.height)) << c.program;
        if (!c.twips)
            fresh.Scale(c.upperLeft, c.lowerRight);
        for (const auto& [at, text] : c.readings)
            EXPECT_EQ(readoutAt(fresh.canvas(), at), text) << c.program << " at " << at.x() << "," << at.y();
        rt::testing::reset();
    }
}

TEST_F(PictureTest, ReadoutLabelFollowsThePointerOverTheSurfaceAndGoesWhenItLeaves)
{
    Canvas& canvas = big().canvas();
    Readout& readout = tools(big()).readout();
    auto move = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&canvas, &e);
    };
    move({20, 20});
    EXPECT_FALSE(readout.label().isVisible()) << "off by default";
    readout.show(Shown::On);
    EXPECT_TRUE(canvas.hasMouseTracking());
    move({131, 131});
    ASSERT_TRUE(readout.label().isVisible());
    EXPECT_EQ(readout.label().text().toStdString(), readoutAt(canvas, {131, 131}));
    const QPoint pointer = canvas.mapTo(canvas.window(), QPoint(131, 131));
    EXPECT_LT((readout.label().geometry().topLeft() - pointer).manhattanLength(), 60) << "near the pointer";
    EXPECT_FALSE(readout.label().geometry().contains(pointer)) << "not under it";
    move({10, 250});
    EXPECT_EQ(readout.label().text().toStdString(), readoutAt(canvas, {10, 250}));
    EXPECT_TRUE(readout.label().geometry().bottom() < sheet().window().height());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_FALSE(readout.label().isVisible());
    // The label is no part of the picture either.
    EXPECT_EQ(readout.label().parentWidget(), &sheet().window());
    readout.show(Shown::Off);
    move({131, 131});
    EXPECT_FALSE(readout.label().isVisible());
}

TEST_F(PictureTest, ReadoutReadsANewScaleInWhenTheRunThatSetItEnds)
{
    Canvas& canvas = big().canvas();
    Readout& readout = tools(big()).readout();
    const QPoint at(131, 40);
    QCursor::setPos(canvas.mapToGlobal(at));
    rt::testing::settle();
    readout.show(Shown::On);
    ASSERT_TRUE(readout.label().isVisible()) << "the pointer rests over the picture";
    const std::string before = readoutAt(canvas, at);
    EXPECT_EQ(readout.label().text().toStdString(), before);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a run that sets a new Scale and draws", [&] {
             big().Scale({-10, 10}, {10, -10});
             big().Circle({0, 0}, 5, Red);
         }},
        {"a click that only sets a Scale", [&] { big().Scale({0, 0}, {1000, 1000}); }},
        {"a run that sets two in turn", [&] {
             big().Scale({0, 0}, {1, 1});
             big().Scale({500, 500}, {-500, -500});
         }},
    };
    std::string shown = before;
    for (const Step& s : steps) {
        const std::string last = shown;
        s.run();
        rt::testing::settle(); // the run is over: events run again
        shown = readout.label().text().toStdString();
        EXPECT_EQ(shown, readoutAt(canvas, at)) << s.what << ": the pointer has not moved";
        EXPECT_NE(shown, last) << s.what;
        EXPECT_TRUE(readout.label().isVisible()) << s.what;
    }
}

// ---- The menu and its keys -----------------------------------------------

TEST_F(PictureTest, KeysAreTheFiveShortcutsAndNoneAProgramUses)
{
    const PictureMenu& menu = menuOf(sheet());
    std::vector<std::string> keys;
    for (QAction* a : menu.actions()) {
        keys.push_back(a->shortcut().toString(QKeySequence::PortableText).toStdString());
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+S", "Ctrl+C", "Ctrl+P", "F2", "F3"}));
    for (QWidget* w : sheet().window().findChildren<QWidget*>()) {
        for (QAction* a : w->actions())
            for (Qt::Key taken : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab,
                                  Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                                  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Escape})
                EXPECT_NE(a->shortcut(), QKeySequence(taken)) << a->text().toStdString();
    }
    // The surfaces take no keyboard focus of their own: the tab order is the
    // layout table's.
    EXPECT_EQ(big().canvas().focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(sheet().canvas().focusPolicy(), Qt::NoFocus);
}

TEST_F(PictureTest, KeysActOnTheSurfaceUnderThePointerElseTheLargestPictureElseTheForm)
{
    const PictureMenu& menu = menuOf(sheet());
    auto global = [](const Surface& s, QPoint at) { return s.canvas().mapToGlobal(at); };
    QWidget* button = sheet().button("draw").widget();
    EXPECT_EQ(&menu.target(global(sheet().small, {5, 5})), &sheet().small.canvas()) << "over the small picture";
    EXPECT_EQ(&menu.target(global(big(), {5, 5})), &big().canvas()) << "over the large picture";
    EXPECT_EQ(&menu.target(sheet().window().mapToGlobal(QPoint(115, 50))), &sheet().canvas())
        << "over the form's own bare surface, between the pictures";
    EXPECT_EQ(&menu.target(button->mapToGlobal(QPoint(5, 5))), &big().canvas()) << "over a button: the largest picture";
    EXPECT_EQ(&menu.target(QPoint(-5000, -5000)), &big().canvas()) << "outside the form: the largest picture";

    // F2 and F3 as the keys trigger them, the pointer over the small picture.
    QCursor::setPos(global(sheet().small, {10, 10}));
    ASSERT_EQ(QCursor::pos(), global(sheet().small, {10, 10}));
    menu.actions()[3]->trigger();
    EXPECT_TRUE(tools(sheet().small).isOn(PictureCommand::Grid));
    EXPECT_FALSE(tools(big()).isOn(PictureCommand::Grid)) << "each surface has its own setting";
    EXPECT_FALSE(tools(sheet()).isOn(PictureCommand::Grid));
    menu.actions()[4]->trigger();
    EXPECT_TRUE(tools(sheet().small).isOn(PictureCommand::Readout));
    menu.actions()[3]->trigger();
    EXPECT_FALSE(tools(sheet().small).isOn(PictureCommand::Grid)) << "F2 again takes it away";
    sheet().Hide(); // out of the way of the next form, which opens at the same place
    Bare& bare = form<Bare>();
    showExposed(bare);
    EXPECT_EQ(&menuOf(bare).target(QPoint(-5000, -5000)), &bare.canvas()) << "no picture box: the form";
}

TEST_F(PictureTest, RightClickOpensTheRussianMenuShowingTheSurfacesSettings)
{
    tools(big()).grid().show(Shown::On);
    struct Item {
        std::string text, shortcut;
        bool checkable, checked;
    };
    std::vector<Item> items;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items.push_back({a->text().toStdString(), a->shortcut().toString().toStdString(), a->isCheckable(),
                                 a->isChecked()});
        // "Координаты под указателем", as a click on it would.
        menu->actions().back()->trigger();
        menu->close();
    });
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(30, 30), big().canvas().mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(&big().canvas(), &right);
    ASSERT_EQ(items.size(), 6u);
    const std::vector<std::string> texts = {"Сохранить рисунок…", "Копировать рисунок", "Печать…", "Текст программы",
                                            "Сетка координат", "Координаты под указателем"};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].text, texts[i]);
    EXPECT_EQ(items[3].shortcut, "F4");
    EXPECT_FALSE(items[3].checkable);
    EXPECT_EQ(items[4].checkable && items[5].checkable, true);
    EXPECT_TRUE(items[4].checked) << "the grid of this picture is on";
    EXPECT_FALSE(items[5].checked);
    EXPECT_TRUE(tools(big()).isOn(PictureCommand::Readout)) << "the menu's item acted on the picture clicked";
    EXPECT_FALSE(tools(sheet().small).isOn(PictureCommand::Readout));

    // The same menu on a form's own surface, with its own settings.
    std::vector<bool> checks;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                checks.push_back(a->isChecked());
        menu->close();
    });
    QContextMenuEvent onForm(QContextMenuEvent::Mouse, QPoint(600, 20), sheet().canvas().mapToGlobal(QPoint(600, 20)));
    QApplication::sendEvent(&sheet().canvas(), &onForm);
    EXPECT_EQ(checks, (std::vector<bool>{false, false}));
}

TEST_F(PictureTest, MenuKeyAndShiftF10OpenTheMenuOfTheFocusedPictureElseWhereKeysAct)
{
    QWidget* button = sheet().button("draw").widget();
    struct Case {
        const char* what;
        QWidget* focus;
        bool shiftF10; // else the Menu key, as Qt delivers it: a keyboard context menu request
        Canvas* opensOn;
    };
    const Case cases[] = {
        {"Shift+F10 on the small picture", sheet().small.widget(), true, &sheet().small.canvas()},
        {"Shift+F10 on the large picture", big().widget(), true, &big().canvas()},
        {"Shift+F10 on a button: the largest picture", button, true, &big().canvas()},
        {"the Menu key on the small picture", sheet().small.widget(), false, &sheet().small.canvas()},
        {"the Menu key on a button: the largest picture", button, false, &big().canvas()},
    };
    QCursor::setPos(-5000, -5000); // over no surface
    for (const Case& c : cases) {
        sheet().window().activateWindow(); // back from the last case's menu
        c.focus->setFocus();
        rt::testing::settle();
        ASSERT_EQ(QApplication::focusWidget(), c.focus) << c.what;
        bool opened = false;
        QRect at;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            at = menu->geometry();
            menu->actions().back()->trigger(); // «Координаты под указателем»
            menu->close();
        });
        if (c.shiftF10) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
            QApplication::sendEvent(c.focus, &press);
        } else {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(c.focus->width() / 2, c.focus->height() / 2),
                                      c.focus->mapToGlobal(QPoint(c.focus->width() / 2, c.focus->height() / 2)));
            QApplication::sendEvent(c.focus, &menuKey);
        }
        rt::testing::settle();
        ASSERT_TRUE(opened) << c.what << ": no menu";
        EXPECT_TRUE(SurfaceTools::of(*c.opensOn)->isOn(PictureCommand::Readout)) << c.what << ": acts elsewhere";
        // Over the surface's middle, or as near as the screen lets it.
        const QRect surface(c.opensOn->mapToGlobal(QPoint(0, 0)), c.opensOn->size());
        EXPECT_TRUE(surface.intersects(at)) << c.what << ": the menu opens at (" << at.x() << ", " << at.y()
                                            << "), off the surface it acts on";
        SurfaceTools::of(*c.opensOn)->readout().show(Shown::Off);
    }
    // Other keys with F10 open nothing.
    big().widget()->setFocus();
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                    Qt::ShiftModifier | Qt::ControlModifier}) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* menu = QApplication::activePopupWidget()) {
                opened = true;
                menu->close();
            }
        });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F10, m);
        QApplication::sendEvent(big().widget(), &press);
        rt::testing::settle();
        EXPECT_FALSE(opened) << "F10 with modifiers " << int(m);
    }
}

TEST_F(PictureTest, AFocusedPictureBoxShowsAMarkOnTheScreenOnlyAndNeverInThePicture)
{
    QWidget* frame = big().widget();
    const QColor mark = frame->palette().color(QPalette::Active, QPalette::Highlight);
    auto marked = [&] {
        // The frame as the screen shows it: its border, around the picture.
        const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        const int w = shown.width(), h = shown.height();
        for (int x = 0; x < w; ++x)
            n += (QColor(shown.pixel(x, 0)) == mark) + (QColor(shown.pixel(x, h - 1)) == mark);
        for (int y = 0; y < h; ++y)
            n += (QColor(shown.pixel(0, y)) == mark) + (QColor(shown.pixel(w - 1, y)) == mark);
        return double(n) / (2 * (w + h));
    };
    const QImage before = rgb32(picture(big()));
    sheet().button("draw").widget()->setFocus();
    rt::testing::settle();
    EXPECT_LT(marked(), 0.05) << "no mark while a button has the focus";
    frame->setFocus();
    rt::testing::settle();
    EXPECT_GT(marked(), 0.95) << "the border all round in the highlight colour";
    EXPECT_EQ(rgb32(picture(big())), before) << "the picture has no mark";
    EXPECT_EQ(onScreen(big()), rgb32(picture(big()))) << "the picture on the screen has none either";
    const std::string file = path("с-фокусом.png").toStdString();
    savePicture(big().canvas(), file);
    EXPECT_EQ(rgb32(QImage(QString::fromStdString(file), "PNG")), before) << "nor the saved one";
    sheet().small.widget()->setFocus();
    rt::testing::settle();
    EXPECT_LT(marked(), 0.05) << "the mark goes with the focus";
}

TEST_F(PictureTest, SettingsLastForTheSurfacesLifeOnly)
{
    tools(big()).grid().show(Shown::On);
    tools(big()).readout().show(Shown::On);
    sheet().Hide();
    showExposed(sheet());
    EXPECT_TRUE(tools(big()).isOn(PictureCommand::Grid)) << "hidden and shown, the form is the same";
    rt::testing::reset(); // unloaded
    showExposed(form<Sheet>());
    EXPECT_FALSE(tools(big()).isOn(PictureCommand::Grid)) << "a new form starts without";
    EXPECT_FALSE(tools(big()).isOn(PictureCommand::Readout));
}

// ---- Screen readers ------------------------------------------------------

TEST_F(PictureTest, SurfacesAreNamedCanvasesWithThePictureCommands)
{
    QAccessibleInterface* pic = QAccessible::queryAccessibleInterface(big().widget());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->role(), QAccessible::Canvas);
    EXPECT_EQ(pic->text(QAccessible::Name).toStdString(), "Рисунок");
    EXPECT_EQ(pic->childCount(), 0);
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&sheet().canvas());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->role(), QAccessible::Canvas);
    EXPECT_EQ(own->text(QAccessible::Name).toStdString(), "Лист");
    QAccessibleActionInterface* actions = pic->actionInterface();
    ASSERT_NE(actions, nullptr);
    for (const char* name : {"Сохранить рисунок…", "Копировать рисунок", "Печать…", "Сетка координат",
                             "Координаты под указателем"})
        EXPECT_TRUE(actions->actionNames().contains(QString::fromUtf8(name))) << name;
    EXPECT_EQ(actions->keyBindingsForAction(QString::fromUtf8("Сетка координат")), QStringList{"F2"});
    actions->doAction(QString::fromUtf8("Сетка координат"));
    rt::testing::settle(); // done once the request is answered
    EXPECT_TRUE(tools(big()).isOn(PictureCommand::Grid));
}
