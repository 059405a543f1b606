import QtQuick 2.4

// The preview's background with the wall grid: 3 x 3 cells for blockNum 9,
// 4 x 4 for 16, no lines otherwise.
Rectangle {
    id: grid

    property int blockNum: 9
    property int gBorder: 2
    readonly property int cells: blockNum === 9 ? 3 : blockNum === 16 ? 4 : 1

    anchors.fill: parent
    color: "gray"
    border.width: 8
    border.color: "black"

    Repeater {
        model: grid.cells - 1
        Rectangle {
            objectName: "hLine"
            x: 0
            y: grid.height * (index + 1) / grid.cells
            width: grid.width
            height: grid.gBorder
            color: "black"
            opacity: 0.2
        }
    }
    Repeater {
        model: grid.cells - 1
        Rectangle {
            objectName: "vLine"
            x: grid.width * (index + 1) / grid.cells
            y: 0
            width: grid.gBorder
            height: grid.height
            color: "black"
            opacity: 0.2
        }
    }
}
