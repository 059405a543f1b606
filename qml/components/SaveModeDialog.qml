import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2
import "textCut.js" as TextCut

// Asks for the name to store the preview's layout under. The dialog only
// collects the name; its holder saves.
Dialog {
    id: saveDialog
    title: qsTr("Save Mode")

    // "OK" or Enter in the field.
    signal save()

    property alias edit: saveEdit
    property string tipsText: ""
    property bool tipsVisible: false

    contentItem: Rectangle {
        implicitWidth: 400
        implicitHeight: 100

        Text {
            objectName: "saveLabel"
            anchors.right: saveEdit.left
            anchors.rightMargin: 6
            anchors.verticalCenter: saveEdit.verticalCenter
            font.pixelSize: 14
            text: qsTr("Enter a name：")
        }

        TextField {
            id: saveEdit
            objectName: "saveEdit"
            width: 170
            height: 26
            anchors.centerIn: parent

            // At most 12 characters, cut whole, and no blanks around the
            // name: cut first, then trimmed.
            onLengthChanged: {
                var name = TextCut.firstCharacters(text, 12).trim()
                if (name !== text) {
                    var cursor = Math.min(cursorPosition, name.length)
                    text = name
                    cursorPosition = cursor
                }
            }
            onAccepted: saveDialog.save()
        }

        Button {
            objectName: "saveOkBtn"
            anchors.left: saveEdit.right
            anchors.leftMargin: 12
            anchors.verticalCenter: saveEdit.verticalCenter
            text: qsTr("OK")
            onClicked: saveDialog.save()
        }

        Text {
            objectName: "saveModeTips"
            // Aligned with the field; a longer line (a refused write with
            // the store's reason) moves left as far as it must to stay
            // inside the dialog, and only one longer still wraps.
            x: Math.max(8, Math.min(saveEdit.x, parent.width - 8 - width))
            width: Math.min(implicitWidth, parent.width - 16)
            anchors.bottom: saveEdit.top
            anchors.bottomMargin: 8
            wrapMode: Text.Wrap
            color: "red"
            text: saveDialog.tipsText
            visible: saveDialog.tipsVisible
            textFormat: Text.PlainText
        }
    }
}
