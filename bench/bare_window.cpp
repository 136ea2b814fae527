// The yardstick for start-up: a bare Qt window, shown and idle; with
// --caption, one button's caption on it (what makes Qt load its fonts).
#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Анимация");
    window.resize(400, 300);
    if (argc > 1 && QByteArray(argv[1]) == "--caption")
        (new QPushButton("Пуск", &window))->move(20, 20);
    window.show();
    return app.exec();
}
