/*
 * On Windows, sets the hidden attribute on a file of the current working directory and keeps its
 * other attributes; elsewhere it does nothing.
 */
#include "filehiding.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <qt_windows.h>
#endif

void hideFile(const QString &fileName)
{
#ifdef Q_OS_WIN
    const QString path = QDir::toNativeSeparators(QDir::current().absoluteFilePath(fileName));
    const auto wide = reinterpret_cast<const wchar_t *>(path.utf16());
    const DWORD attributes = GetFileAttributesW(wide);
    // Unreadable attributes mean a missing path, and nothing is written then.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(wide, attributes | FILE_ATTRIBUTE_HIDDEN);
#else
    Q_UNUSED(fileName)
#endif
}
