import QtQuick 2.4

Item {
    property real xCoord: 0
    property real yCoord: 0
}
