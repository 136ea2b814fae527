#include "listing.h"

#include "canvas.h"
#include "sources.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace rt {

namespace {

QPointer<Listing> theListing;

// Keywords, numbers, strings and comments, in a few quiet colours.
class Colouring : public QSyntaxHighlighter {
public:
    explicit Colouring(QTextDocument* doc) : QSyntaxHighlighter(doc)
    {
        QTextCharFormat keyword;
        keyword.setForeground(QColor(0x1A, 0x3C, 0x8C));
        keyword.setFontWeight(QFont::Bold);
        QTextCharFormat number;
        number.setForeground(QColor(0x0B, 0x6E, 0x6E));
        QTextCharFormat text;
        text.setForeground(QColor(0x9A, 0x2A, 0x1A));
        QTextCharFormat comment;
        comment.setForeground(QColor(0x5E, 0x6B, 0x5E));
        comment.setFontItalic(true);
        QTextCharFormat directive;
        directive.setForeground(QColor(0x6A, 0x2A, 0x8A));
        rules_ = {
            {QRegularExpression(QStringLiteral(
                 "\\b(auto|bool|break|case|char|class|const|continue|do|double|else|enum|float|for|if|int|"
                 "int16_t|int32_t|long|namespace|return|short|static|struct|switch|using|void|volatile|while)\\b")),
             keyword},
            {QRegularExpression(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b")), number},
            {QRegularExpression(QStringLiteral("^\\s*#\\s*\\w+")), directive},
            {QRegularExpression(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"")), text},
            {QRegularExpression(QStringLiteral("//.*$")), comment},
        };
        for (auto& rule : rules_) // a word of Cyrillic letters and digits, such as Домик2, is one word
            rule.first.setPatternOptions(QRegularExpression::UseUnicodePropertiesOption);
    }

protected:
    void highlightBlock(const QString& line) override
    {
        for (const auto& [pattern, format] : rules_)
            for (auto it = pattern.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
    }

private:
    std::vector<std::pair<QRegularExpression, QTextCharFormat>> rules_;
};

// Pixels of one picture shown in a signal colour over it for a while.
class Flash : public QWidget {
public:
    Flash(Canvas& canvas, QImage marks) : QWidget(&canvas), marks_(std::move(marks))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(canvas.rect());
        show();
        raise();
        QTimer::singleShot(1000, this, [this] { deleteLater(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(QPointF(0, 0), marks_);
    }

private:
    QImage marks_;
};

} // namespace

// One source file: its text with line numbers in a margin on the left.
class SourceView : public QPlainTextEdit {
public:
    SourceView(const SourceFile& file, const QFont& font)
        : name_(QString::fromUtf8(file.name.data(), qsizetype(file.name.size()))), numbers_(new Numbers(*this))
    {
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFont(font);
        setPlainText(QString::fromUtf8(file.text.data(), qsizetype(file.text.size())));
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        new Colouring(document());
        setViewportMargins(numbersWidth(), 0, 0, 0);
        connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
            if (dy)
                numbers_->scroll(0, dy);
            else
                numbers_->update(0, r.y(), numbers_->width(), r.height());
        });
        viewport()->installEventFilter(this);
    }

    const QString& name() const { return name_; }

    enum class Mark { Drawing, Drawn };
    // Marks lines (1-based, 0 for none); the one drawing, else the one drawn,
    // is brought into view.
    void mark(int drawing, int drawn)
    {
        QList<QTextEdit::ExtraSelection> marks;
        auto add = [&](int line, QColor colour) {
            const QTextBlock b = document()->findBlockByNumber(line - 1);
            if (line < 1 || !b.isValid())
                return;
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(b);
            s.format.setBackground(colour);
            s.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.push_back(s);
        };
        add(drawn, drawing ? QColor(0xFF, 0xF1, 0xC8) : QColor(0xFF, 0xD8, 0x5A));
        add(drawing, QColor(0xFF, 0xB0, 0x3B));
        setExtraSelections(marks);
        if (const int line = drawing ? drawing : drawn; line > 0) {
            QTextCursor c(document()->findBlockByNumber(line - 1));
            setTextCursor(c);
            ensureCursorVisible();
        }
    }

    std::function<void(int line)> onLineClicked;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QPlainTextEdit::resizeEvent(e);
        const QRect r = contentsRect();
        numbers_->setGeometry(r.left(), r.top(), numbersWidth(), r.height());
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == viewport() && e->type() == QEvent::MouseButtonRelease && onLineClicked) {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton && !textCursor().hasSelection())
                onLineClicked(cursorForPosition(m->position().toPoint()).blockNumber() + 1);
        }
        return QPlainTextEdit::eventFilter(watched, e);
    }

private:
    class Numbers : public QWidget {
    public:
        explicit Numbers(SourceView& view) : QWidget(&view), view_(view) {}

    protected:
        void paintEvent(QPaintEvent* e) override { view_.paintNumbers(*this, e->rect()); }

    private:
        SourceView& view_;
    };

    int numbersWidth() const
    {
        const int digits = int(QString::number(std::max(1, blockCount())).size());
        return fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2);
    }

    void paintNumbers(QWidget& on, const QRect& area)
    {
        QPainter p(&on);
        p.fillRect(area, palette().color(QPalette::AlternateBase));
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.setFont(font());
        QTextBlock b = firstVisibleBlock();
        double top = blockBoundingGeometry(b).translated(contentOffset()).top();
        const int pad = fontMetrics().horizontalAdvance(QLatin1Char('9'));
        while (b.isValid() && top <= area.bottom()) {
            const double h = blockBoundingRect(b).height();
            if (b.isVisible() && top + h >= area.top())
                p.drawText(QRectF(0, top, on.width() - pad, h), Qt::AlignRight | Qt::AlignVCenter,
                           QString::number(b.blockNumber() + 1));
            top += h;
            b = b.next();
        }
    }

    QString name_;
    Numbers* numbers_;
};

Listing& Listing::show(QWidget* beside)
{
    if (!theListing) {
        theListing = new Listing(beside);
        theListing->placeBeside(beside);
    }
    Listing& l = *theListing;
    l.QWidget::show();
    l.raise();
    l.activateWindow();
    return l;
}

Listing* Listing::open() { return theListing; }

void Listing::closeForEnd()
{
    if (theListing) {
        theListing->hide();
        theListing->deleteLater(); // never under the feet of the handler that ended the program
    }
}

Listing::Listing(QWidget* beside) : QWidget(nullptr, Qt::Window)
{
    setObjectName("listing");
    detail::startRecordingPixels();
    setAttribute(Qt::WA_DeleteOnClose);
    detail::markLessonWindow(this);
    setWindowTitle(QString::fromUtf8(kListingText) + QStringLiteral(" — ") + QApplication::applicationName());
    if (beside)
        setWindowIcon(beside->windowIcon());

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont base = beside ? beside->font() : QApplication::font();
    if (base.pointSizeF() > 0)
        mono.setPointSizeF(base.pointSizeF() + 1); // the forms' size, a little larger for a projector

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pause_ = bar->addAction(QStringLiteral("Пауза"));
    pause_->setCheckable(true);
    pause_->setToolTip(QStringLiteral("Пауза перед следующей фигурой (F5)"));
    // Checked by a click, by the keyboard or by assistive technology: the
    // stepping follows; set from the stepping, it changes nothing.
    connect(pause_, &QAction::toggled, this, [](bool on) {
        if (on != detail::Stepping::the().paused())
            detail::Stepping::the().togglePause();
    });
    step_ = bar->addAction(QStringLiteral("Шаг"));
    step_->setToolTip(QStringLiteral("Одна фигура (F10)"));
    connect(step_, &QAction::triggered, this, [] { detail::Stepping::the().step(); });
    bar->addSeparator();
    auto* group = new QActionGroup(this);
    const std::pair<detail::Speed, const char*> speeds[] = {{detail::Speed::Full, "Полная скорость"},
                                                            {detail::Speed::Tenth, "0,1 с"},
                                                            {detail::Speed::Half, "0,5 с"},
                                                            {detail::Speed::TwoSeconds, "2 с"}};
    for (const auto& [speed, text] : speeds) {
        QAction* a = bar->addAction(QString::fromUtf8(text));
        a->setCheckable(true);
        a->setActionGroup(group);
        a->setToolTip(speed == detail::Speed::Full ? QStringLiteral("Без ожидания между фигурами")
                                                   : QStringLiteral("Фигура раз в ") + QString::fromUtf8(text));
        connect(a, &QAction::toggled, this, [speed = speed](bool on) {
            if (on && detail::Stepping::the().speed() != speed)
                detail::Stepping::the().setSpeed(speed);
        });
        speeds_.push_back(a);
    }
    bar->addSeparator();
    status_ = new QLabel(this);
    status_->setObjectName("listingStatus");
    status_->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(status_);

    tabs_ = new QTabWidget(this);
    for (const SourceFile& f : programSources()) {
        auto* v = new SourceView(f, mono);
        v->onLineClicked = [this, v](int line) { flash(v->name(), line); };
        tabs_->addTab(v, v->name());
        views_.push_back(v);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(tabs_);

    const QFontMetrics m(mono);
    resize(m.horizontalAdvance(QLatin1Char('x')) * 96, beside ? std::max(beside->height(), m.height() * 30) : m.height() * 36);

    later_.setSingleShot(true);
    later_.setInterval(16);
    connect(&later_, &QTimer::timeout, this, [this] { refresh(); });
    shown_.start();
    detail::Stepping::the().watch(this);
    refresh();
}

Listing::~Listing()
{
    if (detail::Stepping::the().watcher() == this)
        detail::Stepping::the().watch(nullptr);
}

void Listing::closeEvent(QCloseEvent* event)
{
    detail::Stepping::the().watch(nullptr);
    event->accept();
}

void Listing::placeBeside(QWidget* beside)
{
    if (!beside)
        return;
    const QRect form = beside->frameGeometry();
    const QScreen* screen = beside->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    move(form.right() + 1, form.top());
    if (room.isEmpty())
        return;
    // Right of the form, else left of it, narrower down to a third of its
    // width where that makes it fit; else as far right as the screen allows.
    const int right = room.right() - form.right(), left = form.left() - room.left();
    const int narrowest = std::min(width(), fontMetrics().averageCharWidth() * 40);
    if (right >= width())
        return;
    if (left >= width()) {
        move(form.left() - width(), form.top());
    } else if (std::max(right, left) >= narrowest) {
        resize(std::max(right, left), height());
        move(right >= left ? form.right() + 1 : room.left(), form.top());
    } else {
        move(std::max(room.left(), room.right() + 1 - width()), form.top());
    }
}

QString Listing::shownFile() const
{
    const int i = tabs_->currentIndex();
    return i < 0 ? QString() : views_[size_t(i)]->name();
}

void Listing::figureDrawn()
{
    // At most once a frame; the last figure of a burst when the frame is up.
    if (shown_.elapsed() >= 16)
        refresh();
    else if (!later_.isActive())
        later_.start();
}

void Listing::steppingChanged() { refresh(); }

void Listing::refresh()
{
    shown_.restart();
    const detail::Stepping& s = detail::Stepping::the();
    pause_->setChecked(s.paused());
    step_->setEnabled(s.paused());
    for (size_t i = 0; i < speeds_.size(); ++i)
        speeds_[i]->setChecked(int(s.speed()) == int(i));
    showSite(s.next(), s.latest());
}

void Listing::showSite(SiteIndex strong, SiteIndex faint)
{
    const CallSite& drawing = detail::callSite(strong);
    const CallSite& drawn = detail::callSite(faint);
    const CallSite& main = strong ? drawing : drawn;
    strongLine_ = strong ? int(drawing.line) : 0;
    faintLine_ = faint ? int(drawn.line) : 0;
    for (size_t i = 0; i < views_.size(); ++i) {
        SourceView* v = views_[i];
        const std::string name = v->name().toStdString();
        const int a = strong && drawing.file == name ? int(drawing.line) : 0;
        const int b = faint && drawn.file == name ? int(drawn.line) : 0;
        v->mark(a, b);
        if ((strong || faint) && main.file == name)
            tabs_->setCurrentIndex(int(i));
    }
    const QString where = QStringLiteral("строка %1, %2").arg(main.line).arg(QString::fromStdString(main.file));
    if (strong)
        status_->setText(QStringLiteral("Пауза перед: ") + where);
    else if (faint)
        status_->setText(QStringLiteral("Последняя фигура: ") + where);
    else
        status_->setText(QString());
}

void Listing::flash(const QString& file, int line)
{
    const std::vector<SiteIndex> sites = detail::sitesAt(file.toStdString(), unsigned(line));
    if (sites.empty())
        return;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* canvas = dynamic_cast<Canvas*>(w);
        if (!canvas || !canvas->isVisible())
            continue;
        const PixelRecord& record = canvas->drawnBy();
        if (record.empty())
            continue;
        QImage marks(record.width(), record.height(), QImage::Format_ARGB32_Premultiplied);
        marks.fill(Qt::transparent);
        bool any = false;
        for (int y = 0; y < record.height(); ++y) {
            const SiteIndex* row = record.row(y);
            auto* out = reinterpret_cast<QRgb*>(marks.scanLine(y));
            for (int x = 0; x < record.width(); ++x)
                if (std::find(sites.begin(), sites.end(), row[x]) != sites.end()) {
                    out[x] = qRgb(0xFF, 0x00, 0x90);
                    any = true;
                }
        }
        if (any) {
            marks.setDevicePixelRatio(canvas->ratio());
            new Flash(*canvas, std::move(marks));
        }
    }
}

} // namespace rt
