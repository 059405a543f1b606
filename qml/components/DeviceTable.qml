import QtQuick 2.4
import QtQuick.Controls 1.4

// The operator's devices. Clicking a row selects nothing: only the check
// boxes change the selection, which holds row indices.
TableView {
    id: table

    signal setDeviceParameter()
    signal deleteDevice()

    // Number of stored devices, shown in the name column's title.
    property int devNum: 0
    // "Del" is offered only while no reply is being counted against rows.
    property bool deleteEnabled: true
    readonly property alias rowMenu: rowMenu

    selectionMode: SelectionMode.NoSelection

    // Texts follow the table's state: greyed while it is disabled, light on
    // the selection only while that is drawn in the focused colour (the
    // unfocused selection is mid grey). On that grey the disabled text would
    // all but vanish, so the chosen rows of a disabled table keep a dark grey.
    SystemPalette { id: activePalette; colorGroup: SystemPalette.Active }
    SystemPalette { id: disabledPalette; colorGroup: SystemPalette.Disabled }
    function textColor(selected) {
        if (!enabled)
            return selected ? "#333333" : disabledPalette.text
        return selected && activeFocus ? "white" : activePalette.text
    }

    // Names and addresses at 12 px, the size of the window's 9-point font on
    // a 96-dpi screen: on denser screens the larger font would not leave the
    // longest name, address and status whole beside the scroll bar.
    readonly property int cellPixelSize: 12

    // Rows that arrive while the view lays itself out (the stored devices at
    // start-up) can leave it scrolled part-way, the first row under the
    // header. A view that was at its top stays there.
    function atTop() {
        return __listView.contentY <= __listView.originY + 0.5
    }
    function keepTop(wasAtTop) {
        if (wasAtTop)
            Qt.callLater(function() { __listView.contentY = __listView.originY })
    }
    onRowCountChanged: keepTop(atTop())
    Connections {
        target: table.__listView.headerItem
        function onHeightChanged() { table.keepTop(true) }
    }

    // A row's lamp colour is kept in its "lamp" role: the view re-creates
    // cells when it scrolls or rows go, and a status without a colour of its
    // own ("Disposing") shows the colour the row had before.
    readonly property var lampColours: ({ "Succeed": "lime", "Failed": "red",
                                          "Processing": "yellow", "Standby": "DarkKhaki" })
    function updateLamps(first, last) {
        if (!model || model.count === undefined)
            return
        for (var r = Math.max(0, first); r <= last && r < model.count; ++r) {
            var row = model.get(r)
            if (lampColours.hasOwnProperty(row.status) && row.lamp !== lampColours[row.status])
                model.setProperty(r, "lamp", lampColours[row.status])
        }
    }
    onModelChanged: updateLamps(0, model ? model.count - 1 : -1)
    Connections {
        target: table.model
        ignoreUnknownSignals: true
        function onRowsInserted(parent, first, last) { table.updateLamps(first, last) }
        function onDataChanged(topLeft, bottomRight) {
            table.updateLamps(topLeft.row, bottomRight.row)
        }
    }

    headerDelegate: Rectangle {
        height: 20
        color: "#f0f0f0"
        border.color: "#c8c8c8"
        border.width: 1
        Text {
            anchors.fill: parent
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: table.textColor(false)
            text: styleData.value
        }
    }

    function toggleRow(row) {
        if (row < 0 || row >= rowCount)
            return
        if (selection.contains(row)) {
            selection.deselect(row)
        } else {
            table.forceActiveFocus()
            selection.select(row)
        }
    }

    Component {
        id: menuArea
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: rowMenu.popup()
        }
    }

    TableViewColumn {
        objectName: "checkColumn"
        // Wide enough for the whole box, which lines up with the header's.
        width: 18
        movable: false
        resizable: false
        delegate: Item {
            CheckBox {
                objectName: "rowCheckBox"
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                // Re-read whenever the selection changes.
                checked: table.selection.count >= 0 && table.selection.contains(styleData.row)
            }
            // The box shows the selection; the click goes to the table so
            // that the box never keeps a state of its own.
            MouseArea {
                anchors.fill: parent
                onClicked: table.toggleRow(styleData.row)
            }
        }
    }

    TableViewColumn {
        objectName: "nameColumn"
        role: "name"
        title: "Dev(" + table.devNum + ")"
        width: 75
        movable: false
        resizable: false
        delegate: Item {
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: table.cellPixelSize
                color: table.textColor(styleData.selected)
                text: " " + (styleData.value === undefined ? "" : styleData.value)
            }
            Loader { anchors.fill: parent; sourceComponent: menuArea }
        }
    }

    TableViewColumn {
        objectName: "ipColumn"
        role: "ip"
        title: "IP"
        width: 107
        movable: false
        resizable: false
        delegate: Item {
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: table.cellPixelSize
                color: table.textColor(styleData.selected)
                text: styleData.value === undefined ? "" : styleData.value
            }
            Loader { anchors.fill: parent; sourceComponent: menuArea }
        }
    }

    TableViewColumn {
        objectName: "stateColumn"
        role: "status"
        title: "State"
        // The longest status with its lamp, clear of the vertical scroll bar.
        width: 76
        movable: false
        resizable: false
        delegate: Item {
            Text {
                id: statusText
                objectName: "statusText"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 10
                textFormat: Text.PlainText
                color: table.textColor(styleData.selected)
                text: styleData.value === undefined ? "" : styleData.value
            }
            Rectangle {
                id: lamp
                objectName: "statusLamp"
                anchors.left: statusText.right
                anchors.leftMargin: 3
                anchors.verticalCenter: parent.verticalCenter
                width: 11
                height: 11
                radius: 5.5
                // White until the row shows a status with a colour.
                color: model && model.lamp ? model.lamp : "white"
                border.color: "gray"
                border.width: 1
            }
            Loader { anchors.fill: parent; sourceComponent: menuArea }
        }
    }

    // Over the header's corner: ticks or clears every row at once. It does
    // not follow the rows' own boxes.
    CheckBox {
        id: allBox
        objectName: "allCheckBox"
        x: 1
        y: 1
        z: 5
        onClicked: {
            if (table.rowCount <= 0)
                return
            if (checked) {
                table.forceActiveFocus()
                table.selection.selectAll()
            } else {
                table.selection.clear()
            }
        }
    }

    Menu {
        id: rowMenu
        objectName: "rowMenu"
        MenuItem {
            objectName: "setItem"
            text: qsTr("Set")
            onTriggered: table.setDeviceParameter()
        }
        MenuItem {
            objectName: "delItem"
            text: qsTr("Del")
            enabled: table.deleteEnabled
            onTriggered: table.deleteDevice()
        }
    }
}
