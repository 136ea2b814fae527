// The yardstick for start-up: a bare Qt window, shown and idle.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Анимация");
    window.resize(400, 300);
    window.show();
    return app.exec();
}
