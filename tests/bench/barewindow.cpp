// The yardstick for the application's start-up: a bare Qt Quick window of
// the application window's size, built and shown the same way.
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setTitle(QStringLiteral("Bare Qt Quick window"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/bare.qml")));
    view.show();
    return app.exec();
}
