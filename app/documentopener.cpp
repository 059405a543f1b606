#include "documentopener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool openDocument(const QString &fileName)
{
    const QString path = QDir::current().absoluteFilePath(fileName);
    // A missing file is not handed on: some desktops would report success
    // and show an error of their own.
    const bool opened = QFileInfo(path).isFile()
            && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        qDebug() << "fail to open" << fileName;
    return opened;
}
