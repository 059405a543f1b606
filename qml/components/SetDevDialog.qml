import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import "textCut.js" as TextCut

// Renames and re-addresses one device. The dialog only collects the input;
// the interface answers its signals.
Dialog {
    id: setDevDialog

    signal okClicked()
    signal randomIpClicked()
    signal testIpClicked()

    // Every change selects the whole name, ready to be typed over.
    property int selectAllFlag: 0
    // "OK" is offered only while no command awaits replies.
    property bool okEnabled: true
    // The configuration request awaiting its answer: MAC, name, address and
    // row as they were when "OK" sent it. Forgotten when the dialog hides.
    property var pending: null
    // A second press while one awaits its answer would be dropped by the
    // controller, and the dialog would lose the first one's answer.
    readonly property bool okOffered: okEnabled && pending === null

    property alias nameEditText: nameEdit.text
    property alias ipEditText: ipEdit.text
    property alias tipsText: tipsLabel.text
    property alias tipsVisible: tipsLabel.visible

    title: qsTr("Setting device parameters")
    visible: false

    onSelectAllFlagChanged: nameEdit.selectAll()
    onVisibleChanged: {
        if (visible)
            nameEdit.forceActiveFocus()
        else
            pending = null
    }

    // Keeps a field at its first `limit` characters, whole ones, and
    // without white space at either end.
    function tidy(field, limit) {
        var kept = TextCut.firstCharacters(field.text, limit)
        if (kept !== field.text) {
            var cursor = field.cursorPosition
            field.text = kept
            field.cursorPosition = Math.min(cursor, kept.length)
        }
        var trimmed = field.text.trim()
        if (trimmed !== field.text)
            field.text = trimmed
    }

    function ok() {
        if (okOffered)
            okClicked()
    }

    contentItem: Rectangle {
        implicitWidth: 520
        implicitHeight: 130
        color: "#f0f0f0"

        Text {
            id: nameLabel
            x: 12
            y: 16
            height: nameEdit.height
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            text: qsTr("Enter device name：")
        }
        TextField {
            id: nameEdit
            objectName: "nameEdit"
            anchors.left: nameLabel.right
            y: nameLabel.y
            width: 150
            height: 26
            focus: true
            onLengthChanged: setDevDialog.tidy(nameEdit, 6)
            Keys.onReturnPressed: setDevDialog.ok()
            Keys.onEnterPressed: setDevDialog.ok()
        }
        // Wraps within the room right of the name field; a longer hint
        // grows up and down around the field's middle line.
        Text {
            id: tipsLabel
            objectName: "tipsLabel"
            anchors.left: nameEdit.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: nameEdit.verticalCenter
            font.pixelSize: 14
            wrapMode: Text.Wrap
            color: "red"
            textFormat: Text.PlainText
            visible: false
        }

        Text {
            id: ipLabel
            anchors.right: nameLabel.right
            y: nameEdit.y + nameEdit.height + 10
            height: ipEdit.height
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
            text: qsTr("Enter IP：")
        }
        TextField {
            id: ipEdit
            objectName: "ipEdit"
            anchors.left: nameEdit.left
            y: ipLabel.y
            width: 150
            height: 26
            inputMask: "999.999.999.999"
            maximumLength: 15
            onLengthChanged: setDevDialog.tidy(ipEdit, 15)
            Keys.onReturnPressed: setDevDialog.ok()
            Keys.onEnterPressed: setDevDialog.ok()
        }

        Row {
            x: 63
            y: ipEdit.y + ipEdit.height + 8
            spacing: 16
            Button {
                objectName: "randomIpBtn"
                text: qsTr("Random IP")
                onClicked: setDevDialog.randomIpClicked()
            }
            Button {
                objectName: "testIpBtn"
                text: qsTr("Test IP")
                onClicked: setDevDialog.testIpClicked()
            }
            Button {
                objectName: "okBtn"
                text: qsTr("OK")
                enabled: setDevDialog.okOffered
                onClicked: setDevDialog.ok()
            }
            Button {
                objectName: "cancelBtn"
                text: qsTr("Cancel")
                onClicked: setDevDialog.close()
            }
        }
    }
}
