import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2

// The stored modes: a list with "Default" first, then the names of the
// stored layouts of the current channel count. The box only reports what the
// operator asks for; the window applies, saves and deletes.
Item {
    id: selfDefineMode

    property alias listModel: modeItems
    property alias comboBox: previewCom
    // The name dialog's field and hint; the dialog is made the first time
    // "Save" is pressed and follows these.
    property string editText: ""
    property string tipsText: ""
    property bool tipsVisible: false
    property alias dialog: saveDialogMaker.dialog

    // Apply the current entry to the preview.
    signal updateChx()
    // "OK" or Enter in the name dialog.
    signal saveMode()
    // "Delete" with a stored mode current.
    signal delMode()

    // Called once the current mode is gone from the store: drops its entry
    // and goes back to "Default".
    onEditTextChanged: {
        if (dialog && dialog.edit.text !== editText)
            dialog.edit.text = editText
    }

    function removeCurrent() {
        var index = previewCom.currentIndex
        if (index <= 0)
            return
        modeItems.remove(index)
        previewCom.currentIndex = 0
    }

    ListModel {
        id: modeItems
        ListElement { text: "Default" }
    }

    ComboBox {
        id: previewCom
        objectName: "previewCom"
        x: 8
        width: parent.width - 16
        model: modeItems
        textRole: "text"

        // Flips with every change of the pressed state, so one opening and
        // closing of the popup applies the entry once, even an unchanged one.
        property int pressedFlag: 0
        // The box taking "Default" when it is created applies nothing.
        property bool textTaken: false

        onPressedChanged: {
            pressedFlag = pressedFlag === 0 ? 1 : 0
            if (pressedFlag === 0)
                selfDefineMode.updateChx()
        }
        onCurrentTextChanged: {
            if (!textTaken) {
                textTaken = true
                return
            }
            pressedFlag = 0
            selfDefineMode.updateChx()
        }
    }

    Button {
        id: saveBtn
        objectName: "saveBtn"
        x: previewCom.x
        y: previewCom.y + previewCom.height + 6
        width: previewCom.width / 2 - 4
        text: qsTr("Save")
        onClicked: {
            selfDefineMode.tipsVisible = false
            var saveDialog = saveDialogMaker.make()
            saveDialog.open()
            selfDefineMode.editText = previewCom.currentText
            saveDialog.edit.selectAll()
            saveDialog.edit.forceActiveFocus()
        }
    }

    Button {
        id: delBtn
        objectName: "delBtn"
        x: saveBtn.x + saveBtn.width + 8
        y: saveBtn.y
        width: previewCom.x + previewCom.width - x
        text: qsTr("Delete")
        onClicked: {
            if (previewCom.currentIndex > 0)
                selfDefineMode.delMode()
            else
                delDialogMaker.make().open()
        }
    }

    DialogMaker {
        id: saveDialogMaker
        component: Component {
            Dialog {
                objectName: "saveDialog"
                title: qsTr("Save Mode")

                property alias edit: saveEdit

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
                        text: selfDefineMode.editText

                        // At most 12 characters and no blanks around the name: cut
                        // first, then trimmed.
                        onLengthChanged: {
                            var name = text
                            if (name.length > 12)
                                name = name.substring(0, 12)
                            name = name.trim()
                            if (name !== text) {
                                var cursor = Math.min(cursorPosition, name.length)
                                text = name
                                cursorPosition = cursor
                            }
                        }
                        onTextChanged: selfDefineMode.editText = text
                        onAccepted: selfDefineMode.saveMode()
                    }

                    Button {
                        objectName: "saveOkBtn"
                        anchors.left: saveEdit.right
                        anchors.leftMargin: 12
                        anchors.verticalCenter: saveEdit.verticalCenter
                        text: qsTr("OK")
                        onClicked: selfDefineMode.saveMode()
                    }

                    Text {
                        objectName: "saveModeTips"
                        anchors.left: saveEdit.left
                        anchors.bottom: saveEdit.top
                        anchors.bottomMargin: 8
                        color: "red"
                        text: selfDefineMode.tipsText
                        visible: selfDefineMode.tipsVisible
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }

    DialogMaker {
        id: delDialogMaker
        component: Component {
            MessageDialog {
                objectName: "delDialog"
                title: qsTr("Warning")
                icon: StandardIcon.Warning
                text: qsTr("Default mode cannot be deleted！")
                standardButtons: StandardButton.Ok
            }
        }
    }
}
