#ifndef SEARCH_H
#define SEARCH_H

#include <QObject>

// Device search task.
class Search : public QObject
{
    Q_OBJECT
public:
    Search();
    ~Search() override;
};

#endif // SEARCH_H
