import QtQuick 2.4

// The row of channel pucks under the preview. A puck is usable while its
// channel's window is hidden; dropping it into the preview shows the window.
// Laid out in the coordinates of the item it is placed in (at its origin).
Item {
    id: row

    property real xCoord: 0
    property real yCoord: 0
    property real xC: 0
    property real yC: 0
    property int chxIndex: 0
    property int chxEnable: 1
    property int ch1En: 0
    property int ch2En: 0
    property int ch3En: 0
    property int ch4En: 0
    property int ch_num: 4

    // Row geometry: distance between pucks, the delete buttons' size and
    // offset from their puck, the "All Clean" button's offset from the first puck.
    property real puckStep: 70
    property real deleteSize: 18
    property real deleteOffsetX: 40
    property real cleanOffsetX: 280
    property real cleanOffsetY: -7

    readonly property alias chxModel: chxModel

    signal release()
    signal deleteChx(int num)

    readonly property var channelColors: ["red", "lime", "yellow", "CornflowerBlue", "Cyan",
        "Magenta", "LightSalmon", "Lavender", "DarkKhaki"]

    ListModel { id: chxModel }

    function chEn(n) {
        return row["ch" + n + "En"];
    }

    // Copies a window's hidden flag into its puck's entry.
    function followEn(n) {
        if (n <= chxModel.count)
            chxModel.setProperty(n - 1, "en", chEn(n));
    }

    function puckHome(n) {
        return Qt.point(xCoord + (n - 1) * puckStep, yCoord);
    }

    onCh1EnChanged: followEn(1)
    onCh2EnChanged: followEn(2)
    onCh3EnChanged: followEn(3)
    onCh4EnChanged: followEn(4)

    Component.onCompleted: {
        for (var i = 0; i < ch_num; ++i) {
            chxModel.append({ name: "CH" + (i + 1), colour: channelColors[i], num: i,
                              en: chEn(i + 1) === 1 ? 1 : 0 });
        }
        created = true;
    }
    property bool created: false

    // The preview's height changed: every puck back to its place.
    onYCoordChanged: {
        if (!created)
            return;
        for (var i = 0; i < pucks.count; ++i)
            pucks.itemAt(i).goHome();
    }

    Repeater {
        id: pucks
        model: chxModel
        delegate: Item {
            id: slot
            objectName: "slot" + (num + 1)
            property int channel: num + 1
            property bool usable: en === 1
            property alias puck: puck
            property alias deleteButton: deleteButton

            function goHome() {
                var p = row.puckHome(channel);
                puck.x = p.x;
                puck.y = p.y;
            }

            // Stays in the row while the puck is dragged away.
            Rectangle {
                x: row.puckHome(slot.channel).x
                y: row.puckHome(slot.channel).y
                width: 50
                height: 50
                radius: 25
                color: "grey"
                border.width: 2
                border.color: "black"
                Text { anchors.centerIn: parent; text: name }
            }

            Rectangle {
                id: puck
                objectName: "puck"
                x: row.puckHome(slot.channel).x
                y: row.puckHome(slot.channel).y
                width: 50
                height: 50
                radius: 25
                color: slot.usable ? colour : "LightGrey"
                border.width: 2
                border.color: "black"
                Text { anchors.centerIn: parent; text: name }

                MouseArea {
                    id: puckArea
                    property point grab
                    anchors.fill: parent
                    enabled: slot.usable
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    onPressed: {
                        grab = Qt.point(mouse.x, mouse.y);
                        slot.z = 1;
                    }
                    onPositionChanged: {
                        var p = mapToItem(row, mouse.x, mouse.y);
                        puck.x = p.x - grab.x;
                        puck.y = p.y - grab.y;
                    }
                    onReleased: {
                        row.xC = puck.x;
                        row.yC = puck.y;
                        row.chxIndex = slot.channel;
                        // Not dropped unless the handler says so.
                        row.chxEnable = 1;
                        row.release();
                        if (row.chxEnable === 0)
                            chxModel.setProperty(index, "en", 0);
                        slot.z = 0;
                        slot.goHome();
                    }
                }
            }

            Rectangle {
                id: deleteButton
                objectName: "deleteButton"
                x: row.puckHome(slot.channel).x + row.deleteOffsetX
                y: row.yCoord - 4
                width: row.deleteSize
                height: row.deleteSize
                radius: width / 2
                color: deleteArea.pressed ? "silver" : "transparent"
                Image {
                    anchors.fill: parent
                    source: "../images/deleteChx.png"
                    visible: !slot.usable
                }
                MouseArea {
                    id: deleteArea
                    anchors.fill: parent
                    enabled: !slot.usable
                    onClicked: {
                        chxModel.setProperty(index, "en", 1);
                        row.deleteChx(slot.channel);
                    }
                }
            }
        }
    }

    Rectangle {
        id: cleanButton
        objectName: "cleanButton"
        x: row.xCoord + row.cleanOffsetX
        y: row.yCoord + row.cleanOffsetY
        width: 45
        height: 45
        color: cleanArea.pressed ? "silver" : "transparent"
        Image {
            anchors.fill: parent
            source: "../images/clearAll.png"
        }
        MouseArea {
            id: cleanArea
            anchors.fill: parent
            onClicked: {
                for (var n = 1; n <= row.ch_num; ++n)
                    row.deleteChx(n);
            }
        }
        Text {
            anchors.top: parent.bottom
            anchors.topMargin: 2
            anchors.left: parent.left
            // Drawn beside its button: greyed with the row it belongs to.
            color: enabled ? "black" : cleanPalette.windowText
            SystemPalette { id: cleanPalette; colorGroup: SystemPalette.Disabled }
            text: qsTr("All Clean")
        }
    }
}
