#include "mainview.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

#include "presetpictureprovider.h"

void setUpMainView(QQuickView *view, QGuiApplication *app)
{
    view->setTitle(QStringLiteral("Quorbalent Control Software(V0109)"));
    // No maximum height and no initial size: the view takes the root item's.
    view->setMinimumWidth(800);
    view->setMinimumHeight(600);
    view->setMaximumWidth(2400);
    QObject::connect(view->engine(), &QQmlEngine::quit, app, &QGuiApplication::quit);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    addPresetPictures(view->engine());
}
