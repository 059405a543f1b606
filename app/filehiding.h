#ifndef FILEHIDING_H
#define FILEHIDING_H

#include <QString>

// Gives a file the hidden attribute where the platform has one (Windows);
// elsewhere nothing is done and the file keeps its name, since hiding would
// mean renaming it. The outcome is not reported.
void hideFile(const QString &fileName);

#endif // FILEHIDING_H
