// The start-up baseline of the Windows client: an empty Qt window of the main window's size,
// built with the same Qt and shipped beside nothing. The time until it is shown, against the time
// until tavrin.exe shows its main window, is the client's own share of start-up.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Start-up baseline"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
