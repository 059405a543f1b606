import QtQuick 2.4

Rectangle {
    id: root
    width: 1024
    height: 768
}
