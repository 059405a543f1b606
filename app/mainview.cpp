#include "mainview.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>

#include "presetpictureprovider.h"

void setRenderingDefaults()
{
    const auto keep = [](const char *name, const QByteArray &value) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    };
    // The pictures packed into shared textures are all small (the preset
    // and puck buttons, the controls' marks and arrows): a quarter of the
    // default texture holds them, and with a software OpenGL that texture is
    // resident memory. Larger pictures get textures of their own.
    keep("QSG_ATLAS_WIDTH", "512");
    keep("QSG_ATLAS_HEIGHT", "512");
    // A glyph cache that grows is copied through main memory instead of
    // being drawn into the larger texture: with a software OpenGL the
    // drawing path compiles a shader of its own for the first window frame.
    keep("QT_ENABLE_GLYPH_CACHE_WORKAROUND", "1");
}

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
