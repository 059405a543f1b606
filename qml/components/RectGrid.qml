import QtQuick 2.4

Rectangle {
    property int blockNum: 9
    color: "gray"
    border.width: 8
}
