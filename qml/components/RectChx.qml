import QtQuick 2.4

Rectangle {
    property int chxNum: 1
    property int blockNum: 9
    property real dragMinX: -4
    property real dragMinY: -4
    property real dragMaxX: 0
    property real dragMaxY: 0
    property int channelFlag: 0
}
