#ifndef DOCUMENTOPENER_H
#define DOCUMENTOPENER_H

#include <QString>

// Asks the desktop's default application to open a document of the current
// working directory, by its absolute path. Gives false, after the log line
// "fail to open" with the name, when the file is missing or the desktop
// refuses it.
bool openDocument(const QString &fileName);

#endif // DOCUMENTOPENER_H
