import QtQuick 2.4

// The fifteen preset buttons; a click emits the button's key.
Grid {
    id: buttons

    property ListModel keyModel: ListModel {
        ListElement { font: "1.png"; back: "1bk.png"; key: 0 }
        ListElement { font: "2.png"; back: "2bk.png"; key: 1 }
        ListElement { font: "3.png"; back: "3bk.png"; key: 2 }
        ListElement { font: "4.png"; back: "4bk.png"; key: 3 }
        ListElement { font: "four_btn.png"; back: "four_btn_bk.png"; key: 4 }
        ListElement { font: "two_btn1.png"; back: "two_btn1_bk.png"; key: 5 }
        ListElement { font: "two_btn3.png"; back: "two_btn3_bk.png"; key: 6 }
        ListElement { font: "left1right2_btn.png"; back: "left1right2_btn_bk.png"; key: 7 }
        ListElement { font: "top1bottom2.png"; back: "top1bottom2_bk.png"; key: 8 }
        ListElement { font: "left2right1.png"; back: "left2right1_bk.png"; key: 9 }
        ListElement { font: "full_left_top.png"; back: "full_left_top_bk.png"; key: 10 }
        ListElement { font: "two_small.png"; back: "two_small_bk.png"; key: 11 }
        ListElement { font: "left3right1.png"; back: "left3right1_bk.png"; key: 12 }
        ListElement { font: "top1bottom3.png"; back: "top1bottom3_bk.png"; key: 13 }
        ListElement { font: "top2bottom1.png"; back: "top2bottom1_bk.png"; key: 14 }
    }

    signal keyDown(int keyNum)

    rows: 3
    columns: 5
    columnSpacing: 12
    rowSpacing: 6

    Repeater {
        model: buttons.keyModel
        delegate: Rectangle {
            objectName: "key" + key
            property alias picture: picture
            width: 42
            height: 42
            color: area.pressed ? "silver" : "white"
            border.width: 1
            border.color: "gray"
            Image {
                id: picture
                anchors.fill: parent
                // Kept at the size shown, not at the file's 490 x 490.
                sourceSize.width: parent.width
                sourceSize.height: parent.height
                source: "image://preset/images/" + (area.pressed ? back : font)
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: buttons.keyDown(key)
            }
        }
    }
}
